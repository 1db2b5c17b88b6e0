#include "kit/beep.h"

#include "console/console.h"

namespace kit {

void Beep() {
  console::sound(100, 2, /*bellWhenSilent=*/true);
}

}  // namespace kit
