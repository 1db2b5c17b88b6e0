#!/usr/bin/env bash
# The schedule against ts-fsrs, an independent implementation of the same model, as an
# oracle only: random histories from kavor_schedule_replay, each replayed in both. Skipped
# (77) where Node.js or the package is missing; `scripts/setup test` installs them.
#   tests/oracle/replay_test.sh <kavor_schedule_replay>
set -euo pipefail
here=$(cd "${BASH_SOURCE[0]%/*}" && pwd)
replay=${1:?usage: tests/oracle/replay_test.sh <kavor_schedule_replay>}
if ! command -v node >/dev/null; then
  echo "skipped: Node.js is not installed (scripts/setup test installs it)"
  exit 77
fi
if [ ! -f "$here/node_modules/ts-fsrs/package.json" ]; then
  echo "skipped: ts-fsrs is not installed in tests/oracle (scripts/setup test, or npm ci there)"
  exit 77
fi
"$replay" 10000 20260102 | node "$here/compare.mjs"
