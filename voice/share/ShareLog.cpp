/*
 * Defines the share's logging category; debug messages are off by default.
 */
#include "share/ShareLog.h"

Q_LOGGING_CATEGORY(lcShare, "zarimok.voice.share", QtInfoMsg)
