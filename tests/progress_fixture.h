// A progress as a learner's week leaves it (version 1, with a journal of a game begun), and
// its list: one fixture for the report's unit tests and for --stats end to end.
#pragma once

#include <string>

namespace test_fixtures {

// The list as a file holds it, in UTF-8.
inline const std::string FixtureList =
    "Abend\tavond\nB\u00e4r\tbeer\nGute Nacht\tgoedenacht\nAffe\taap\n";
inline const std::string FixtureProgress =
    "KAVOR progress 1\n"
    "pair\tforward\t3\t2\t0\t0\t2025-12-30\tAbend\tavond\n"
    "pair\tforward\t1\t1\t2\t1\t2025-12-31\tB\u00e4r\tbeer\n"
    "pair\tforward\t1\t0\t1\t0\t2025-12-31\tGute Nacht\tgoedenacht\n"
    "pair\treverse\t2\t1\t0\t0\t2025-12-31\tavond\tAbend\n"
    "game\t1\t2025-12-29\tforward\t3\t1\t2\tles.txt\n"
    "game\t2\t2025-12-30\tforward\t2\t2\t0\tles.txt\n"
    "game\t3\t2025-12-31\treverse\t1\t1\t0\tles.txt\n"
    "start\t4\t2025-12-31\tforward\tles.txt\n"
    "answer\t4\t2025-12-31\twrong\tB\u00e4r\tbeer\n"
    "answer\t4\t2025-12-31\ttimeout\tGute Nacht\tgoedenacht\n"
    "answer\t4\t2025-12-31\tright\tB\u00e4r\tbeer\n";

}  // namespace test_fixtures
