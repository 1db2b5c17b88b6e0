#!/usr/bin/env bash
# ctest's output names the real reason a sound test was skipped: a ctest run of its own
# (with the build's post-test listing) runs the end-to-end sound test on a PATH without
# PulseAudio, beside PipeWire, or without PulseAudio's tools.
#   tests/skip_reasons_test.sh <kavor_terminal_tests>
set -uo pipefail

tests=$(realpath "${1:?usage: tests/skip_reasons_test.sh <kavor_terminal_tests>}")
root="$(cd "$(dirname "$0")/.." && pwd)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# shellcheck source=tests/checks.sh
. "$(dirname "${BASH_SOURCE[0]}")/checks.sh"

# A test folder as the build writes it: the listing after the run, one result file a test.
results=$work/results
sed -e "s|@KAVOR_TEST_RESULTS@|$results|g" -e "s|@PROJECT_SOURCE_DIR@|$root|g" \
  "$root/tests/CTestCustom.cmake.in" >"$work/CTestCustom.cmake"
cat >"$work/CTestTestfile.cmake" <<EOF
add_test(Sound "$tests" --gtest_filter=SoundTest.RefusedKeysSoundTheirBeepsWholeAndJoined
  --gtest_output=xml:$results/Sound.xml)
add_test(Plain "$tests" --gtest_filter=CommandLine.* --gtest_output=xml:$results/Plain.xml)
set_tests_properties(Sound Plain PROPERTIES SKIP_REGULAR_EXPRESSION "\\\\[  SKIPPED \\\\]")
EOF

# The machine's programs less the given ones, and stand-ins for the others named.
programs() {
  local folder=$work/bin-$1 file
  rm -rf "$folder" && mkdir "$folder"
  # The first of a name on the PATH wins, as there; /bin is /usr/bin on Debian.
  shopt -s nullglob
  ln -s -t "$folder" /usr/local/bin/* 2>/dev/null
  ln -s -t "$folder" /usr/bin/* 2>/dev/null
  shift
  for file in "$@"; do
    case $file in
    # The link goes first: writing through it would write over the machine's program.
    +*)
      rm -f "$folder/${file#+}"
      printf '#!/bin/sh\nexit 0\n' >"$folder/${file#+}" && chmod +x "$folder/${file#+}"
      ;;
    *) rm -f "$folder/$file" ;;
    esac
  done
  echo "$folder"
}
run_ctest() {
  local path=$1
  shift
  output=$(cd "$work" && PATH="$path" ctest "$@" 2>&1)
}
says() {
  tr -s ' \t\n' '   ' <<<"$output" | grep -qF -- "$1" && return 0
  echo "  no \"$1\" in:" >&2 && sed 's/^/  | /' <<<"$output" >&2
  return 1
}
not_says() {
  ! grep -qF -- "$1" <<<"$output" && return 0
  echo "  \"$1\" in:" >&2 && sed 's/^/  | /' <<<"$output" >&2
  return 1
}

sound=SoundTest.RefusedKeysSoundTheirBeepsWholeAndJoined
run_ctest "$(programs alone pulseaudio pipewire-pulse)"
check "without PulseAudio: skipped" says "***Skipped"
check "without PulseAudio: the reason" says "$sound: the private sound server needs the \
pulseaudio program, which is not installed (scripts/setup test installs it"

run_ctest "$(programs pipewire pulseaudio +pipewire-pulse)" -R Sound
check "beside PipeWire: the reason is PipeWire" says "$sound: the private sound server needs \
the pulseaudio program, which is not installed: this machine's sound server is PipeWire's"

# A stand-in server program: the tools' reason is the one that applies, whether or not the
# machine has PulseAudio.
run_ctest "$(programs no-tools pactl parecord +pulseaudio)" -R Sound
check "without PulseAudio's tools: the reason" says "$sound: recording it needs pactl and \
parecord (Debian's pulseaudio-utils), not installed"

# A later run lists only its own skips.
run_ctest "$PATH" -R Plain
check "a run without skips lists none" not_says "Why they were skipped"

report skip_reasons
