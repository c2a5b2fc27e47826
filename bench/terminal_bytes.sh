#!/usr/bin/env bash
# Bytes the terminal backend writes for one Page Down and for one line down, in an 80 x 24
# tmux pane (what the pane receives, through pipe-pane). Prints two table rows.
# Usage: terminal_bytes.sh VIEWER FILE
set -euo pipefail
viewer=$1 file=$2
socket=qvterm-bench-$$
work=$(mktemp -d)
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
printf 'set -g default-terminal tmux-256color\nset -g status off\nset -g escape-time 0\n' \
  >"$work/tmux.conf"
t() { env -u TMUX LANG=C.UTF-8 tmux -u -L "$socket" -f "$work/tmux.conf" "$@"; }
t new-session -d -s b -x 80 -y 24 "env LANG=C.UTF-8 $viewer --terminal $file"

# Polls (at most five seconds) until the pane and the bytes piped stop changing.
settle() {
  local before='' now size=-1 last=-2 i
  for i in $(seq 250); do
    now=$(t capture-pane -p -t b)
    size=$(stat -c %s "$work/out" 2>/dev/null || echo 0)
    [ "$now" = "$before" ] && [ "$size" = "$last" ] && [ -n "$now" ] && return 0
    before=$now last=$size
    sleep 0.02
  done
}
bytes_for() {  # key
  : >"$work/out"
  t pipe-pane -o -t b "cat >>$work/out"
  local first
  first=$(t capture-pane -p -t b | sed -n 2p)
  t send-keys -t b "$1"
  for _ in $(seq 250); do
    [ "$(t capture-pane -p -t b | sed -n 2p)" != "$first" ] && break
    sleep 0.02
  done
  settle
  t pipe-pane -t b
  stat -c %s "$work/out"
}
for _ in $(seq 250); do
  t capture-pane -p -t b | head -1 | grep -q 'File  Options' && break
  sleep 0.02
done
settle
cells=$((79 * 22))
page=$(bytes_for PageDown)
line=$(bytes_for Down)
echo "| terminal Page Down: bytes written | $page | ≤ $((cells * 12 / 10)) (1.2 × $cells client cells) |"
echo "| terminal one line down: bytes written | $line | ≤ 160 + the scroll (2 rows of 80 cells) |"
