// Random answer histories through the schedule, for the replay test against an independent
// implementation of the same model (tests/oracle/compare.mjs): at most one answer a day,
// right or wrong, at gaps short and long, early, on time and late. Prints each history as
//   history N
//   answer DAY right|wrong DIFFICULTY STABILITY DUE-DAY
// with the state after each answer, to 17 significant digits.
//   kavor_schedule_replay HISTORIES SEED
#include <cstdio>
#include <cstdlib>
#include <random>

#include "learning/schedule.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: kavor_schedule_replay HISTORIES SEED\n");
    return 2;
  }
  const long histories = std::atol(argv[1]);
  std::mt19937_64 random(std::strtoull(argv[2], nullptr, 10));
  auto uniform = [&](int least, int most) {
    return std::uniform_int_distribution<int>(least, most)(random);
  };
  for (long h = 0; h < histories; ++h) {
    std::printf("history %ld\n", h);
    learning::PairProgress pair;
    console::Day day = uniform(19000, 22000);
    const int answers = uniform(1, 30);
    const int rightIn100 = uniform(40, 95);  // a learner's share of right answers
    for (int a = 0; a < answers; ++a) {
      if (a > 0) {
        // Mostly near the due day, sometimes early, sometimes long after.
        const console::Day interval = pair.due - pair.lastAsked;
        switch (uniform(0, 3)) {
          case 0:
            day += uniform(1, 3);
            break;
          case 1:
            day += std::max(1, interval + uniform(-2, 5));
            break;
          case 2:
            day += std::max(1, interval * uniform(1, 3));
            break;
          default:
            day += uniform(1, 800);
        }
      }
      const bool right = uniform(1, 100) <= rightIn100;
      learning::Reschedule(pair, a == 0, right ? game::Judgement::right : game::Judgement::wrong,
                           day);
      std::printf("answer %d %s %.17g %.17g %d\n", day, right ? "right" : "wrong", pair.difficulty,
                  pair.stability, pair.due);
    }
  }
  return 0;
}
