// The tone queue of a real run.
#pragma once

#include <memory>

#include "console/tone_queue.h"

namespace console {

// Square waves on the system's sound output, as a PC speaker sounds. The device is opened
// in the background, so start-up never waits for it; without a device the queue keeps the
// silent queue's timing and rings the bell for bell tones. Never writes to the terminal.
std::unique_ptr<ToneQueue> openSpeaker();

}  // namespace console
