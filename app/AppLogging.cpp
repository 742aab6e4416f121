/*
 * Defines four log categories whose debug messages stay off unless logging rules enable them.
 */
#include "AppLogging.h"

Q_LOGGING_CATEGORY(lcSession, "zarimok.app.session", QtInfoMsg)
Q_LOGGING_CATEGORY(lcTokenStore, "zarimok.app.tokenstore", QtInfoMsg)
Q_LOGGING_CATEGORY(lcAuth, "zarimok.app.auth", QtInfoMsg)
Q_LOGGING_CATEGORY(lcNotifications, "zarimok.app.notifications", QtInfoMsg)
