/*
 * Holds a run's words and picks their chooser: learning before an own list's rounds, and those
 * before the uniform draw. Learning stacks a store on the storage and a chooser on the store, so
 * they are built in that order.
 */
#include "learning/drill.h"

namespace learning {

void Drill::drillOwnList(game::GameWords words) {
  words_ = std::move(words);
  ownList_ = true;
}

void Drill::learn(std::unique_ptr<console::Storage> storage, Direction direction, std::string list,
                  int newPerDay) {
  // A list set earlier stays; the built-in one only fills the gap.
  if (!words_) words_ = game::BuiltInWords(direction);
  storage_ = std::move(storage);
  store_.emplace(*storage_);
  learning_.emplace(*store_, direction, std::move(list), newPerDay);
}

game::WordChooser& Drill::chooser() {
  if (learning_) return *learning_;
  if (ownList_) return rounds_;
  return uniform_;
}

std::optional<DayWork> Drill::dayWork() const {
  if (!learning_) return std::nullopt;
  return learning_->dayWork(*words_);
}

std::vector<WordPair> Drill::missed() const {
  std::vector<WordPair> pairs;
  if (!learning_) return pairs;
  // The indexes count into words_->pairs, so the list must still be the one the game was played
  // with.
  for (const std::size_t i : learning_->missed()) pairs.push_back(words_->pairs[i]);
  return pairs;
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
