#!/usr/bin/env bash
# Compressed files: text1g.txt (1 GiB of 80-byte lines) compressed with gzip -6, xz -1 (one
# block, and in 1 MiB blocks), zstd -3 and pzstd, made once in DATA and kept.
#   - The count against the format's own tool into wc -l: wall-clock medians of three runs on
#     1 GiB, and instructions per byte under callgrind on the 16 MiB beginning compressed the
#     same way (the viewer less its count of an empty file; every process of the pipeline less
#     the same pipeline on an empty compressed file).
#   - A Page Down after a thumb jump to the middle, once counted, against the same on the
#     uncompressed 16 MiB (instructions); the jump's own decompression is the random 64 KiB
#     read of compressed_bench on the 1 GiB forms.
#   - Peak memory after the count of each 1 GiB form against text1g.txt's.
# Usage: bench/compressed.sh VIEWER DATA   (bench.sh runs it; VIEWER a Release build)
set -euo pipefail
viewer=$1
data=$2
bench=$(dirname "$viewer")/bench/compressed_bench
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

fail() {
  echo "bench/compressed.sh: $1; stopped, no figure of a failed run is reported." >&2
  exit 1
}

# name, command making it from the uncompressed file $1, tool that writes it back to stdout
forms=(
  "txt.gz|gzip -6 -c|gzip -dc"
  "txt.xz|xz -1 -T1 -c|xz -dc"
  "blocks.xz|xz -1 -T3 --block-size=1MiB -c|xz -dc"
  "txt.zst|zstd -3 -q -c|zstd -dc -q"
  "frames.zst|pzstd -p 2 -q -c|zstd -dc -q"
)
for size in 1g 16m; do
  for form in "${forms[@]}"; do
    IFS='|' read -r suffix make _ <<<"$form"
    out=$data/text$size.$suffix
    [ -f "$out" ] || $make "$data/text$size.txt" >"$out"
  done
done
: >"$tmp/empty"
gzip -c "$tmp/empty" >"$tmp/empty.txt.gz"
xz -c "$tmp/empty" >"$tmp/empty.txt.xz"
cp "$tmp/empty.txt.xz" "$tmp/empty.blocks.xz"
zstd -q -c "$tmp/empty" >"$tmp/empty.txt.zst"
cp "$tmp/empty.txt.zst" "$tmp/empty.frames.zst"

scripts=$tmp/scripts
mkdir -p "$scripts"
printf 'state lineCount\n' >"$scripts/count.qvs"
lines16=$(awk 'END { print NR }' "$data/text16m.txt")
lines1g=$(awk 'END { print NR }' "$data/text1g.txt")
# What wc -l says: the LF bytes, a last line without one not counted.
lf16=$(wc -l <"$data/text16m.txt")
lf1g=$(wc -l <"$data/text1g.txt")
middle=$((lines16 / 2))
printf 'state lineCount\nvscroll thumbtrack %s\nstate topLine\n' "$middle" >"$scripts/jump.qvs"
printf 'state lineCount\nvscroll thumbtrack %s\nkey PageDown\nstate topLine\n' "$middle" \
  >"$scripts/jumppage.qvs"

# The viewer on a script and a file, as a command the measuring tools can start.
run=("$viewer" --headless --module "$tmp/quilvane" --script)
expect() {  # what, line, output file
  grep -qxF -- "$2" "$3" || fail "$1: no line \"$2\" in its report"
}
# Instructions of a command (every process it starts) under callgrind.
instructions() {  # what, command...
  local what=$1
  shift
  valgrind --tool=callgrind --trace-children=yes --callgrind-out-file=/dev/null "$@" \
    >"$tmp/out" 2>"$tmp/log" || fail "$what exited $?"
  sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$tmp/log" | awk '{ s += $1 } END { print s }'
}
millis() {  # what, command...: the median of three runs
  local what=$1 times=() start end
  shift
  for _ in 1 2 3; do
    start=$(date +%s%N)
    "$@" >"$tmp/out" 2>/dev/null || fail "$what exited $?"
    end=$(date +%s%N)
    times+=($(((end - start) / 1000000)))
  done
  printf '%s\n' "${times[@]}" | sort -n | sed -n 2p
}
peak() {  # what, command...: peak resident KiB
  local what=$1
  shift
  /usr/bin/time -o "$tmp/time" -f %M "$@" >"$tmp/out" 2>/dev/null || fail "$what exited $?"
  tail -n 1 "$tmp/time"
}
pipeline=(sh -c '$0 "$1" | wc -l')  # tool, file: decompresses into wc -l

