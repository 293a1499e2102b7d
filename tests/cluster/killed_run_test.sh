#!/usr/bin/env bash
# A cluster run whose process group is terminated (SIGTERM, as a timeout does), or whose script
# alone is killed outright (SIGKILL), leaves no server running and no folder behind.
#   killed_run_test.sh <source-dir> <build-dir>
set -euo pipefail
src=$1 build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for signal in TERM KILL; do
  note="$work/$signal"
  setsid "$src/scripts/with-postgres" --standbys 1 "$build" \
    bash -c 'echo "$SIEVORA_TEST_CLUSTER" >"$0"; exec sleep 600' "$note" >"$work/$signal.log" 2>&1 &
  run=$!
  for ((i = 0; i < 600; i++)); do [ -s "$note" ] && break; sleep 0.1; done
  [ -s "$note" ] || { cat "$work/$signal.log"; echo "FAIL: the cluster did not start"; exit 1; }
  dir=$(cat "$note")
  pids=$(for f in "$dir"/n*/postmaster.pid; do head -1 "$f"; done)
  [ "$(echo "$pids" | wc -w)" -eq 2 ] || { echo "FAIL: expected two servers, saw: $pids"; exit 1; }
  if [ "$signal" = KILL ]; then
    kill -KILL "$run"
    # The command itself is ours to end: only the servers are the script's to stop.
    command_pid=$(pgrep -s "$run" -x sleep || true)
    [ -z "$command_pid" ] || kill $command_pid
  else
    kill "-$signal" -- "-$run" # as a terminal's ^C or a CI timeout reaches the whole group
  fi
  wait "$run" 2>/dev/null || true
  for ((i = 0; i < 100; i++)); do
    alive=0
    for p in $pids; do kill -0 "$p" 2>/dev/null && alive=1; done
    [ $alive -eq 0 ] && [ ! -e "$dir" ] && break
    sleep 0.1
  done
  for p in $pids; do
    kill -0 "$p" 2>/dev/null && { echo "FAIL: server $p still runs after SIG$signal"; exit 1; }
  done
  [ ! -e "$dir" ] || { echo "FAIL: $dir is left after SIG$signal"; exit 1; }
  echo "SIG$signal: both servers stopped, $dir removed"
done
