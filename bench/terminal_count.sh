#!/usr/bin/env bash
# Bytes a line count adds to the terminal's output: everything the viewer writes to an 80 x 24
# tmux pane from start-up until its output has rested for half a second, for a text file that
# needs counting against a small one that does not (recorded with script(1)). Prints one row.
# Usage: terminal_count.sh VIEWER BIG SMALL
set -euo pipefail
viewer=$1 big=$2 small=$3
socket=qvcount-bench-$$
work=$(mktemp -d)
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
printf 'set -g default-terminal tmux-256color\nset -g status off\nset -g escape-time 0\n' \
  >"$work/tmux.conf"
t() { env -u TMUX LANG=C.UTF-8 tmux -u -L "$socket" -f "$work/tmux.conf" "$@"; }

written() {  # file: the bytes written until the output rests
  local out=$work/out.$RANDOM size last=-1 still=0
  t new-session -d -s c -x 80 -y 24 \
    "script -q -f -c 'env LANG=C.UTF-8 $viewer --terminal $1' $out"
  for _ in $(seq 400); do
    size=$(stat -c %s "$out" 2>/dev/null || echo 0)
    if [ "$size" = "$last" ] && [ "$size" -gt 0 ]; then still=$((still + 1)); else still=0; fi
    [ "$still" -ge 10 ] && break
    last=$size
    sleep 0.05
  done
  # q ends the viewer, and script(1) with it: a killed session leaves both running.
  t send-keys -t c q
  for _ in $(seq 100); do
    t has-session -t c 2>/dev/null || break
    sleep 0.02
  done
  t kill-session -t c 2>/dev/null || true
  echo "$size"
}
b=$(written "$big")
s=$(written "$small")
echo "| terminal: bytes a count adds beyond the first page (${big##*/} vs ${small##*/}) |" \
  "$((b - s)) | ≤ 600 |"