rows=()
plainpeak=$(peak "count text1g.txt" "${run[@]}" "$scripts/count.qvs" -- "$data/text1g.txt")
expect "count text1g.txt" "lineCount=$lines1g" "$tmp/out"
plain16=$data/text16m.txt
plaincount=$(instructions "count text16m.txt" "${run[@]}" "$scripts/count.qvs" -- "$plain16")
plainjump=$(instructions "jump in text16m.txt" "${run[@]}" "$scripts/jump.qvs" -- "$plain16")
plainpage=$(instructions "jump, Page Down in text16m.txt" "${run[@]}" "$scripts/jumppage.qvs" -- \
  "$data/text16m.txt")
plainpage=$((plainpage - plainjump))
memory=()
pages=()
for form in "${forms[@]}"; do
  IFS='|' read -r suffix _ tool <<<"$form"
  big=$data/text1g.$suffix
  small=$data/text16m.$suffix
  bytes=$(stat -c %s "$data/text16m.txt")
  # Instructions per byte on 16 MiB.
  v=$(instructions "count text16m.$suffix" "${run[@]}" "$scripts/count.qvs" -- "$small")
  expect "count text16m.$suffix" "lineCount=$lines16" "$tmp/out"
  v0=$(instructions "count empty.$suffix" "${run[@]}" "$scripts/count.qvs" -- "$tmp/empty.$suffix")
  r=$(instructions "$tool text16m.$suffix | wc -l" "${pipeline[@]}" "$tool" "$small")
  expect "$tool text16m.$suffix | wc -l" "$lf16" "$tmp/out"
  r0=$(instructions "$tool empty.$suffix | wc -l" "${pipeline[@]}" "$tool" "$tmp/empty.$suffix")
  vib=$(awk -v i=$((v - v0)) -v b="$bytes" 'BEGIN { printf "%.2f", i / b }')
  rib=$(awk -v i=$((r - r0)) -v b="$bytes" 'BEGIN { printf "%.2f", i / b }')
  # Milliseconds on 1 GiB.
  vms=$(millis "count text1g.$suffix" "${run[@]}" "$scripts/count.qvs" -- "$big")
  expect "count text1g.$suffix" "lineCount=$lines1g" "$tmp/out"
  rms=$(millis "$tool text1g.$suffix | wc -l" "${pipeline[@]}" "$tool" "$big")
  expect "$tool text1g.$suffix | wc -l" "$lf1g" "$tmp/out"
  ratio=$(awk -v v="$vms" -v r="$rms" 'BEGIN { printf "%.2f", v / r }')
  work="count text1g.$suffix (vs $tool \| wc -l)"
  rows+=("| $work | $vib | $rib | $vms | $rms | $ratio | ≤ 1.1 |")
  # A Page Down after the jump, against the same on the uncompressed file.
  j=$(instructions "jump in text16m.$suffix" "${run[@]}" "$scripts/jump.qvs" -- "$small")
  expect "jump in text16m.$suffix" "topLine=$middle" "$tmp/out"
  p=$(instructions "jump, Page Down in text16m.$suffix" "${run[@]}" "$scripts/jumppage.qvs" -- \
    "$small")
  times=$(awk -v p=$((p - j)) -v q="$plainpage" 'BEGIN { printf "%.2f", p / q }')
  page="Page Down $((p - j)) instructions ($times x the uncompressed file's)"
  pages+=("text16m.$suffix: jump $((j - v)), $page")
  kib=$(peak "count text1g.$suffix" "${run[@]}" "$scripts/count.qvs" -- "$big")
  memory+=("text1g.$suffix $kib KiB ($((kib - plainpeak)) over)")
done

echo
head="| Compressed work | viewer instr/byte | reference instr/byte | viewer ms | reference ms"
echo "$head | ratio (ms) | goal |"
echo "|---|---|---|---|---|---|---|"
printf '%s\n' "${rows[@]}"
echo
echo "Once counted, a thumb jump to the middle of text16m and a Page Down there (the uncompressed"
echo "file's jump: $((plainjump - plaincount)) instructions, its Page Down $plainpage):"
printf -- '- %s\n' "${pages[@]}"
echo
echo "The jump's decompression on 1 GiB (a 64 KiB read at a random place once counted):"
(cd "$data" && "$bench" --benchmark_filter='RandomRead/text1g' --benchmark_min_time=0.5 \
  --benchmark_format=csv 2>/dev/null) |
  awk -F, 'NR > 1 { gsub(/"/, "", $1); printf "- %s: %.2f ms\n", $1, $3 / 1000 }'
echo
echo "Peak memory after the count: text1g.txt $plainpeak KiB; ${memory[*]}" |
  sed 's/) text1g/); text1g/g'
