/*
 * Defines the voice settings log category, enabled from info level by default.
 */
#include "VoiceSettingsLogging.h"

Q_LOGGING_CATEGORY(lcVoiceSettings, "zarimok.voice.settings", QtInfoMsg)
