// The ways out to the speakers of a real machine, each loaded at run time, so that a machine
// without the library still runs the program, silently.
#pragma once

#include <memory>

#include "sound/sound_device.h"

namespace console {

// The desktop's sound server (PulseAudio, or PipeWire's pulse service) through libpulse:
// one stream for the whole run, fed only while tones are pending and left to run dry
// between them.
std::unique_ptr<SoundOutput> makePulseOutput(double sampleRate);

// ALSA's default device through libasound, for a machine without a sound server. Declines,
// without opening it, a default device that is itself a sound server (the server was tried
// first) or JACK.
std::unique_ptr<SoundOutput> makeAlsaOutput(double sampleRate);

}  // namespace console
