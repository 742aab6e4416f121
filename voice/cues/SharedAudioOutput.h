#pragma once

namespace zarimok {

class DeviceAudioOutput;

// The one output that tones play on, made at first use and never closed; nullptr when the
// system has no output device.
DeviceAudioOutput *sharedAudioOutput();

// Makes sure the shared output exists and runs, and prepares the clips; call it while a
// user's click is being handled so a cue that arrives later from the network sounds at once.
void primeAudioOutput();

} // namespace zarimok
