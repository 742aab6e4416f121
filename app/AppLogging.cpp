#include "AppLogging.h"

Q_LOGGING_CATEGORY(lcSession, "zarimok.app.session")
Q_LOGGING_CATEGORY(lcTokenStore, "zarimok.app.tokenstore")
Q_LOGGING_CATEGORY(lcAuth, "zarimok.app.auth")
