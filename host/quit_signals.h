// SIGTERM and SIGINT end the host as quitting does: every module window closed through its own path.
#pragma once

#include <functional>

// Runs `quit` on the event loop (never inside the signal handler) when either signal arrives.
// Call once, after the application object exists.
void onQuitSignals(std::function<void()> quit);
