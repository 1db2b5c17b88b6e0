// The progress of --learn, kept in the store as the text "progress": the compacted
// records, then a journal of the games begun and the answers judged since, one line each.
// Every line is appended under the store's lock as soon as it is known, so a kill loses
// at most the word in flight and two programs at once lose nothing of each other's; the
// start folds the journal into the records again (compacting: replace, atomically).
//
// Nothing here ever stops a game, and no failure lasts longer than its cause:
// - A line that cannot be written now (a full disk, a lock another KAVOR keeps, a folder
//   that cannot be written) waits in memory, in order, and goes with the next one that
//   can be written; finish() tries once more, waiting a while for the lock. The lock is
//   never waited for during a game. A compaction without room leaves the file as it is.
// - A damaged progress is never overwritten: it is kept beside, whole, as
//   "progress.damaged-DATE", and a new one is begun from every record and answer that
//   could be read of it. One of the version before is kept beside as "progress.version-1"
//   and written anew in this version.
// - One that cannot be read (too large, not the learner's, unreadable) or of a newer
//   version is left alone, and this run keeps nothing.
// messages() says what the learner is to know of it, at any moment.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "console/storage.h"
#include "learning/progress.h"

namespace learning {

class ProgressStore {
 public:
  static constexpr std::string_view Name = "progress";
  // How many of the storage's waits for the lock the end of a run takes at most (2 s each
  // for the file store): half a minute.
  static constexpr int FinishPatience = 15;
  // The name under which a progress is kept beside, for `why` ("damaged", or "replaced" by
  // one the learner read in): "progress.WHY-DATE", the `n`th of day `day` "-n" after it.
  static std::string AsideName(std::string_view why, console::Day day, int n);
  using GameNumber = decltype(GameRecord::number);

  // Reads the progress, repairs or sets aside what needs it and compacts the journal.
  explicit ProgressStore(console::Storage& storage);
  // Tries to write what still waits, where finish() was not called.
  ~ProgressStore();
  ProgressStore(const ProgressStore&) = delete;
  ProgressStore& operator=(const ProgressStore&) = delete;

  // The progress as last read, with this run's answers.
  const Progress& progress() const { return progress_; }
  // Changes whenever the progress is read anew: a record found in it before may then be
  // gone. While it stays, a record once found stays where it is (answers only add).
  std::uint64_t generation() const { return generation_; }
  console::Day today() { return storage_.today(); }
  // Begins a game in the progress, read again where it changed (another program may have
  // added to it); gives the game's number.
  GameNumber startGame(Direction direction, const std::string& list);
  // `milliseconds`: from the word shown to Enter or time-out.
  void record(GameNumber game, Judgement judgement, const WordPair& pair,
              long long milliseconds = 0);
  // The end of the run: what waits is written, the lock waited for a while.
  void finish();

  // Lines for the learner (on standard error), empty when all went well: what happened to
  // the progress, and what of this run's answers is not kept (yet).
  std::vector<std::string> messages() const;
  // What of this run waits to be kept, for a notice while the game goes on.
  std::optional<std::string> waiting() const;
  // How many of this run's answers wait to be written: none when all are kept.
  int unkeptAnswers() const { return keeping_ && !waiting_.empty() ? answers_ - kept_ : 0; }

 private:
  // A journal line not yet written.
  struct Line {
    GameNumber game = 0;  // as startGame() gave it
    bool start = false;
    GameRecord record;  // start: the game
    Day day = 0;
    Judgement judgement{};
    WordPair pair;
    long long milliseconds = 0;  // from the word shown to Enter or time-out
  };

  enum class Moment {
    start,          // under the lock: damage set aside, versions and the journal folded
    startUnlocked,  // the lock could not be had: read only, the writing left for later
    again,          // under the lock, with lines waiting: a failure to read is passing
  };
  // Reads the progress and deals with damage and versions; at the start, folds the
  // journal. Where it cannot be used, this run keeps nothing (refuse).
  void load(Moment moment);
  // Reads the progress again where it changed since last read, with this run's lines that
  // wait on it. Under the lock.
  void refresh();
  void setAsideDamaged(const std::string& text, const std::string& error, const Progress& readable);
  void keepPreviousVersion(const std::string& text);
  void apply(const Line& line);
  // The text holds the games of the progress as it was just read or written.
  void storedAsRead();
  GameRecord begun(GameNumber game) const;
  // Writes what waits; `wait` says whether the lock is waited for. Gives whether all is kept.
  bool flush(bool wait);
  void writeWaiting();
  void refuse(const std::string& reason);
  std::string NoNumberLeft() const;
  void note(std::string message) { notes_.push_back(std::move(message)); }
  GameNumber current(GameNumber game) const;

  console::Storage& storage_;
  Progress progress_;
  std::uint64_t generation_ = 0;
  bool keeping_ = true;
  bool finished_ = false;
  std::optional<std::string> stamp_;  // of the text as last read or written
  bool stale_ = false;                // read again at the next chance, whatever its stamp
  std::vector<Line> waiting_;
  // A game's number that another program took meanwhile: the one it has now.
  std::map<GameNumber, GameNumber> renumbered_;
  // This run's games as begun, by the number startGame() gave, and the games that the text
  // holds as last read or written: an answer whose game the text lost (removed by hand
  // meanwhile) goes with its game's start again.
  std::map<GameNumber, GameRecord> begun_;
  std::set<GameNumber> stored_;
  int answers_ = 0, kept_ = 0;
  int waitedUpTo_ = 0;       // the last answer that could not be written at once
  std::string failure_;      // why the lines wait
  bool onlyLocked_ = false;  // and it is only another KAVOR's lock, an everyday wait
  bool lockBusy_ = false;    // the last wait for the lock ran out
  std::vector<std::string> notes_;
};

}  // namespace learning
