#!/usr/bin/env bash
# Sets everything up, builds, starts vlkserver with the sample configuration and runs the client
# over the default program directory. Two sample members enter the room 音乐大厅 first, offscreen;
# when the client enters the same room from the hall page, the server plays the sample room's short
# conversation and puts 小红 (10002) on the first public mic, where she sings the sample song with
# the test camera. Without a display the client logs in as 10001, runs offscreen, and writes a
# screenshot of the room and a WAV of what it heard.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh default

bin=build/bin
mkdir -p out
headless=1
[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && headless=0
# The hall page enters the first room by itself, as a member would click it.
"$bin/vlkserver" --config "$bin/vlkserver.json" --log out/vlkserver.log --page-link "vlkroomid:501,0" 2>/dev/null &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null || true' EXIT
sleep 0.5
if kill -0 "$server" 2>/dev/null; then
  echo "demo: vlkserver is running (log: out/vlkserver.log, hall page: http://127.0.0.1:8080/hall.html)"
else
  echo "demo: vlkserver did not start (is another one running?); see out/vlkserver.log"
fi

export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
# The sample members play nothing aloud; 小红's microphone is the sample song, started over at its
# end, and open from the start.
member() {
  local number=$1 password=$2
  shift 2
  # shellcheck disable=SC2046 # the two enciphered arguments
  env QT_QPA_PLATFORM=offscreen VLKCHAT_AUDIO_OUT=/dev/null "$@" "$bin/vlkchat" $("$bin/vlkserver" --login-args "$number" "$password") >/dev/null 2>&1 &
  others+=($!)
}
others=()
member 10002 123456 VLKCHAT_CAMERA=test VLKCHAT_AUDIO_IN="$PWD/$bin/melody.wav" VLKCHAT_AUDIO_IN_LOOP=1 VLKCHAT_MIC_OPEN=1
member 10003 888888
trap 'kill "${others[@]}" "$server" 2>/dev/null; wait 2>/dev/null || true' EXIT
echo "demo: members 10002 and 10003 are entering 音乐大厅; 10002 sings on the first mic once you are in"
sleep 6

if [ "$headless" = 0 ]; then
  "$bin/vlkchat" "$@"
  exit 0
fi
shot="$PWD/out/demo-room.png"
heard="$PWD/out/demo-heard.wav"
rm -f "$shot" "$heard"
echo "demo: no display, running vlkchat offscreen as member 10001"
# shellcheck disable=SC2046 # the two enciphered arguments
# The picture is taken once the room's conversation (about 10 s) has played.
QT_QPA_PLATFORM=offscreen VLKCHAT_AUDIO_OUT="$heard" VLKCHAT_SCREENSHOT="$shot" VLKCHAT_SCREENSHOT_DELAY=13000 "$bin/vlkchat" $("$bin/vlkserver" --login-args 10001 123456)
test -s "$shot"
test -s "$heard"
echo "demo: the room is in $shot, and what 10001 heard in $heard"
