#include "learning/progress_store.h"

#include "learning/progress_format.h"

namespace learning {

ProgressStore::ProgressStore(console::Storage& storage) : storage_(storage) {
  underLock([this] { reload(true); });
}

void ProgressStore::writeFailed(const std::string& reason) {
  if (!writable_) return;
  writable_ = false;
  messages_.push_back("the progress of this run was not kept: " + reason);
}

bool ProgressStore::reload(bool compact) {
  const std::string where = storage_.describe(Name);
  std::optional<std::string> text;
  try {
    text = storage_.read(Name);
  } catch (const console::StorageError& error) {
    writeFailed(error.what());
    return false;
  }
  if (!text) {
    progress_ = Progress{};
    return false;
  }
  ProgressReading reading = ReadProgress(*text);
  if (reading.progress) {
    progress_ = std::move(*reading.progress);
    if (compact && progress_.compactable && writable_) {
      storage_.replace(Name, WriteProgress(progress_));
      progress_.compactable = false;
    }
    return true;
  }
  if (reading.otherVersion) {
    writeFailed(where + " was written by a newer KAVOR and is left as it is");
    return true;
  }
  if (!writable_) {
    if (!damageTold_) messages_.push_back(where + " is damaged (" + reading.error + ")");
    damageTold_ = true;
    return true;
  }
  // Kept beside under a name of its own, and only then begun anew.
  const std::string date = DateText(storage_.today());
  std::string aside = std::string(Name) + ".damaged-" + date;
  for (int n = 2; storage_.read(aside); ++n) {
    aside = std::string(Name) + ".damaged-" + date + "-" + std::to_string(n);
  }
  storage_.replace(aside, *text);
  progress_ = Progress{};
  storage_.replace(Name, WriteProgress(progress_));
  messages_.push_back(where + " was damaged (" + reading.error + "); it is kept as " +
                      storage_.describe(aside) + " and a new one was begun");
  damageTold_ = true;
  return true;
}

void ProgressStore::underLock(const std::function<void()>& work) {
  try {
    if (writable_) {
      storage_.exclusive(work);
      return;
    }
  } catch (const console::StorageError& error) {
    writeFailed(error.what());
  }
  // Without the lock nothing is written: what there is, read as it stands.
  try {
    work();
  } catch (const console::StorageError& error) {
    writeFailed(error.what());
  }
}

std::int64_t ProgressStore::startGame(Direction direction, const std::string& list) {
  GameRecord game;
  game.date = storage_.today();
  game.direction = direction;
  game.list = StoredListName(list);
  underLock([&] {
    const bool stored = !aheadOfStore_ && reload(false);
    game.number = progress_.games.empty() ? 1 : progress_.games.rbegin()->first + 1;
    if (!writable_) return;
    const std::string line = GameStartLine(game);
    if (stored) {
      storage_.append(Name, line);
    } else {
      storage_.replace(Name, WriteProgress(Progress{}) + line);
    }
  });
  progress_.games[game.number] = game;
  if (!writable_) aheadOfStore_ = true;
  return game.number;
}

void ProgressStore::record(std::int64_t game, Judgement judgement, const WordPair& pair) {
  const console::Day day = storage_.today();
  progress_.record(game, day, judgement, pair, 0);
  if (!writable_) {
    aheadOfStore_ = true;
    return;
  }
  try {
    storage_.exclusive([&] { storage_.append(Name, AnswerLine(game, day, judgement, pair, 0)); });
  } catch (const console::StorageError& error) {
    writeFailed(error.what());
    aheadOfStore_ = true;
  }
}

}  // namespace learning
