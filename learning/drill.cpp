#include "learning/drill.h"

namespace learning {

void Drill::learn(std::unique_ptr<console::Storage> storage, Direction direction,
                  std::string list) {
  if (!words_) words_ = game::BuiltInWords(direction);
  storage_ = std::move(storage);
  store_.emplace(*storage_);
  learning_.emplace(*store_, direction, std::move(list));
}

game::WordChooser& Drill::chooser() {
  if (learning_) return *learning_;
  return uniform_;
}

void Drill::finish() {
  if (store_) store_->finish();
}

std::optional<std::string> Drill::waiting() const {
  return store_ ? store_->waiting() : std::nullopt;
}

std::vector<std::string> Drill::messages() const {
  return store_ ? store_->messages() : std::vector<std::string>{};
}

}  // namespace learning
