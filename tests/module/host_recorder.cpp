// The callbacks note whether the window's database was still connected when they ran.
#include "host_recorder.h"

#include "browser/main_window.h"
#include "module/startup.h"
#include "window_controls.h"

#include <cstdint>

namespace hostrecorder {

// Plays the host for the module under test: three exported callbacks append their name and
// argument to one static list, which the tests clear and compare.
QStringList& calls() {
    static QStringList recorded;
    return recorded;
}

}  // namespace hostrecorder

namespace {

// Empty when there is no current window, so the suffix also shows that the window still existed
// during the call.
QString connectedState() {
    browser::TFormPrincipal* window = module::mainWindow();
    return window ? QStringLiteral(" connected=%1").arg(testsupport::windowDatabase(*window).connected() ? 1 : 0)
                  : QString();
}

}  // namespace

// C linkage and default visibility keep the plain name available to dlsym.
extern "C" __attribute__((visibility("default"))) void SetLibOpen(std::int32_t number) {
    hostrecorder::calls() << QStringLiteral("SetLibOpen(%1)").arg(number);
}

extern "C" __attribute__((visibility("default"))) void ResetLibOpen(std::int32_t number) {
    hostrecorder::calls() << QStringLiteral("ResetLibOpen(%1)").arg(number) + connectedState();
}

extern "C" __attribute__((visibility("default"))) void EnabledL1(std::int32_t value) {
    hostrecorder::calls() << QStringLiteral("EnabledL1(%1)").arg(value);
}
