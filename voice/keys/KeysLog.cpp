/*
 * Defines the key sources' log category; info messages show, debug ones don't.
 */
#include "KeysLog.h"

Q_LOGGING_CATEGORY(lcKeys, "zarimok.voice.keys", QtInfoMsg)
