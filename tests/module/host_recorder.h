// This test program plays the host: it exports the three callbacks and records their calls.
#pragma once

#include <QStringList>

namespace hostrecorder {

// "SetLibOpen(7)", "ResetLibOpen(7) connected=0", "EnabledL1(1)", in call order.
QStringList& calls();

}  // namespace hostrecorder
