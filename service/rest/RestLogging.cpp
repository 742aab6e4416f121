/*
 * Defines the REST logging category, with messages below info off by default.
 */
#include "RestLogging.h"

namespace zarimok {

Q_LOGGING_CATEGORY(lcRest, "zarimok.service.rest", QtInfoMsg)

} // namespace zarimok
