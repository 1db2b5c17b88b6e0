// The system's sound output, for the tone queue of a real run.
#pragma once

#include <memory>

#include "console/environment.h"
#include "sound/rendered_tone_queue.h"

namespace console {

// Where the tones may sound, from the environment alone.
enum class SoundPlace {
  nowhere,          // silent, with the bell for bell tones; no sound library is loaded
  soundServerOnly,  // the sound server PULSE_SERVER names, never this machine's sound card
  thisMachine,      // the desktop's sound server, else ALSA's default device
};

// In a remote login (SSH_CONNECTION or SSH_TTY set) the learner is not at this machine:
// without a forwarded sound server (PULSE_SERVER) the tones would sound in someone else's
// room, so there are none, unless KAVOR_LOCAL_SOUND is set to 1, which keeps this machine's
// sound as in a local run. `variable` is getenv or a stand-in for it.
SoundPlace soundPlaceFor(const EnvironmentLookup& variable);

// Square waves on the system's sound output, as a PC speaker sounds: the desktop's sound
// server, else ALSA's default device. The device is reached on its own thread, so the
// caller never waits for it; where there is none (no library, no server, no device, no
// thread, too little memory) it fails and the queue keeps the silent timing, ringing the
// bell for bell tones. Never writes to the terminal.
std::unique_ptr<ToneDevice> openAudioDevice(SoundPlace place);

}  // namespace console
