#!/bin/sh
# The page with a real screen reader: Orca under a virtual X server (Xvfb) reads the page in
# Debian's Chromium, driven by keys (the title, 2, Esc, 1, a typed answer, Enter), and what
# it says goes through speech-dispatcher into a text file instead of a sound card. The
# speech must hold the menu, the instructions, the German word, the verdict and the right
# word.
#
#   tests/web/orca_test.sh [PAGE]       (make test-orca; PAGE defaults to build-web/index.html)
#
# Everything runs in a folder of its own: its display, its session bus (which starts the
# accessibility bus), its speech server, and a browser profile; all of it ends with the run.
set -eu

root=$(cd "$(dirname "$0")/../.." && pwd)
page=$(realpath "${1:-$root/build-web/index.html}")
for tool in Xvfb dbus-daemon speech-dispatcher orca xdotool chromium; do
  command -v "$tool" >/dev/null || { echo "orca_test: no $tool; run scripts/setup orca" >&2; exit 2; }
done
[ -f "$page" ] || { echo "orca_test: no $page; build it with make web" >&2; exit 2; }

run=$(mktemp -d "${TMPDIR:-/tmp}/kavor-orca.XXXXXX")
pids=""
finish() {
  status=$?
  for pid in $pids; do kill "$pid" 2>/dev/null || true; done
  # The browser may still be writing its profile as it ends.
  wait 2>/dev/null || true
  rm -rf "$run" 2>/dev/null || { sleep 1; rm -rf "$run" || true; }
  exit "$status"
}
trap finish EXIT
trap 'exit 1' INT TERM
mkdir -p "$run/speech/modules" "$run/runtime" "$run/profile/Default" "$run/orca" "$run/log"
chmod 700 "$run/runtime"
export HOME="$run" XDG_RUNTIME_DIR="$run/runtime" XDG_CONFIG_HOME="$run/config" LANG=C.UTF-8
said="$run/said.txt"
: >"$said"

# speech-dispatcher with one output module, sd_generic writing each utterance as a line
# (it quotes $DATA itself); an output device it can open without a sound server.
cat >"$run/speech/speechd.conf" <<CONF
LogLevel 3
LogDir "$run/log"
AudioOutputMethod "alsa"
AudioALSADevice "null"
AddModule "file" "sd_generic" "file.conf"
DefaultModule "file"
DefaultLanguage "nl"
CONF
cat >"$run/speech/modules/file.conf" <<CONF
GenericExecuteSynth "printf '%s\\\\n' \'\$DATA\' >> $said"
GenericLanguage "nl" "nl" "utf-8"
GenericLanguage "en" "en" "utf-8"
GenericLanguage "de" "de" "utf-8"
AddVoice "nl" "MALE1" "nl"
AddVoice "en" "MALE1" "en"
AddVoice "de" "MALE1" "de"
GenericDelimiters "\`"
GenericMaxChunkLength 100000
GenericStripPunctChars "\`"
CONF
# Chromium would speak its offer to translate a Dutch page.
echo '{"translate":{"enabled":false}}' >"$run/profile/Default/Preferences"

Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$run/display" 2>"$run/log/xvfb" &
pids="$!"
for _ in $(seq 50); do [ -s "$run/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$run/display")"
dbus-daemon --session --fork --print-address=3 --print-pid=4 3>"$run/bus" 4>"$run/bus.pid"
pids="$pids $(cat "$run/bus.pid")"
DBUS_SESSION_BUS_ADDRESS=$(cat "$run/bus")
export DBUS_SESSION_BUS_ADDRESS
speech-dispatcher -s -t 0 -C "$run/speech" -L "$run/log" >"$run/log/speechd" 2>&1 &
pids="$pids $!"
sleep 1
orca -u "$run/orca" --debug-file="$run/log/orca" >"$run/log/orca.out" 2>&1 &
pids="$pids $!"

# Waits until the speech holds the text (a fixed string), or fails showing what was said.
heard() {
  for _ in $(seq 150); do
    grep -qF -- "$1" "$said" && return 0
    sleep 0.1
  done
  echo "orca_test: Orca did not say \"$1\"; it said:" >&2
  cat "$said" >&2
  exit 1
}
heard "Screen reader on"
chromium --force-renderer-accessibility --no-sandbox --user-data-dir="$run/profile" \
  --no-first-run --disable-gpu --window-size=1200,760 "file://$page" >"$run/log/chromium" 2>&1 &
pids="$pids $!"
heard "Druk op een willekeurige toets"
xdotool key x
heard "HOOFDMENU. 1. Kavor woordenspel spelen. 2. Instrukties. 9. Einde programma."
xdotool key 2
heard "waarvan de eerste en de laatste letter reeds zijn ingevuld."
xdotool key Escape
sleep 1
xdotool key 1
heard "Woord 1: "
word=$(grep -o 'Woord 1: [^.]*' "$said" | head -n 1)
xdotool type --delay 100 qqqq
xdotool key Return
heard "Het goede woord is"
echo "orca_test: Orca said, from the title to the first verdict:"
sed 's/^/  /' "$said"
case "$word" in "Woord 1: "?*) ;; *) echo "orca_test: no German word in \"$word\"" >&2; exit 1 ;; esac
grep -qE '^(Fout|Tijd is om)\. Het goede woord is [A-Z]+\.' "$said" ||
  { echo "orca_test: no verdict with the right word" >&2; exit 1; }
echo "orca_test: ok"
