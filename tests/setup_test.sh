#!/usr/bin/env bash
# scripts/setup against a stand-in apt-get and dpkg-query on a PATH of their own, so that
# nothing on this machine is installed or updated: every package is missing, the package
# lists are there or not, and apt's question is answered yes or no.
#   tests/setup_test.sh
set -uo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The few programs set-up uses, and the stand-ins.
mkdir -p "$work/bin"
for tool in bash env dirname grep sed fold awk sort mkdir tee ls cat touch; do
  ln -s "$(command -v "$tool")" "$work/bin/$tool"
done
cat >"$work/bin/dpkg-query" <<'EOF'
#!/bin/bash
exit 1
EOF
cat >"$work/bin/id" <<'EOF'
#!/bin/bash
echo "${FAKE_UID:-0}"
EOF
# apt-get: `update` fetches the lists; `install` cannot find a package without them,
# prints its figures with them, and then lists the downloads (--print-uris) or installs,
# after the question answered as FAKE_ANSWER says (yes, no, broken). Like apt, it asks
# nothing for --assume-no to refuse where it installs just the packages named.
cat >"$work/bin/apt-get" <<'EOF'
#!/bin/bash
echo "$*" >>"$FAKE_APT/calls"
if [ "$1" = update ]; then
  touch "$FAKE_APT/lists"
  exit 0
fi
shift
packages=()
print_uris=false
while [ $# -gt 0 ]; do
  case $1 in
  --print-uris) print_uris=true ;;
  -o) shift ;;
  -*) ;;
  *) packages+=("$1") ;;
  esac
  shift
done
# Without lists a name with a regular expression's characters (g++) is taken as a pattern,
# which matches installed packages: apt names no error for it.
if [ ! -e "$FAKE_APT/lists" ]; then
  for p in "${packages[@]}"; do
    case $p in *+*) ;; *) echo "E: Unable to locate package $p" >&2 ;; esac
  done
  exit 100
fi
echo "0 upgraded, ${#packages[@]} newly installed, 0 to remove and 0 not upgraded."
echo "Need to get 1024 kB of archives."
echo "After this operation, 4096 kB of additional disk space will be used."
if $print_uris; then
  for p in "${packages[@]}"; do echo "'http://archive/$p.deb' $p.deb 1024 SHA256:0"; done
  exit 0
fi
if [ "${FAKE_ANSWER:-yes}" = no ]; then
  echo "Do you want to continue? [Y/n] n"
  echo "Abort."
  exit 1
fi
if [ "${FAKE_ANSWER:-yes}" = broken ]; then
  echo "E: Sub-process /usr/bin/dpkg returned an error code (1)" >&2
  exit 100
fi
echo "installed ${packages[*]}" >>"$FAKE_APT/calls"
EOF
# apt-cache show: each package by its own name, where the lists are there.
cat >"$work/bin/apt-cache" <<'EOF'
#!/bin/bash
[ -e "$FAKE_APT/lists" ] || exit 100
for p in "$@"; do
  case $p in -*) ;; *) printf 'Package: %s\nVersion: 1\n\n' "$p" ;; esac
