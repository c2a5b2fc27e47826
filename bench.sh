#!/usr/bin/env bash
# Benchmarks: builds a Release tree in build-bench/, generates the input files in bench/data/,
# runs the Google Benchmark programs, then measures the whole viewer in automation mode against
# wc -l, grep -F (with and without -i) and xxd on the same files, side by side: instructions per
# byte under callgrind (repeatable) and wall-clock medians. Prints one table.
set -euo pipefail
cd "$(dirname "$0")"
top=$PWD

. tools/packages.sh
install_missing bench.sh "${viewer_packages[@]}" libbenchmark-dev valgrind xxd time

cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DQV_BUILD_BENCH=ON -DQV_BUILD_QT=OFF \
  -DQV_BUILD_TESTS=OFF >/dev/null
cmake --build build-bench -j2 >/dev/null
viewer=$top/build-bench/quilvane
gen=$top/build-bench/bench/gendata

data=$top/bench/data
mkdir -p "$data"
[ -f "$data/text3m.txt" ] || "$gen" text "$data/text3m.txt" 3276799
[ -f "$data/lf3m.txt" ] || "$gen" lf "$data/lf3m.txt" 3145728
[ -f "$data/random1m.bin" ] || "$gen" random "$data/random1m.bin" 1048560
[ -f "$data/lines98m.txt" ] || "$gen" longlines "$data/lines98m.txt" 65333 1500
: >"$data/empty.txt"
: >"$data/empty.bin"
head -c 1024 "$data/text3m.txt" >"$data/small1k.txt"
[ -f "$data/sparse4g.txt" ] || truncate -s 4G "$data/sparse4g.txt"

# Google Benchmark programs (wall clock; no table of their own beyond their output).
if [ "${BENCH_MICRO:-1}" = 1 ]; then
  for program in "$top"/build-bench/bench/*_bench; do
    [ -x "$program" ] || continue
    (cd "$data" && "$program" --benchmark_min_time=0.2)
  done
fi

# Instructions a command executes, counted by callgrind.
instructions() {
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
    sed -n 's/.*Collected : \([0-9]*\).*/\1/p' | tail -n 1
}
# Median wall-clock milliseconds of five runs.
millis() {
  local times=() start end
  for _ in 1 2 3 4 5; do
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1 || true
    end=$(date +%s%N)
    times+=($(((end - start) / 1000000)))
  done
  printf '%s\n' "${times[@]}" | sort -n | sed -n 3p
}
run_viewer() {  # script file, file
  "$viewer" --headless --module "$data/quilvane" --script "$1" -- "$2"
}

scripts=$top/build-bench/scripts
mkdir -p "$scripts"
: >"$scripts/load.qvs"
printf 'command 106\nsettext 401 "ZQXJZQXJQ"\nclick 1\nanswer ok\n' >"$scripts/findfold.qvs"
printf 'command 106\nsettext 401 "ZQXJZQXJQ"\nclick 134\nclick 1\nanswer ok\n' \
  >"$scripts/findexact.qvs"
for _ in $(seq 2100); do echo "key PageDown"; done >"$scripts/hexpages.qvs"
printf 'vscroll thumbtrack 32666\n' >"$scripts/jump.qvs"
printf 'vscroll thumbtrack 32666\nkey PageDown\n' >"$scripts/jumppage.qvs"

rows=()
row() {  # work, viewer instructions, reference instructions, bytes, goal, viewer ms, ref ms
  local vib rib ratio
  vib=$(awk -v i="$2" -v b="$4" 'BEGIN { printf "%.3f", i / b }')
  rib=$(awk -v i="$3" -v b="$4" 'BEGIN { printf "%.3f", i / b }')
  ratio=$(awk -v v="$2" -v r="$3" 'BEGIN { printf "%.2f", (r > 0 ? v / r : 0) }')
  rows+=("| $1 | $vib | $rib | $ratio | $5 | $6 | $7 |")
}
# The viewer's cost of a script on a file, less the same script on an empty file.
viewer_cost() {  # script, file, empty file
  local full base
  full=$(instructions "$viewer" --headless --module "$data/quilvane" --script "$1" -- "$2")
  base=$(instructions "$viewer" --headless --module "$data/quilvane" --script "$1" -- "$3")
  echo $((full - base))
}
reference_cost() {  # file, empty file, command...
  local file=$1 empty=$2 full base
  shift 2
  full=$(instructions "$@" "$file")
  base=$(instructions "$@" "$empty")
  echo $((full - base))
}

