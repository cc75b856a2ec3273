// The host's exports are optional: a host without them, or another program, is served silently.
#include "module/host_calls.h"

#include "module/plugin_abi.h"
#include "platform/application.h"
#include "platform/library_loader.h"

namespace module {

void callHostSetLibOpen(std::int32_t moduleNumber) {
    platform::callExecutableExport(platform::exeName(), kHostSetLibOpen, moduleNumber);
}

void callHostResetLibOpen(std::int32_t moduleNumber) {
    platform::callExecutableExport(platform::exeName(), kHostResetLibOpen, moduleNumber);
}

void callHostEnabledL1(std::int32_t value) {
    platform::callExecutableExport(platform::exeName(), kHostEnabledL1, value);
}

}  // namespace module
