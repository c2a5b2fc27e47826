#!/usr/bin/env bash
# The terminal front end against less, in a pseudo-terminal of 80 x 24 (bench/pty_page.py plays
# what each writes through a terminal emulator): the time to the first page of a large text
# file and the bytes written in the first 500 ms; End typed at once (before the count), the time
# to the last page against the first page's; and a first Find for a line's number near the end,
# typed at once, against the same Find in the automation mode. Wall-clock medians of five runs,
# each next to its reference run. Prints table rows.
# Usage: terminal_less.sh VIEWER FILE
set -euo pipefail
viewer=$1 file=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A copy of its own: the profile beside the program is the copy's, made fresh.
cp "$viewer" "$work/quilvane"
viewer=$work/quilvane
pty() { "$here/pty_page.py" "$@"; }
field() { sed -n "s/^$1=//p"; }  # name: its value in a pty_page.py report
median() { printf '%s\n' "$@" | sort -n | sed -n 3p; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }

lines=$(awk 'END { print NR }' "$file")
# The first page's row 20, the last line, and the line the Find looks for (100 before the end)
# as the screen shows them: their first 40 characters.
row() { sed -n "$(($1 + 1)){p;q}" "$file" | cut -c1-40; }
firstpage=$(row 19)
lastline=$(row $((lines - 1)))
needle="$((lines - 100)): "
found=$(grep -m 1 -F -- "$needle" "$file" | cut -c1-40)

vfirst=() lfirst=() vbytes=() lbytes=() vend=() vfind=() afind=()
printf 'hold 3\ncommand 106\nsettext 401 "%s"\nclick 1\nstate foundLine\n' "$needle" \
  >"$work/find.qvs"
for _ in 1 2 3 4 5; do
  pty "$firstpage" -- "$viewer" --terminal "$file" >"$work/v"
  pty "$firstpage" -- less "$file" >"$work/l"
  vfirst+=("$(field first <"$work/v")") vbytes+=("$(field bytes500 <"$work/v")")
  lfirst+=("$(field first <"$work/l")") lbytes+=("$(field bytes500 <"$work/l")")
  pty --keys '\x1bOF' --then "$lastline" "" -- "$viewer" --terminal "$file" >"$work/e"
  vend+=("$(field thenFromStart <"$work/e")")
  pty --keys '\x1b[19~'"$needle"'\r' --then "$found" "" -- "$viewer" --terminal "$file" >"$work/f"
  vfind+=("$(field thenFromStart <"$work/f")")
  start=$(date +%s%N)
  "$viewer" --headless --module "$work/auto" --script "$work/find.qvs" -- "$file" >"$work/a"
  end=$(date +%s%N)
  grep -qx "foundLine=$((lines - 100))" "$work/a" || {
    echo "terminal_less.sh: the automation mode's Find did not find line $((lines - 100))" >&2
    exit 1
  }
  afind+=($(((end - start) / 1000000)))
done
vf=$(median "${vfirst[@]}") lf=$(median "${lfirst[@]}")
vb=$(median "${vbytes[@]}") lb=$(median "${lbytes[@]}")
ve=$(median "${vend[@]}") vn=$(median "${vfind[@]}") an=$(median "${afind[@]}")
name=${file##*/}
echo "| terminal: first page of $name, ms (vs less) | $vf | $lf | $(ratio "$vf" "$lf") | - |"
echo "| terminal: bytes written in the first 500 ms (vs less) | $vb | $lb | $(ratio "$vb" "$lb") | - |"
echo "| terminal: End before the count, ms to the last page (vs the first page) | $ve | $vf |" \
  "$(ratio "$ve" "$vf") | ≤ 2 |"
echo "| terminal: first Find near the end of $name from open, ms (vs the automation mode) |" \
  "$vn | $an | $(ratio "$vn" "$an") | ≤ 1.2 |"
