// Reports to the host executable that the module window opened or closed.
#pragma once

#include <cstdint>

namespace module {

void callHostSetLibOpen(std::int32_t moduleNumber);
void callHostResetLibOpen(std::int32_t moduleNumber);
void callHostEnabledL1(std::int32_t value);

}  // namespace module
