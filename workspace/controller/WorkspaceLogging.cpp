/*
 * Defines the zarimok.workspace logging category, whose debug messages stay off unless logging
 * rules enable them.
 */
#include "WorkspaceLogging.h"

Q_LOGGING_CATEGORY(lcWorkspace, "zarimok.workspace", QtInfoMsg)
