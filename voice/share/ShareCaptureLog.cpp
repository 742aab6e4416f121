/*
 * Defines the capture's logging category; debug messages are off by default.
 */
#include "ShareCaptureLog.h"

Q_LOGGING_CATEGORY(lcShareCapture, "zarimok.voice.share.capture", QtInfoMsg)