for name in text3m lf3m; do
  f=$data/$name.txt
  bytes=$(stat -c %s "$f")
  v=$(viewer_cost "$scripts/load.qvs" "$f" "$data/empty.txt")
  r=$(reference_cost "$f" "$data/empty.txt" wc -l)
  row "load $name (vs wc -l)" "$v" "$r" "$bytes" "≤ 1.0" \
    "$(millis run_viewer "$scripts/load.qvs" "$f")" "$(millis wc -l "$f")"
done

f=$data/text3m.txt
bytes=$(stat -c %s "$f")
v=$(viewer_cost "$scripts/findfold.qvs" "$f" "$data/empty.txt")
r=$(reference_cost "$f" "$data/empty.txt" grep -c -F -i ZQXJZQXJQ)
row "find, ignoring case (vs grep -c -F -i)" "$v" "$r" "$bytes" "≤ 1.0" \
  "$(millis run_viewer "$scripts/findfold.qvs" "$f")" "$(millis grep -c -F -i ZQXJZQXJQ "$f")"
v=$(viewer_cost "$scripts/findexact.qvs" "$f" "$data/empty.txt")
r=$(reference_cost "$f" "$data/empty.txt" grep -c -F ZQXJZQXJQ)
row "find, exact case (vs grep -c -F)" "$v" "$r" "$bytes" "≤ 1.0" \
  "$(millis run_viewer "$scripts/findexact.qvs" "$f")" "$(millis grep -c -F ZQXJZQXJQ "$f")"

f=$data/random1m.bin
bytes=$(stat -c %s "$f")
v=$(viewer_cost "$scripts/hexpages.qvs" "$f" "$data/empty.bin")
r=$(reference_cost "$f" "$data/empty.bin" xxd)
row "hex Page Down to the end (vs xxd)" "$v" "$r" "$bytes" "≤ 0.15" \
  "$(millis run_viewer "$scripts/hexpages.qvs" "$f")" "$(millis xxd "$f")"

f=$data/lines98m.txt
load=$(instructions "$viewer" --headless --module "$data/quilvane" --script "$scripts/load.qvs" -- "$f")
jump=$(instructions "$viewer" --headless --module "$data/quilvane" --script "$scripts/jump.qvs" -- "$f")
page=$(instructions "$viewer" --headless --module "$data/quilvane" --script "$scripts/jumppage.qvs" -- "$f")
jumpratio=$(awk -v j=$((jump - load)) -v p=$((page - jump)) 'BEGIN { printf "%.2f", (p > 0 ? j / p : 0) }')

peak() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -n 1; }
small=$(peak "$viewer" --headless --module "$data/quilvane" --script "$scripts/load.qvs" -- "$data/small1k.txt")
huge=$(peak "$viewer" --headless --module "$data/quilvane" --script "$scripts/load.qvs" -- "$data/sparse4g.txt")

echo
echo "| Work | viewer instr/byte | reference instr/byte | ratio | goal | viewer ms | reference ms |"
echo "|---|---|---|---|---|---|---|"
printf '%s\n' "${rows[@]}"
echo
echo "Thumb jump to the middle of lines98m (98 MB): $((jump - load)) instructions, one Page Down" \
  "there: $((page - jump)); ratio $jumpratio (goal ≤ 10)."
echo "Peak memory: 4 GiB sparse file $huge KiB, 1 KB file $small KiB: $((huge - small)) KiB more" \
  "(goal ≤ 1024)."

# The terminal backend's output (bytes the terminal receives, in an 80 x 24 tmux pane).
echo
echo "| Terminal work | bytes | goal |"
echo "|---|---|---|"
bash "$top/bench/terminal_bytes.sh" "$viewer" "$data/text3m.txt"
