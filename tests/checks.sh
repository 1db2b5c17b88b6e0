# The shell tests' counting of checks: `check NAME COMMAND...` runs the command and counts
# it as passed or failed, naming a failure; `report NAME` prints the counts and fails
# where any check failed. Sourced, not run.
passed=0
failed=0

check() {
  local name=$1
  shift
  if "$@"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED: $name" >&2
  fi
}

report() {
  echo "$1: $passed passed, $failed failed"
  [ "$failed" -eq 0 ]
}
