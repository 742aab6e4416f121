#pragma once

#include <QAudioDevice>
#include <QString>

namespace zarimok::livekit {

// The device with this id, or the system default when the id is empty or no such
// device is present any more.
QAudioDevice chooseInput(const QString &id);
QAudioDevice chooseOutput(const QString &id);

} // namespace zarimok::livekit
