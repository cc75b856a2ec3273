// The Firebird client's end: once per process, in order, after every connection has closed.
#pragma once

namespace fb {

// Closes every connection still open, then shuts the client and the embedded engine down and
// waits for their threads, so that nothing of the engine runs when the process's exit handlers
// unload it. The client cannot start again in the same process (a later connect() fails with a
// message): call it at the process's real end, never when a window closes, since a host may
// close the module and open it again. Never throws; a second call does nothing.
void shutdownClient() noexcept;
bool clientShutDown();

}  // namespace fb
