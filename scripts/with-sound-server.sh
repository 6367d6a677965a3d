#!/usr/bin/env bash
# Runs a command with a private PulseAudio server whose only output is a null sink, so that the
# tests play their sound for real, clocked by the server, on a machine with no sound card and no
# desktop session (CI runs them as root), and never through a developer's speakers.
#
#   bash scripts/with-sound-server.sh ctest --test-dir build -R media_
#
# The command finds the server through PULSE_SERVER, and KELVORY_TEST_SOUND=1 tells the tests
# that a sound output must exist. The server, its socket and its files live in a folder of their
# own, removed with the server when the command ends.
set -euo pipefail

server_dir="$(mktemp -d)"
server_pid=
keeper_pid=
stop_server() {
  if [[ -n $keeper_pid ]]; then
    kill "$keeper_pid" 2>/dev/null || true
    wait "$keeper_pid" 2>/dev/null || true
  fi
  if [[ -n $server_pid ]]; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  rm -rf "$server_dir"
}
trap stop_server EXIT

# A user-mode server, also under root (it warns that it is not meant to run as root; --system
# would need a system-wide setup). No default script (-n): only the null sink and the socket,
# which takes any local client without a cookie. Its runtime and state files stay in the folder,
# not in $HOME or the session's runtime folder.
PULSE_RUNTIME_PATH="$server_dir" PULSE_STATE_PATH="$server_dir" \
  pulseaudio --daemonize=no --use-pid-file=no --exit-idle-time=-1 --disallow-exit -n \
  --load="module-null-sink sink_name=kelvory_null rate=48000" \
  --load="module-native-protocol-unix socket=$server_dir/native auth-anonymous=1 auth-cookie-enabled=0" \
  --log-target=stderr </dev/null 2>"$server_dir/log" &
server_pid=$!

export PULSE_SERVER="unix:$server_dir/native"
# The clients' cookie file, which libpulse writes, stays in the folder too.
export PULSE_COOKIE="$server_dir/cookie"

fail() {
  echo "The test sound server: $1; its log:" >&2
  cat "$server_dir/log" >&2
  exit 1
}

for ((i = 0; i < 100; i++)); do
  pactl info >/dev/null 2>&1 && break
  kill -0 "$server_pid" 2>/dev/null || fail "PulseAudio stopped"
  sleep 0.1
done
pactl info >/dev/null 2>&1 || fail "no answer after 10 s"

# An idle null sink renders two seconds of silence at a time, and a new stream can take back only
# a tenth of a second of it, so a stream started on an idle sink is heard up to two seconds late.
# A silent stream with a short latency, playing all along, keeps the sink rendering in blocks of
# a few milliseconds, as a sound card does, so every stream is heard from its start.
pacat --raw --rate=48000 --channels=2 --format=s16le --latency-msec=40 \
  --client-name=kelvory-tests --stream-name="short blocks" /dev/zero </dev/null &
keeper_pid=$!

# Once the two seconds already rendered are played, the sink's latency drops to a few
# milliseconds.
sink_latency_usec() {
  pactl list sinks | sed -n 's/^[[:space:]]*Latency: \([0-9]*\) usec.*/\1/p' | head -n 1
}
for ((i = 0; i < 100; i++)); do
  latency=$(sink_latency_usec)
  [[ -n $latency && $latency -lt 100000 ]] && break
  kill -0 "$keeper_pid" 2>/dev/null || fail "the silent stream stopped"
  sleep 0.1
done
[[ -n $latency && $latency -lt 100000 ]] || fail "the null sink's latency stays at ${latency:-?} us"

export KELVORY_TEST_SOUND=1
"$@"
