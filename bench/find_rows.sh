#!/usr/bin/env bash
# The search rows: a regular expression that misses, a text that misses and hex bytes with a
# wildcard, each the search's own cost on a file already counted (the run with the search less
# the same run that only counts), against rg and grep on the same file; a filter whose lines
# match one in ten, against grep -c; and Page Down with Highlight Matches on against off. Instructions
# (callgrind) with one thread (taskset to one processor: the search then starts one worker) on
# the 16 MiB beginnings, wall-clock medians of five runs with every core on the 1 GiB files, the viewer's
# runs interleaved with the reference's. Prints table rows.
# Usage: find_rows.sh VIEWER DATA   (DATA holds text16m.txt, text1g.txt, binary16m.bin,
#                                    binary1g.bin and empty.txt, as bench.sh makes them)
set -euo pipefail
viewer=$1 data=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

fail() {
  echo "find_rows.sh: a measured run failed: $1" >&2
  [ -f "$tmp/out" ] && tail -n 4 "$tmp/out" | sed 's/^/  /' >&2
  exit 1
}
# Runs a command, checking its exit code and that its output holds a line.
checked() {  # expected code, expected line (or empty), command...
  local code=$1 line=$2 rc=0
  shift 2
  "$@" >"$tmp/out" 2>/dev/null || rc=$?
  [ "$rc" = "$code" ] || fail "$*: exit code $rc, expected $code"
  [ -z "$line" ] || grep -qxF -- "$line" "$tmp/out" || fail "$*: no line \"$line\""
}
instructions() {  # expected code, expected line, command...
  local code=$1 line=$2 rc=0
  shift 2
  taskset -c "$one_cpu" valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" >"$tmp/out" \
    2>"$tmp/log" || rc=$?
  [ "$rc" = "$code" ] || fail "$* under callgrind: exit code $rc, expected $code"
  [ -z "$line" ] || grep -qxF -- "$line" "$tmp/out" || fail "$* under callgrind: no line \"$line\""
  sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$tmp/log" | tail -n 1
}
now() { date +%s%N; }
# One processor of those this process may use (taskset -c 0 fails where 0 is not one).
one_cpu=$(taskset -pc $$ | sed 's/.*: //; s/[-,].*//')
median() { printf '%s\n' "$@" | sort -n | sed -n 3p; }
viewer_run() {  # script, file
  "$viewer" --headless --module "$data/quilvane" --script "$1" -- "$2"
}

notfound='messagebox caption="Quilvane" icon=exclamation buttons=ok text="Text not Found"'
printf 'state lineCount\n' >"$tmp/count.qvs"
find_script() {  # name, text, kind button
  printf 'state lineCount\ncommand 106\nsettext 401 "%s"\nclick %s\nclick 134\nclick 1\nanswer ok\n' \
    "$2" "$3" >"$tmp/$1.qvs"
}

# A row: work, viewer's search instructions, reference instructions, bytes, goals (the
# instructions' ratio or -, the wall time's), then the viewer's and the reference's wall-clock
# milliseconds. Says whether the row meets its goals.
row() {
  awk -v w="$1" -v v="$2" -v r="$3" -v b="$4" -v g="$5" -v vm="$6" -v rm="$7" 'BEGIN {
    split(g, goal, " ")
    ir = r > 0 ? v / r : 0
    wr = rm > 0 ? vm / rm : 0
    ok = (goal[1] == "-" || sprintf("%.2f", ir) + 0 <= goal[1] + 0) && sprintf("%.2f", wr) + 0 <= goal[2] + 0
    printf "| %s | %.3f | %.3f | %.2f | %.0f | %.0f | %.2f | %s, ≤ %s | %s |\n", w, v / b, r / b,
      ir, vm, rm, wr, (goal[1] == "-" ? "-" : "≤ " goal[1]), goal[2], (ok ? "yes" : "no") }'
}

# The search's cost: the script less the count alone; the reference less its run on nothing.
search_row() {  # work, script, small file, big file, goals, reference command...
  local work=$1 script=$2 small=$3 big=$4 goals=$5 full base rfull rbase vms=() rms=() i s e c
  shift 5
  full=$(instructions 0 "$notfound" "$viewer" --headless --module "$data/quilvane" \
    --script "$script" -- "$small")
  base=$(instructions 0 "" "$viewer" --headless --module "$data/quilvane" \
    --script "$tmp/count.qvs" -- "$small")
  rfull=$(instructions 1 "" "$@" "$small")
  rbase=$(instructions 1 "" "$@" "$data/empty.txt")
  for i in 1 2 3 4 5; do
    s=$(now)
    checked 0 "$notfound" viewer_run "$script" "$big"
    e=$(now)
    checked 0 "" viewer_run "$tmp/count.qvs" "$big"
    c=$(now)
    vms+=($((((e - s) - (c - e)) / 1000000)))
    s=$(now)
    checked 1 "" "$@" "$big"
    e=$(now)
    rms+=($(((e - s) / 1000000)))
  done
  row "$work" $((full - base)) $((rfull - rbase)) "$(stat -c %s "$small")" "$goals" \
    "$(median "${vms[@]}")" "$(median "${rms[@]}")"
}

echo "| Search | viewer instr/byte | reference instr/byte | instr ratio | viewer ms | reference ms | wall ratio | goals (instr, wall) | met |"
echo "|---|---|---|---|---|---|---|---|---|"
find_script regex1 '[0-9]{5,}ms' 138
search_row 'expression `[0-9]{5,}ms` misses (vs rg -c)' "$tmp/regex1.qvs" "$data/text16m.txt" \
  "$data/text1g.txt" "1.0 0.5" rg -c '[0-9]{5,}ms'
