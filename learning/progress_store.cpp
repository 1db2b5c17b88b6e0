#include "learning/progress_store.h"

#include "learning/progress_format.h"

namespace learning {

ProgressStore::ProgressStore(console::Storage& storage) : storage_(storage) {
  try {
    storage_.exclusive([this] { load(Moment::start); });
  } catch (const console::StorageError&) {
    // The lock could not be had: read as it stands, and write when it can be had.
    load(Moment::startUnlocked);
  }
  storedAsRead();
}

ProgressStore::~ProgressStore() {
  try {
    // Once only: the learner has been told what finish() left.
    if (!finished_) finish();
  } catch (...) {
    // The end of a store that can no longer be reached: what waits is lost with the run.
  }
}

void ProgressStore::refuse(const std::string& reason) {
  if (!keeping_) return;
  keeping_ = false;
  note(kept_ == 0 ? "the progress of this run was not kept: " + reason
                  : "the progress of this run was kept up to answer " + std::to_string(kept_) +
                        ", and nothing after it: " + reason);
}

std::string ProgressStore::NoNumberLeft() const {
  return storage_.describe(Name) + " has no game number left after " + std::to_string(MaxCount) +
         ", the largest it can keep";
}

ProgressStore::GameNumber ProgressStore::current(GameNumber game) const {
  const auto found = renumbered_.find(game);
  return found == renumbered_.end() ? game : found->second;
}

void ProgressStore::load(Moment moment) {
  ++generation_;
  const std::string where = storage_.describe(Name);
  std::optional<std::string> text;
  try {
    // Stamped before it is read: a change in between is read again next time.
    stamp_ = storage_.stamp(Name);
    text = storage_.read(Name);
  } catch (const console::StorageError& error) {
    if (moment == Moment::again) throw;
    refuse(error.what());
    return;
  }
  stale_ = false;
  if (!text) {
    progress_ = Progress{};
    return;
  }
  ProgressReading reading = ReadProgress(*text);
  if (reading.otherVersion) {
    refuse(where + " was written by a newer KAVOR and is left as it is");
    return;
  }
  if (!reading.progress) {
    if (moment == Moment::startUnlocked) {
      // Set aside at the first write, under the lock; until then what could be read.
      progress_ = std::move(reading.readable);
      stale_ = true;
      return;
    }
    if (moment == Moment::again) {
      setAsideDamaged(*text, reading.error, reading.readable);
      return;
    }
    try {
      setAsideDamaged(*text, reading.error, reading.readable);
    } catch (const console::StorageError& error) {
      refuse(error.what());
      progress_ = std::move(reading.readable);
      note(where + " is damaged (" + reading.error + ")");
    }
    return;
  }
  progress_ = std::move(*reading.progress);
  if (moment == Moment::startUnlocked) return;
  if (reading.version == 1) {
    keepPreviousVersion(*text);
  } else if (moment == Moment::start && progress_.compactable) {
    try {
      storage_.replace(Name, WriteProgress(progress_));
      progress_.compactable = false;
      stamp_ = storage_.stamp(Name);
    } catch (const console::StorageError& error) {
      // No room for a second copy: the journal goes on growing, nothing is lost.
      note("the progress could not be folded together (" + std::string(error.what()) +
           "); the answers are added to it as before");
    }
  }
}

std::string ProgressStore::AsideName(std::string_view why, console::Day day, int n) {
  std::string name = std::string(Name) + "." + std::string(why) + "-" + DateText(day);
  if (n > 1) name += "-" + std::to_string(n);
  return name;
}

void ProgressStore::setAsideDamaged(const std::string& text, const std::string& error,
                                    const Progress& readable) {
  // Kept beside, whole, under a name of its own, and only then begun anew.
  const console::Day today = storage_.today();
  std::string aside = AsideName("damaged", today, 1);
  for (int n = 2; storage_.stamp(aside); ++n) aside = AsideName("damaged", today, n);
  storage_.replace(aside, text);
  storage_.replace(Name, WriteProgress(readable));
  std::string message = storage_.describe(Name) + " was damaged (" + error + "); it is kept as " +
                        storage_.describe(aside) + " and a new one was begun";
  const std::size_t pairs = readable.pairs[0].size() + readable.pairs[1].size();
  if (pairs > 0 || !readable.games.empty()) {
    const auto count = [](std::size_t n, const std::string& what) {
      return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
    };
    message += " from what could be read of it: " + count(readable.games.size(), "game") + ", " +
               count(pairs, "pair");
  }
  note(std::move(message));
  progress_ = readable;
  ++generation_;
  progress_.compactable = false;
  stamp_ = storage_.stamp(Name);
}

void ProgressStore::keepPreviousVersion(const std::string& text) {
  const std::string aside = std::string(Name) + ".version-1";
  try {
    // The first one kept is the learner's own old text; a later one is never put over it.
    if (!storage_.stamp(aside)) storage_.replace(aside, text);
    storage_.replace(Name, WriteProgress(progress_));
    progress_.compactable = false;
    stamp_ = storage_.stamp(Name);
  } catch (const console::StorageError& error) {
    // Read as it is again at the next start; the answers are added to it meanwhile.
    note("the progress could not be written in this version (" + std::string(error.what()) +
         "); the answers are added to it as before");
  }
}

void ProgressStore::apply(const Line& line) {
  const GameNumber number = current(line.game);
  if (line.start || !progress_.games.contains(number)) {
    GameRecord game = line.start ? line.record : begun(line.game);
    game.number = number;
    progress_.games[number] = game;
  }
  if (!line.start) {
    progress_.record(number, line.day, line.judgement, line.pair, line.milliseconds);
  }
}

GameRecord ProgressStore::begun(GameNumber game) const {
  const auto found = begun_.find(game);
  return found == begun_.end() ? GameRecord{} : found->second;
}

void ProgressStore::storedAsRead() {
  stored_.clear();
  for (const auto& [number, game] : progress_.games) stored_.insert(number);
}

void ProgressStore::refresh() {
  if (!stale_ && storage_.stamp(Name) == stamp_) return;
  load(Moment::again);
  if (!keeping_) return;
  storedAsRead();
  // The lines that wait, on the progress as it is now; a game's number that another program
  // took meanwhile is given up for the next free one.
  for (const Line& line : waiting_) {
    if (line.start && progress_.games.contains(current(line.game))) {
      renumbered_[line.game] = progress_.games.rbegin()->first + 1;
    }
    apply(line);
  }
}

void ProgressStore::writeWaiting() {
  refresh();
  if (!keeping_) return;
  // A number past the format's limit would make the whole text unreadable: what comes
  // before it is written, it and what follows never (another program may have taken the
  // last number meanwhile).
  bool overLimit = false;
  int answers = 0;
  std::string text;
  std::set<GameNumber> written = stored_;
  for (const Line& line : waiting_) {
    const GameNumber number = current(line.game);
    if (number > MaxCount) {
      overLimit = true;
      break;
    }
    if (line.start || !written.contains(number)) {
      GameRecord game = line.start ? line.record : begun(line.game);
      game.number = number;
      text += GameStartLine(game);
      written.insert(number);
    }
    if (!line.start)
      text += AnswerLine(number, line.day, line.judgement, line.pair, line.milliseconds);
    answers += !line.start;
  }
  if (text.empty()) {
    // Nothing that can be written.
  } else if (stamp_) {
    storage_.append(Name, text);
  } else {
    storage_.replace(Name, WriteProgress(Progress{}) + text);
  }
  // Kept: nothing below may fail in a way that writes them twice.
  if (!failure_.empty() && !onlyLocked_ && waitedUpTo_ > kept_) {
    note("answers " + std::to_string(kept_ + 1) + " to " + std::to_string(waitedUpTo_) +
         " of this run waited (" + failure_ + ") and were kept later");
  }
  waiting_.clear();
  stored_ = std::move(written);
  kept_ = overLimit ? kept_ + answers : answers_;
  failure_.clear();
  onlyLocked_ = false;
  try {
    stamp_ = storage_.stamp(Name);
  } catch (const console::StorageError&) {
    stale_ = true;
  }
  if (overLimit) refuse(NoNumberLeft());
}

bool ProgressStore::flush(bool wait) {
  if (!keeping_ || waiting_.empty()) return true;
  try {
    const auto work = [this] { writeWaiting(); };
    if (wait) {
      storage_.exclusive(work);
    } else if (!storage_.tryExclusive(work)) {
      if (failure_.empty()) onlyLocked_ = true;
      failure_ = "another kavor keeps " + storage_.describe("lock") + " locked";
      waitedUpTo_ = answers_;
    }
  } catch (const console::StorageError& error) {
    failure_ = error.what();
    onlyLocked_ = false;
    waitedUpTo_ = answers_;
    lockBusy_ = dynamic_cast<const console::LockBusy*>(&error) != nullptr;
    return false;
  }
  lockBusy_ = false;
  return waiting_.empty();
}

ProgressStore::GameNumber ProgressStore::startGame(Direction direction, const std::string& list) {
  Line line;
  line.start = true;
  line.record.date = storage_.today();
  line.record.direction = direction;
  line.record.list = StoredListName(list);
  line.game = progress_.games.empty() ? 1 : progress_.games.rbegin()->first + 1;
  line.record.number = line.game;
  begun_[line.game] = line.record;
  apply(line);
  if (line.game > MaxCount) refuse(NoNumberLeft());
  if (!keeping_) return line.game;
  waiting_.push_back(line);
  flush(false);
  // The caller holds the number the game has now.
  const GameNumber given = current(line.game);
  if (given != line.game) {
    for (Line& waiting : waiting_) {
      if (waiting.game == line.game) waiting.game = given;
    }
    begun_[given] = begun(line.game);
    begun_.erase(line.game);
    renumbered_.erase(line.game);
  }
  return given;
}

void ProgressStore::record(GameNumber game, Judgement judgement, const WordPair& pair,
                           long long milliseconds) {
  Line line;
  line.milliseconds = milliseconds;
  line.game = game;
  line.day = storage_.today();
  line.judgement = judgement;
  line.pair = pair;
  ++answers_;
  apply(line);
  if (!keeping_) return;
  waiting_.push_back(line);
  flush(false);
}

void ProgressStore::finish() {
  // At the end the answers weigh more than a quick exit: a lock that another KAVOR keeps
  // (many programs at once, each folding years of history) is waited for again, up to
  // FinishPatience waits, before the answers are given up as not kept.
  for (int waits = 1; !flush(true) && lockBusy_ && waits < FinishPatience; ++waits) {
  }
  finished_ = true;
}

std::optional<std::string> ProgressStore::waiting() const {
  if (!keeping_ || waiting_.empty()) return std::nullopt;
  if (kept_ == 0) return "the progress of this run was not kept: " + failure_;
  if (kept_ == answers_) {
    return "every answer of this run is kept, but not the start of its last game: " + failure_;
  }
  return "the progress of this run was kept up to answer " + std::to_string(kept_) + " of " +
         std::to_string(answers_) + "; the last " + std::to_string(answers_ - kept_) +
         " were not: " + failure_;
}

std::vector<std::string> ProgressStore::messages() const {
  std::vector<std::string> all = notes_;
  if (auto line = waiting()) all.push_back(std::move(*line));
  return all;
}

}  // namespace learning
