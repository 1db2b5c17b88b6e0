// The system's sound output, for the tone queue of a real run.
#pragma once

#include <memory>

#include "sound/rendered_tone_queue.h"

namespace console {

// Square waves on the system's sound output, as a PC speaker sounds: the desktop's sound
// server, else ALSA's default device. The device is reached on its own thread, so the
// caller never waits for it; where there is none (no library, no server, no device, no
// thread, too little memory) it fails and the queue keeps the silent timing, ringing the
// bell for bell tones. Never writes to the terminal.
std::unique_ptr<ToneDevice> openAudioDevice();

}  // namespace console
