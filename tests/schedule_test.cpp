// The schedule's state changes as tables: rating by state by due or not, for the memory
// model and for the box ladder it replaced. The model's expected values come from an
// independent implementation at the same parameters (ts-fsrs; see tests/oracle), to
// 1e-6; the replay test there holds the two together on random histories.
#include "learning/schedule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "learning/box_ladder.h"

namespace {

using game::Judgement;
using learning::PairProgress;

constexpr console::Day Last = 20000;  // the day of the pair's last answer
constexpr double Near = 1e-6;

PairProgress Known(double difficulty, double stability, console::Day interval) {
  PairProgress pair;
  pair.right = 3;
  pair.firstAsked = Last - 40;
  pair.lastAsked = Last;
  pair.difficulty = difficulty;
  pair.stability = stability;
  pair.due = Last + interval;
  return pair;
}

TEST(Schedule, AFirstAnswerSetsTheStateFromItsRatingAlone) {
  struct Case {
    Judgement judgement;
    double difficulty, stability;
    console::Day interval;
  } const cases[] = {
      // Good: D0(3) = w4 - e^(2 w5) + 1, S0 = w2; its interval is 2 days rounded, raised to
      // one more than Hard's (1 day, itself one more than Again's).
      {Judgement::right, 2.11810397, 2.3065, 3},
      {Judgement::wrong, 6.4133, 0.212, 1},
      {Judgement::timeOut, 6.4133, 0.212, 1},
  };
  for (const Case& c : cases) {
    PairProgress pair;
    learning::Reschedule(pair, true, c.judgement, Last);
    const std::string what = "judgement " + std::to_string(static_cast<int>(c.judgement));
    EXPECT_NEAR(pair.difficulty, c.difficulty, Near) << what;
    EXPECT_NEAR(pair.stability, c.stability, Near) << what;
    EXPECT_EQ(pair.due, Last + c.interval) << what;
    EXPECT_EQ(pair.firstAsked, Last) << what;
    EXPECT_EQ(pair.lastAsked, Last) << what;
  }
}

TEST(Schedule, ALaterAnswerMovesTheStateByTheDaysSinceTheLast) {
  struct Case {
    double difficulty, stability;
    console::Day interval, elapsed;  // the interval it was given, the days it waited
    Judgement judgement;
    double nextDifficulty, nextStability;
    console::Day nextInterval;
  } const cases[] = {
      // Right: on its due day, early (not yet due: it grows less), late (more).
      {5, 10, 10, 10, Judgement::right, 4.99022837, 32.02672948, 32},
      {5, 10, 10, 3, Judgement::right, 4.99022837, 18.37720313, 18},
      {5, 10, 10, 30, Judgement::right, 4.99022837, 53.55761316, 54},  // 53.56 rounds up
      {5, 100, 100, 100, Judgement::right, 4.99022837, 250.08939884, 250},
      {8, 3, 3, 3, Judgement::right, 7.98722837, 7.03787505, 7},
      {5, 1, 1, 1, Judgement::right, 4.99022837, 4.23258548, 4},
      {5, 0.5, 1, 1, Judgement::right, 4.99022837, 3.35778106, 3},
      // The easiest stays at 1 however often it is right.
      {1, 10, 10, 10, Judgement::right, 1, 46.7112158, 47},
      // Wrong or out of time: the stability falls, the difficulty rises, back the next day
      // or the one after.
      {5, 10, 10, 10, Judgement::wrong, 8.34176237, 1.39198697, 1},
      {5, 10, 10, 3, Judgement::timeOut, 8.34176237, 1.25878365, 1},
      {5, 10, 10, 30, Judgement::wrong, 8.34176237, 1.6162163, 2},
      {2, 50, 50, 60, Judgement::wrong, 7.35568277, 3.10249191, 3},
      // The hardest, missed again: held at 10, then drawn a little towards the mean.
      {10, 10, 10, 10, Judgement::wrong, 9.98522837, 1.33398802, 1},
  };
  for (const Case& c : cases) {
    PairProgress pair = Known(c.difficulty, c.stability, c.interval);
    const PairProgress before = pair;
    const console::Day day = Last + c.elapsed;
    learning::Reschedule(pair, false, c.judgement, day);
    const std::string what = "D " + std::to_string(c.difficulty) + ", S " +
                             std::to_string(c.stability) + ", after " + std::to_string(c.elapsed) +
                             " days, judgement " + std::to_string(static_cast<int>(c.judgement));
    EXPECT_NEAR(pair.difficulty, c.nextDifficulty, Near) << what;
    EXPECT_NEAR(pair.stability, c.nextStability, Near * c.nextStability) << what;
    EXPECT_EQ(pair.due, day + c.nextInterval) << what;
    EXPECT_EQ(pair.lastAsked, day) << what;
    EXPECT_EQ(pair.firstAsked, before.firstAsked) << what;
    EXPECT_EQ(pair.right, before.right) << what << ": the counts are the progress's";
  }
}

TEST(Schedule, OnlyTheFirstAnswerOfADayMovesAPair) {
  // A miss relearnt in the same game, a second game that day, a clock set back: the
  // state stays as the day's first answer left it.
  for (const Judgement first : {Judgement::right, Judgement::wrong}) {
    for (const Judgement then : {Judgement::right, Judgement::wrong, Judgement::timeOut}) {
      PairProgress pair = Known(5, 10, 10);
      learning::Reschedule(pair, false, first, Last + 10);
      const PairProgress moved = pair;
      learning::Reschedule(pair, false, then, Last + 10);
      EXPECT_EQ(pair, moved) << static_cast<int>(first) << " then " << static_cast<int>(then);
      learning::Reschedule(pair, false, then, Last + 9);
      EXPECT_EQ(pair, moved) << "a day before the last answer";
    }
  }
  PairProgress fresh;
  learning::Reschedule(fresh, true, Judgement::wrong, Last);
  const PairProgress missed = fresh;
  learning::Reschedule(fresh, false, Judgement::right, Last);
  EXPECT_EQ(fresh, missed) << "a new pair missed, then right in the same game";
}

TEST(Schedule, APairIsDueWhenItsRecallFallsToNinetyPercent) {
  const PairProgress pair = Known(5, 12.4, 12);
  EXPECT_DOUBLE_EQ(learning::Retrievability(pair, Last), 1.0);
  EXPECT_NEAR(learning::Retrievability(pair, Last + 12), 0.90223683, 1e-8);
  EXPECT_NEAR(learning::ForgettingCurve(12.4, 12.4), 0.9, 1e-12);
  EXPECT_NEAR(learning::ForgettingCurve(100, 10), 0.69282663, 1e-8);  // (1 + 10 F)^-w20
  EXPECT_LT(learning::Retrievability(pair, Last + 13), learning::Retrievability(pair, Last + 12));
  EXPECT_EQ(learning::DueDay(pair), Last + 12);
  EXPECT_FALSE(learning::IsDue(pair, Last + 11));
  EXPECT_TRUE(learning::IsDue(pair, Last + 12));
  EXPECT_TRUE(learning::IsDue(pair, Last + 40));
}

TEST(Schedule, IntervalsAreAtLeastADayAndStabilityAtMostAHundredYears) {
  PairProgress small = Known(10, 0.001, 1);
  learning::Reschedule(small, false, Judgement::wrong, Last + 1);
  EXPECT_EQ(small.due - small.lastAsked, 1);
  EXPECT_NEAR(small.stability, 0.001, 1e-9) << "never below the least stability";
  PairProgress large = Known(1, 36000, 36000);
  learning::Reschedule(large, false, Judgement::right, Last + 36000);
  EXPECT_EQ(large.stability, 36500);
  // Good a day beyond Hard, which is held at the longest.
  EXPECT_EQ(large.due - large.lastAsked, learning::LongestInterval + 1);
}

TEST(Schedule, AVersionOnePairStartsFromTheDaysOfItsBox) {
  struct Case {
    int box;
    double stability, difficulty;
    console::Day dueAfter;
  } const cases[] = {
      {1, 0.212, 6.4133, 0}, {2, 1, 2.11810397, 1},   {3, 3, 2.11810397, 3},
      {4, 7, 2.11810397, 7}, {5, 14, 2.11810397, 14},
  };
  for (const Case& c : cases) {
    PairProgress pair;
    pair.lastAsked = Last;
    learning::StartFromBox(pair, c.box);
    EXPECT_NEAR(pair.stability, c.stability, Near) << "box " << c.box;
    EXPECT_NEAR(pair.difficulty, c.difficulty, Near) << "box " << c.box;
    EXPECT_EQ(pair.due, Last + c.dueAfter) << "box " << c.box;
    EXPECT_EQ(learning::BoxLadderDueDay({c.box, Last}), pair.due) << "the ladder's own due day";
  }
}

TEST(BoxLadder, MovesABoxUpWhenDueAndRightAndToTheFirstWhenMissed) {
  struct Case {
    int box;
    bool due;  // asked on its due day, or the day before
    Judgement judgement;
    int next;
  } const cases[] = {
      {1, true, Judgement::right, 2},  {2, true, Judgement::right, 3},
      {3, true, Judgement::right, 4},  {4, true, Judgement::right, 5},
      {5, true, Judgement::right, 5},  {2, false, Judgement::right, 2},
      {3, false, Judgement::right, 3}, {5, false, Judgement::right, 5},
      {3, true, Judgement::wrong, 1},  {5, true, Judgement::timeOut, 1},
      {4, false, Judgement::wrong, 1}, {1, true, Judgement::wrong, 1},
  };
  for (const Case& c : cases) {
    learning::BoxRung rung{c.box, Last};
    const console::Day dueDay = Last + learning::BoxDays[static_cast<std::size_t>(c.box)];
    ASSERT_EQ(learning::BoxLadderDueDay(rung), dueDay);
    const console::Day day = c.due ? dueDay : dueDay - 1;
    if (c.box == 1 && !c.due) continue;  // box 1 is due at once
    EXPECT_EQ(learning::BoxLadderIsDue(rung, day), c.due) << "box " << c.box;
    learning::BoxLadderReschedule(rung, false, c.judgement, day);
    EXPECT_EQ(rung.box, c.next) << "box " << c.box << (c.due ? ", due" : ", not yet due");
    EXPECT_EQ(rung.lastAsked, day);
  }
  for (const auto& [judgement, box] : {std::pair{Judgement::right, 2}, {Judgement::wrong, 1}}) {
    learning::BoxRung fresh;
    learning::BoxLadderReschedule(fresh, true, judgement, Last);
    EXPECT_EQ(fresh, (learning::BoxRung{box, Last}));
  }
  EXPECT_DOUBLE_EQ(learning::BoxLadderRetrievability({4, Last}, Last + 7), 0.9);
}

}  // namespace
