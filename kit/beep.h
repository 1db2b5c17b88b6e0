// The program's one short tone, for a refused key on every screen.
#pragma once

namespace kit {

// 100 Hz for 2 ticks, queued without waiting; the terminal bell where there is no sound.
void Beep();

}  // namespace kit
