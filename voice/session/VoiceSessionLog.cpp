/*
 * Defines the voice session's logging category, with debug messages off by default.
 */
#include "session/VoiceSessionLog.h"

Q_LOGGING_CATEGORY(lcVoiceSession, "zarimok.voice.session", QtInfoMsg)
