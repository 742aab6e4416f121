#pragma once

#include <QStringList>

namespace zarimok::test {

// The threads of this process that run at a realtime policy, as "name (id)".
QStringList realtimeThreads();

} // namespace zarimok::test
