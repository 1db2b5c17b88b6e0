// The progress of --learn, kept in the store as the text "progress": the compacted
// records, then a journal of the games begun and the answers judged since, one line each.
// Every line is appended under the store's lock as soon as it is known, so a kill loses
// at most the word in flight and two programs at once lose nothing of each other's; the
// next start folds the journal into the records again (compacting: replace, atomically).
//
// Nothing here ever stops a game. A progress that cannot be read or understood is never
// overwritten: a damaged one is kept beside as "progress.damaged-DATE" and a new one
// begun; one that cannot be read, or one of a newer version, is left alone and this run
// keeps nothing. A store that cannot be written keeps nothing more of the run. Either way
// messages() says so, for the learner to read once the screen is given back.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "console/storage.h"
#include "learning/progress.h"

namespace learning {

class ProgressStore {
 public:
  static constexpr std::string_view Name = "progress";

  explicit ProgressStore(console::Storage& storage);

  // The progress as last read, with this run's answers.
  const Progress& progress() const { return progress_; }
  console::Day today() { return storage_.today(); }
  // Reads the progress again (another program may have added to it) and begins a game in
  // it; gives the game's number.
  std::int64_t startGame(Direction direction, const std::string& list);
  void record(std::int64_t game, Judgement judgement, const WordPair& pair);

  // Lines for standard error, empty when all went well.
  const std::vector<std::string>& messages() const { return messages_; }

 private:
  // Reads the progress; sets a damaged one aside; with `compact`, folds the journal in.
  // Gives whether the store holds a progress text now.
  bool reload(bool compact);
  // Runs `work` under the store's lock; where the lock cannot be had, or nothing may be
  // written, without it.
  void underLock(const std::function<void()>& work);
  void writeFailed(const std::string& reason);

  console::Storage& storage_;
  Progress progress_;
  bool writable_ = true;
  // Once nothing can be written, this run knows what the store lacks (its games and
  // answers since): the store is not read again, or they would be forgotten.
  bool aheadOfStore_ = false;
  bool damageTold_ = false;
  std::vector<std::string> messages_;
};

}  // namespace learning
