#!/usr/bin/env bash
# The README's way to build without make, as a newcomer meets it: its commands, run in a
# clean copy of the source, build the game with only the programs of the packages it
# lists (with what they depend on, and Debian's essential packages) on the PATH; as
# written with Ninja, and with make in place of ninja-build. Without a build tool, the
# first command names the missing one instead of CMake's complaint about the compiler.
#   tests/plain_cmake_test.sh
set -uo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# shellcheck source=tests/checks.sh
. "$(dirname "${BASH_SOURCE[0]}")/checks.sh"

# The README's two blocks: the packages to install, then the commands.
awk -v packages="$work/packages" -v commands="$work/commands" '
  /^\*\*Without `make`\*\*/ { on = 1 }
  on && /^```/ { if (++fence == 4) exit; next }
  on && fence == 1 { print > packages }
  on && fence == 3 { print > commands }' "$root/README.md"
read -ra listed <<<"$(sed -e 's/\\$//' -e 's/^ *apt-get install//' "$work/packages" | tr '\n' ' ')"
if [ ${#listed[@]} -lt 3 ] || ! grep -q '^cmake ' "$work/commands"; then
  echo "plain_cmake: no package list or commands under **Without \`make\`** in README.md" >&2
  exit 1
fi

# A folder of the programs that the given packages and their dependencies install.
programs_of() {
  local folder=$1 package file
  shift
  mkdir -p "$folder"
  {
    apt-cache depends --recurse --installed --no-recommends --no-suggests --no-conflicts \
      --no-breaks --no-replaces --no-enhances "$@" | grep -v '^[ <]'
    dpkg-query -W -f='${Package} ${Essential}\n' | awk '$2 == "yes" { print $1 }'
  } | sort -u | xargs dpkg-query -L 2>/dev/null | grep -E '^/(usr/)?s?bin/[^/]+$' | while read -r file; do
    [ -x "$file" ] && ln -sf "$file" "$folder/${file##*/}"
  done
}

# A clean copy of the source, as a clone has it.
mkdir "$work/source"
(cd "$root" && { git ls-files -z --cached --others --exclude-standard 2>/dev/null ||
  find . -path ./.git -prune -o -path './build*' -prune -o -type f -print0; } |
  tar --null --files-from=- --ignore-failed-read -cf - | tar -xf - -C "$work/source")

# Runs the README's commands on the given programs, in a new build folder; the game is
# asked for its version instead of being played.
build() {
  local programs=$1 commands=$2
  rm -rf "$work/source/build"
  output=$(cd "$work/source" && env -i PATH="$programs" HOME="$work" LANG=C.UTF-8 \
    bash -euc "$commands" 2>&1)
}
version_answers() {
  local version
  version=$(tail -n 1 <<<"$output")
  [[ "$version" == "kavor "[0-9]* ]] && return 0
  echo "  the build said:" >&2 && tail -n 20 <<<"$output" | sed 's/^/  | /' >&2
  return 1
}
names_the_tool() {
  # CMake wraps its messages.
  if tr -s ' \n' '  ' <<<"$output" | grep -q "needs its build tool, and $1 is not installed" &&
    ! grep -q "CMAKE_CXX_COMPILER" <<<"$output"; then
    return 0
  fi
  echo "  the first command said:" >&2 && sed 's/^/  | /' <<<"$output" >&2
  return 1
}

ninja_commands=$(sed 's|^build/kavor$|build/kavor --version|' "$work/commands")
make_commands=$(sed 's/ -G Ninja//' <<<"$ninja_commands")
make_listed=()
for package in "${listed[@]}"; do
  [ "$package" = ninja-build ] && make_listed+=(make) || make_listed+=("$package")
done

programs_of "$work/ninja" "${listed[@]}"
build "$work/ninja" "$ninja_commands"
check "the README's commands build the game with Ninja" version_answers
# "cmake --install build after the build above": the program's build made all it installs.
installs_the_icon() {
  output=$(cd "$work/source" && env -i PATH="$work/ninja" HOME="$work" LANG=C.UTF-8 \
    cmake --install build --prefix "$work/stage" 2>&1) &&
    [ -f "$work/stage/share/icons/hicolor/scalable/apps/kavor.svg" ] && return 0
  echo "  the install said:" >&2 && tail -n 20 <<<"$output" | sed 's/^/  | /' >&2
  return 1
}
check "cmake --install after that build installs the game with its icon" installs_the_icon

programs_of "$work/make" "${make_listed[@]}"
build "$work/make" "$make_commands"
check "the README's commands without -G Ninja build the game with make" version_answers

# Without either tool, the first command alone.
rm -f "$work"/ninja/{ninja,ninja-build,samu} "$work"/make/{make,gmake,smake}
build "$work/ninja" "$(head -n 1 <<<"$ninja_commands")"
check "without ninja-build, configuring says so" names_the_tool ninja-build
build "$work/make" "$(head -n 1 <<<"$make_commands")"
check "without make, configuring says so" names_the_tool make

report plain_cmake
