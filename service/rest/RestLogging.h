#pragma once

#include <QLoggingCategory>

namespace zarimok {

// Requests and their failures. Never the token, never a body: bodies carry passwords and
// session tokens.
Q_DECLARE_LOGGING_CATEGORY(lcRest)

} // namespace zarimok
