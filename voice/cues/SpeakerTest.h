#pragma once

#include <QByteArray>

namespace zarimok {

// Three notes on the output device with this QMediaDevices id (the system default when empty
// or unknown), on an output of its own closed after 800 ms. Returns at once.
void playSpeakerTest(const QByteArray &deviceId = {});

// Speaker-test outputs not yet closed.
int openSpeakerTestOutputs();

} // namespace zarimok
