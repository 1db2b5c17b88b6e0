#!/usr/bin/env bash
# The Debian package that `make deb` built, as a user would get it: the files where Debian
# puts a game's, the fields that bring its libraries, a program that runs, manual pages
# that render without warnings, and nothing lintian objects to.
#   tests/package_test.sh <folder with the .deb>
set -uo pipefail

folder=${1:?usage: tests/package_test.sh <folder with the .deb>}
shopt -s nullglob
debs=("$folder"/kavor_*.deb)
deb=${debs[0]:-}
[ -n "$deb" ] || { echo "package_test: no kavor_*.deb in $folder" >&2; exit 1; }

# shellcheck source=tests/checks.sh
. "$(dirname "${BASH_SOURCE[0]}")/checks.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unpacked=$work/unpacked
mkdir "$unpacked" "$work/tmp"
dpkg-deb -x "$deb" "$unpacked"
listing=$(dpkg-deb -c "$deb" | awk '{print $6}')

has_file() { grep -qx "./$1" <<<"$listing" || { echo "  missing: /$1" >&2; return 1; }; }
for file in usr/games/kavor \
  usr/share/man/man6/kavor.6.gz usr/share/man/nl/man6/kavor.6.gz \
  usr/share/applications/org.kavor.kavor.desktop \
  usr/share/icons/hicolor/scalable/apps/kavor.svg \
  usr/share/metainfo/org.kavor.kavor.metainfo.xml \
  usr/share/doc/kavor/copyright usr/share/doc/kavor/changelog.gz; do
  check "the package holds /$file" has_file "$file"
done
only_known_folders() {
  local stray
  stray=$(grep -vE '^\./(usr/(games|share/(applications|doc|icons|lintian|man|metainfo))(/.*)?|usr/share/|usr/|)$' \
    <<<"$listing")
  [ -z "$stray" ] || { echo "  unexpected: $stray" >&2; return 1; }
}
check "nothing outside the game's folders" only_known_folders

field() { dpkg-deb -f "$deb" "$1"; }
field_matches() {
  local value
  value=$(field "$1")
  grep -qE "$2" <<<"$value" || { echo "  $1: $value" >&2; return 1; }
}
check "Section is games" field_matches Section '^games$'
check "Depends brings the C library and terminfo" field_matches Depends 'libc6.*libtinfo6|libtinfo6.*libc6'
check "Recommends the sound libraries" field_matches Recommends '^libpulse0, libasound2$'
check "Version is the program's" field_matches Version '^1\.0\.0'

version_answers() {
  local out
  out=$("$unpacked/usr/games/kavor" --version </dev/null)
  [ "$out" = "kavor 1.0.0" ] || { echo "  --version said: $out" >&2; return 1; }
}
check "the packaged program answers --version" version_answers

entry=$unpacked/usr/share/applications/org.kavor.kavor.desktop
desktop_entry_starts_the_game_in_a_terminal() {
  grep -qx 'Terminal=true' "$entry" && grep -qx 'Categories=Education;Languages;' "$entry" &&
    grep -qx 'Exec=/usr/games/kavor' "$entry"
}
check "the desktop entry starts kavor in a terminal, under languages" \
  desktop_entry_starts_the_game_in_a_terminal
# Its errors, warnings and hints (such as one about two main categories) all count.
desktop_entry_validates() {
  local findings
  if findings=$(desktop-file-validate "$entry" 2>&1) && [ -z "$findings" ]; then return 0; fi
  echo "  ${findings:-desktop-file-validate failed}" >&2
  return 1
}
check "the desktop entry validates without hints" desktop_entry_validates

# The icon that the page and the site carry too: the title's picture, square, around the name.
icon_is_the_title_around_the_name() {
  local icon=$unpacked/usr/share/icons/hicolor/scalable/apps/kavor.svg
  grep -qE '^<svg [^>]*viewBox="[0-9]+ [0-9]+ ([0-9]+) \1"' "$icon" && grep -q '>KAVOR<' "$icon"
}
check "the icon is the title screen's name, in a square" icon_is_the_title_around_the_name

# man-db's --warnings passes groff's warnings through; any line on stderr is one.
renders_cleanly() {
  local page=$1 warnings
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || { echo "  $warnings" >&2; return 1; }
  LC_ALL=C.UTF-8 MANWIDTH=80 man -E UTF-8 -l "$page" 2>/dev/null | grep -q "kavor --help"
}
for page in usr/share/man/man6/kavor.6.gz usr/share/man/nl/man6/kavor.6.gz; do
  check "/$page renders without warnings" renders_cleanly "$unpacked/$page"
done

lintian_is_clean() {
  local tags
  # Its temporary files (a cache of the ELF files it read) in the test's own folder.
  tags=$(TMPDIR="$work/tmp" lintian --pedantic --info --display-experimental "$deb" 2>/dev/null)
  [ -z "$tags" ] || { echo "$tags" | sed 's/^/  /' >&2; return 1; }
}
# Its findings are on standard output; standard error has only its notes (such as one about
# running as root).
check "lintian finds nothing" lintian_is_clean

report package
