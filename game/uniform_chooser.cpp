/*
 * Draws each word independently, scaling one random number to the list's size.
 */
#include <cmath>

#include "console/console.h"
#include "game/word_chooser.h"

namespace game {

std::optional<std::size_t> UniformChooser::nextWord() {
  return static_cast<std::size_t>(std::floor(static_cast<double>(count_) * console::random()));
}

}  // namespace game