done
EOF
chmod +x "$work/bin"/*

# shellcheck source=tests/checks.sh
. "$(dirname "${BASH_SOURCE[0]}")/checks.sh"

# Runs set-up in a fresh state: `lists` or `no-lists`, then set-up's arguments; leaves its
# output in $out, its status in $status and apt-get's calls in $calls.
run_setup() {
  local lists=$1
  shift
  rm -rf "$work/apt" && mkdir "$work/apt"
  [ "$lists" = no-lists ] || touch "$work/apt/lists"
  status=0
  out=$(cd "$work" && env -i PATH="$work/bin" FAKE_APT="$work/apt" \
    FAKE_ANSWER="${answer:-yes}" FAKE_UID="${uid:-0}" ${again:+KAVOR_AGAIN="$again"} \
    bash "$root/scripts/setup" "$@" </dev/null 2>&1) || status=$?
  calls=$(cat "$work/apt/calls" 2>/dev/null)
}

# Set-up's messages wrap; they are read as one line.
flat() { tr -s ' \n' '  ' <<<"$out"; }
has() {
  flat | grep -qF -- "$1" && return 0
  echo "  no \"$1\" in:" >&2 && sed 's/^/  | /' <<<"$out" >&2
  return 1
}
lacks() {
  ! flat | grep -qF -- "$1" && return 0
  echo "  \"$1\" in:" >&2 && sed 's/^/  | /' <<<"$out" >&2
  return 1
}
ended() {
  [ "$status" -eq "$1" ] || { echo "  status $status, not $1" >&2; return 1; }
}
last_line_is() {
  local last
  last=$(tail -n 1 <<<"$out")
  [ "$last" = "$1" ] || { echo "  last line: $last" >&2; return 1; }
}
updated() { grep -qx update <<<"$(cut -d' ' -f1 <<<"$calls")"; }
installed_any() { grep -q '^installed ' <<<"$calls"; }
fits_80_columns() {
  local long
  long=$(awk 'length($0) > 79' <<<"$out")
  [ -z "$long" ] || { echo "  wider than 79 columns:" && echo "$long"; } >&2
  [ -z "$long" ]
}

# A fresh container: no package lists. They are fetched first, saying so, and apt's
# complaints about the packages it could not find are not shown.
answer=yes again="make run" run_setup no-lists run
check "no lists: set-up ends well" ended 0
check "no lists: it says it updates them" has "fetching them first (apt-get update)"
check "no lists: apt's errors are not shown" lacks "E: "
check "no lists: the lists were updated" updated
check "no lists: the packages were installed" installed_any
check "no lists: the figures after the update" has "Need to get 1024 kB"
check "no lists: fits 80 columns" fits_80_columns

# Lists that are there: no update, and a "no" at apt's question is the end.
answer=no again="make run" run_setup lists run
check "no: set-up ends with 1" ended 1
check "no: one line naming the command" \
  last_line_is "setup: answered no: nothing installed; run make run again to install."
check "no: no update" eval '! updated'
check "no: nothing installed, asked once" eval '! installed_any && \
  [ "$(grep -v -c -- --print-uris <<<"$calls")" -eq 1 ]'
check "no: fits 80 columns" fits_80_columns

answer=broken again='' run_setup lists run
check "apt fails: set-up ends with 1" ended 1
check "apt fails: no update" eval '! updated'
check "apt fails: its error stays" has "E: Sub-process /usr/bin/dpkg returned an error code (1)"
check "apt fails: the last line names set-up itself" \
  last_line_is "setup: apt-get failed (see above); then run scripts/setup run again."

# Without root or sudo: the commands to run as root, then what to run again.
answer=yes uid=1000 again="make test" run_setup no-lists deb
check "no root: set-up ends with 1" ended 1
check "no root: the update, then the install" \
  has "As root, run: apt-get update apt-get install --no-install-recommends cmake"
check "no root: the last line names the command" last_line_is "setup: then run make test again."
check "no root: nothing run" eval '! updated && ! installed_any'
check "no root: fits 80 columns" fits_80_columns

# A dry run changes nothing; without lists it says why it has no sizes.
run_setup no-lists --dry-run test
check "dry run, no lists: ends well" ended 0
check "dry run, no lists: the sizes need an update" has "run apt-get update (as root) first"
check "dry run, no lists: every package counted, g++ too" \
  has "lack $(grep -c '^  [^ ]* *missing' <<<"$out") of these packages"
check "dry run, no lists: no update, no install" eval '! updated && ! installed_any'
check "dry run, no lists: apt's errors are not shown" lacks "E: "
check "dry run: the whole table fits 80 columns" fits_80_columns
run_setup lists --dry-run run
check "dry run with lists: the sizes" has "After this operation, 4096 kB"
check "dry run with lists: nothing installed" eval '! installed_any'

# Every program the tests run is installed by set-up's test purpose. The table names each
# with its Debian package (`base`: in every Debian system; `chosen`: set-up decides by
# the machine's sound server, and the test skips with its reason where it is left out).
# A program of the table that the test sources name needs its package among set-up's; a
# program that the tests start (installed("..."), a wrapper, a spawned argument list,
# a command captured, `command -v`) and the table does not know fails too, so that the
# table grows with the tests.
runs_table="
command base
bash base
strace strace
tmux tmux
pactl pulseaudio-utils
parecord pulseaudio-utils
pulseaudio chosen
pipewire-pulse chosen
chromium chromium
chromium-browser chromium
node nodejs
npm npm
clang-format clang-format
clang clang
clang++ clang
lintian lintian
desktop-file-validate desktop-file-utils
dpkg-buildpackage dpkg-dev
dpkg-deb base
cmake cmake
ninja ninja-build
emcmake emscripten
tic base
infocmp base
"
sources=("$root"/tests/*.cpp "$root"/tests/*.h "$root"/tests/*.sh "$root"/tests/web/*.mjs
  "$root"/scripts/fuzz)
run_setup lists --dry-run test
set_up_installs=$(sed -n 's/^  \([^ ]*\)  *\(missing\|installed\|on-PATH\)\( .*\)\{0,1\}$/\1/p' <<<"$out")
package_of() { awk -v p="$1" '$1 == p { print $2 }' <<<"$runs_table"; }
left_out=()
while read -r program package; do
  [ -n "$program" ] && [ "$package" != base ] && [ "$package" != chosen ] || continue
  grep -qwF -- "$program" "${sources[@]}" || continue
  grep -qxF -- "$package" <<<"$set_up_installs" || left_out+=("$program ($package)")
done <<<"$runs_table"
unknown_programs=()
while read -r program; do
  [ -z "$program" ] || [ -n "$(package_of "$program")" ] || unknown_programs+=("$program")
done < <({
  # A program's name where a test starts it: a command line, or an argument vector whose
  # next argument is an option (a vector of other texts, such as expected lines, is none).
  perl -0777 -ne 'print "$1\n" while
    /(?:installed\(|wrapper = \{|capture\()"([a-z][\w.+-]*)[ "]/g;
    print "$1\n" while /std::vector<std::string>\{\s*"([a-z][\w.+-]*)",\s*"-/g' \
    "$root"/tests/*.cpp "$root"/tests/*.h
  grep -ohE 'command -v [a-z][a-z0-9.+-]*' "${sources[@]}" | cut -d' ' -f3
} | sort -u)
check "set-up's test purpose installs every program the tests run: missing ${left_out[*]:-none}" \
  test ${#left_out[@]} -eq 0
check "every program the tests start is in this table: unknown ${unknown_programs[*]:-none}" \
  test ${#unknown_programs[@]} -eq 0

report setup
