#pragma once

#include <QString>

namespace zarimok::livekit {

// The user's line for a connect that the SDK failed with `sdkError` (its own English text,
// which goes to the log only): a refused grant, or a server that could not be reached.
QString connectFailureText(const QString &sdkError);

} // namespace zarimok::livekit