find_script regex2 'ERROR.*timeout' 138
search_row 'expression `ERROR.*timeout` misses (vs rg -c)' "$tmp/regex2.qvs" "$data/text16m.txt" \
  "$data/text1g.txt" "1.0 0.5" rg -c 'ERROR.*timeout'
find_script text ZQXJZQXJQ 137
search_row 'text misses (vs grep -c -F)' "$tmp/text.qvs" "$data/text16m.txt" "$data/text1g.txt" \
  "1.0 0.5" grep -c -F ZQXJZQXJQ
# Random bytes: a match or two may lie in them; the viewer's answer is then a hit, so the
# pattern is one the generator's bytes never hold ('@' is left out of them).
find_script hex '40 5a ?? 00' 139
search_row 'hex bytes `40 5a ?? 00` miss (vs rg -c -a)' "$tmp/hex.qvs" "$data/binary16m.bin" \
  "$data/binary1g.bin" "- 1.0" rg -c -a '(?s-u)\x40Z.\x00'

# The filter: every line holding "the qu" (one in ten of text1g's) listed in the filtered
# view, against grep -c counting them (LC_ALL=C: bytes, as the viewer compares them). Its cost
# is the run with the filter less the run that only counts, as a search's; its memory the peak
# above a run that searched the same file without a filter (a Find that misses: the workers
# read all of it), both with one processor, so that the peaks do not hang on how the threads
# met (medians of three).
filter_text="the qu"
printf 'state lineCount\ncommand 158\nsettext 401 "%s"\nclick 137\nclick 134\nclick 1\nstate filterLines filterState\n' \
  "$filter_text" >"$tmp/filter.qvs"
lines16=$(LC_ALL=C grep -c -- "$filter_text" "$data/text16m.txt")
lines1g=$(LC_ALL=C grep -c -- "$filter_text" "$data/text1g.txt")
full=$(instructions 0 "filterLines=$lines16" "$viewer" --headless --module "$data/quilvane" \
  --script "$tmp/filter.qvs" -- "$data/text16m.txt")
base=$(instructions 0 "" "$viewer" --headless --module "$data/quilvane" \
  --script "$tmp/count.qvs" -- "$data/text16m.txt")
rfull=$(LC_ALL=C instructions 0 "$lines16" grep -c -- "$filter_text" "$data/text16m.txt")
rbase=$(LC_ALL=C instructions 1 "0" grep -c -- "$filter_text" "$data/empty.txt")
vms=() rms=()
for i in 1 2 3 4 5; do
  s=$(now)
  checked 0 "filterLines=$lines1g" viewer_run "$tmp/filter.qvs" "$data/text1g.txt"
  e=$(now)
  checked 0 "" viewer_run "$tmp/count.qvs" "$data/text1g.txt"
  c=$(now)
  vms+=($((((e - s) - (c - e)) / 1000000)))
  s=$(now)
  LC_ALL=C checked 0 "$lines1g" grep -c -- "$filter_text" "$data/text1g.txt"
  e=$(now)
  rms+=($(((e - s) / 1000000)))
done
row 'filter, 1 line in 10 matches (vs grep -c)' $((full - base)) $((rfull - rbase)) \
  "$(stat -c %s "$data/text16m.txt")" "1.0 0.5" "$(median "${vms[@]}")" "$(median "${rms[@]}")"
peaks() {  # expected line, script
  local i rc p=()
  for i in 1 2 3; do
    rc=0
    taskset -c "$one_cpu" /usr/bin/time -o "$tmp/time" -f %M "$viewer" --headless --module "$data/quilvane" \
      --script "$2" -- "$data/text1g.txt" >"$tmp/out" 2>/dev/null || rc=$?
    [ "$rc" = 0 ] && grep -qxF -- "$1" "$tmp/out" || fail "peak of $2: exit code $rc or no \"$1\""
    p+=($(tail -n 1 "$tmp/time"))
  done
  printf '%s\n' "${p[@]}" | sort -n | sed -n 2p
}
kept=$(peaks "filterLines=$lines1g" "$tmp/filter.qvs")
searched=$(peaks "$notfound" "$tmp/text.qvs")
awk -v k="$kept" -v d="$searched" -v n="$lines1g" 'BEGIN {
  a = (k - d) * 1024 / n
  printf "\nThe filter'"'"'s memory: peak %d KiB listing the %d lines, %d KiB for a Find that misses;\n", k, n, d
  printf "%.2f bytes a matching line above that search (goal ≤ 4: %s).\n", a, (a <= 4 ? "met" : "not met") }'

# Page Down with every match on the page marked, against only the found one.
{
  printf 'command 106\nsettext 401 "the"\nclick 137\nclick 1\n'
  for _ in $(seq 300); do echo "key PageDown"; done
  echo "state topLine"
} >"$tmp/pages_on.qvs"
{
  echo "command 156"
  cat "$tmp/pages_on.qvs"
} >"$tmp/pages_off.qvs"
f=$data/text16m.txt
on=$(instructions 0 "" "$viewer" --headless --module "$data/quilvane" --script "$tmp/pages_on.qvs" -- "$f")
off=$(instructions 0 "" "$viewer" --headless --module "$data/quilvane" --script "$tmp/pages_off.qvs" -- "$f")
awk -v on="$on" -v off="$off" 'BEGIN {
  printf "\n300 Page Downs with Highlight Matches on: %d instructions, off: %d; ratio %.2f (goal ≤ 1.3: %s).\n",
    on, off, on / off, (on / off <= 1.3 ? "met" : "not met") }'
