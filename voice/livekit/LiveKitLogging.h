/*
 * Declares the log categories shared by the LiveKit sources; LiveKitLibrary.cpp defines them.
 */
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcLiveKit)
Q_DECLARE_LOGGING_CATEGORY(lcLiveKitSdk)
Q_DECLARE_LOGGING_CATEGORY(lcLiveKitAudio)
