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
# Whole files: 1 GiB of 80-byte lines (13.4 million), of LF bytes and of random bytes without
# '@', each made once and kept; 16 MiB and 1 MiB beginnings of them for callgrind, whose cost
# per byte is the same on a smaller file where the work is linear.
[ -f "$data/text1g.txt" ] || "$gen" text80 "$data/text1g.txt" 1073741824
[ -f "$data/lf1g.txt" ] || "$gen" lf "$data/lf1g.txt" 1073741824
[ -f "$data/binary1g.bin" ] || "$gen" binary "$data/binary1g.bin" 1073741824
for name in text1g.txt lf1g.txt binary1g.bin; do
  [ -f "$data/${name/1g/16m}" ] || head -c 16777216 "$data/$name" >"$data/${name/1g/16m}"
  [ -f "$data/${name/1g/1m}" ] || head -c 1048576 "$data/$name" >"$data/${name/1g/1m}"
done
[ -f "$data/sparse8g.txt" ] || truncate -s 8G "$data/sparse8g.txt"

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
printf 'state lineCount\n' >"$scripts/count.qvs"
printf 'key End\n' >"$scripts/end.qvs"
printf 'key End\nkey PageUp\n' >"$scripts/endup.qvs"
printf 'key End\nkey PageUp\nkey PageDown\n' >"$scripts/endupdown.qvs"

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

# Whole files. Every measured script is first run once as it is and its report checked: exit
# 0, and the lines the run should show (the screen, the "Text not Found" box).
checked() {  # script, file, pattern...
  local script=$1 file=$2 report
  shift 2
  if ! report=$("$viewer" --headless --module "$data/quilvane" --script "$script" -- "$file"); then
    echo "bench.sh: $script on $file failed" >&2
    exit 1
  fi
  for pattern in "exit 0" "$@"; do
    if ! grep -qF -- "$pattern" <<<"$report"; then
      echo "bench.sh: $script on $file: no \"$pattern\" in its report" >&2
      exit 1
    fi
  done
}
# The script with a screen line after it, so the check sees what it painted.
with_screen() {  # script
  local out=${1%.qvs}.check.qvs
  { cat "$1"; echo "screen"; } >"$out"
  echo "$out"
}
first_row() {  # file: the text of its first line as the screen shows it
  head -n 1 "$1" | cut -c 1-60
}
whole=()
wrow() {  # work, viewer instructions, reference instructions, bytes, goal, viewer ms, ref ms
  local vib rib ratio
  vib=$(awk -v i="$2" -v b="$4" 'BEGIN { printf "%.3f", i / b }')
  rib=$(awk -v i="$3" -v b="$4" 'BEGIN { printf "%.3f", i / b }')
  ratio=$(awk -v v="$2" -v r="$3" 'BEGIN { printf "%.2f", (r > 0 ? v / r : 0) }')
  whole+=("| $1 | $vib | $rib | $ratio | $5 | $6 | $7 |")
}

# First paint: the whole program on a 1 GiB file against the same on its first MiB.
firstpaint=()
for name in text1g.txt binary1g.bin; do
  big=$data/$name
  small=$data/${name/1g/1m}
  [ "${name##*.}" = txt ] && want=" $(first_row "$big")" || want="000000  "
  checked "$(with_screen "$scripts/load.qvs")" "$big" "00|$want"
  b=$(instructions "$viewer" --headless --module "$data/quilvane" --script "$scripts/load.qvs" -- "$big")
  m=$(instructions "$viewer" --headless --module "$data/quilvane" --script "$scripts/load.qvs" -- "$small")
  firstpaint+=("$name: $b instructions, its first MiB $m; ratio $(awk -v b="$b" -v m="$m" \
    'BEGIN { printf "%.2f", b / m }') (goal ≤ 2)")
done

# Counting every line: instructions per byte on 16 MiB, wall time on 1 GiB.
for name in text lf; do
  f16=$data/${name}16m.txt
  f1g=$data/${name}1g.txt
  checked "$scripts/count.qvs" "$f1g" "lineCount=$(wc -l <"$f1g")"
  v=$(viewer_cost "$scripts/load.qvs" "$f16" "$data/empty.txt")
  r=$(reference_cost "$f16" "$data/empty.txt" wc -l)
  wrow "count ${name}1g (vs wc -l)" "$v" "$r" "$(stat -c %s "$f16")" "≤ 1.0" \
    "$(millis run_viewer "$scripts/load.qvs" "$f1g")" "$(millis wc -l "$f1g")"
done

# End once counted, against one Page Down just before the end.
f=$data/text1g.txt
checked "$(with_screen "$scripts/end.qvs")" "$f" "| $(tail -n 1 "$f" | cut -c 1-60)"
base=$(instructions "$viewer" --headless --module "$data/quilvane" --script "$scripts/load.qvs" -- "$f")
endcost=$(($(instructions "$viewer" --headless --module "$data/quilvane" --script \
  "$scripts/end.qvs" -- "$f") - base))
up=$(instructions "$viewer" --headless --module "$data/quilvane" --script "$scripts/endup.qvs" -- "$f")
down=$(instructions "$viewer" --headless --module "$data/quilvane" --script "$scripts/endupdown.qvs" \
  -- "$f")
endratio=$(awk -v e="$endcost" -v p=$((down - up)) 'BEGIN { printf "%.2f", (p > 0 ? e / p : 0) }')

# Misses through the whole file: the find's instructions beyond the load's, per byte of 16 MiB
# (the reference: grep on the same file less grep on an empty one); wall time on 1 GiB (the
# viewer's with its load).
for name in text16m.txt binary16m.bin; do
  f=$data/$name
  big=$data/${name/16m/1g}
  empty=$data/empty.${name##*.}
  bytes=$(stat -c %s "$f")
  load=$(instructions "$viewer" --headless --module "$data/quilvane" --script "$scripts/load.qvs" -- "$f")
  base=$(instructions "$viewer" --headless --module "$data/quilvane" --script "$scripts/load.qvs" -- "$empty")
  for needle in "@" "zqxj" "lazy hex jumps x" "brown dogs jump over hex"; do
    for mode in exact fold; do
      flags=(-c -F)  # grep compares bytes, as the viewer does
      click=""
      [ $mode = fold ] && flags+=(-i) || click="click 134"
      [ "$(LC_ALL=C grep "${flags[@]}" -- "$needle" "$big" || true)" = 0 ] || {
        echo "bench.sh: \"$needle\" is not a miss in $big" >&2
        exit 1
      }
      script=$scripts/miss-$mode-${#needle}.qvs
      printf 'command 106\nsettext 401 "%s"\n%s\nclick 1\nanswer ok\n' "$needle" "$click" >"$script"
      checked "$script" "$f" 'text="Text not Found"'
      emptyfind=$(instructions "$viewer" --headless --module "$data/quilvane" --script "$script" -- "$empty")
      v=$(($(instructions "$viewer" --headless --module "$data/quilvane" --script "$script" -- "$f") - \
        load - (emptyfind - base)))
      r=$(LC_ALL=C reference_cost "$f" "$empty" grep "${flags[@]}" -- "$needle")
      wrow "miss ${name%%16m*}, ${#needle} bytes, $mode (vs grep ${flags[*]})" "$v" "$r" "$bytes" \
        "≤ 1.0" "$(millis run_viewer "$script" "$big")" \
        "$(LC_ALL=C millis grep "${flags[@]}" -- "$needle" "$big")"
    done
  done
done

peak() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -n 1; }
small=$(peak "$viewer" --headless --module "$data/quilvane" --script "$scripts/load.qvs" -- "$data/small1k.txt")
huge=$(peak "$viewer" --headless --module "$data/quilvane" --script "$scripts/load.qvs" -- "$data/sparse4g.txt")
sparse8=$(peak "$viewer" --headless --module "$data/quilvane" --script "$scripts/load.qvs" -- "$data/sparse8g.txt")
lines13=$(peak "$viewer" --headless --module "$data/quilvane" --script "$scripts/load.qvs" -- "$data/text1g.txt")

echo
echo "| Work | viewer instr/byte | reference instr/byte | ratio | goal | viewer ms | reference ms |"
echo "|---|---|---|---|---|---|---|"
printf '%s\n' "${rows[@]}"
echo
echo "Thumb jump to the middle of lines98m (98 MB): $((jump - load)) instructions, one Page Down" \
  "there: $((page - jump)); ratio $jumpratio (goal ≤ 10)."
echo "Peak memory: 4 GiB sparse file $huge KiB, 1 KB file $small KiB: $((huge - small)) KiB more" \
  "(goal ≤ 1024)."
echo
echo "Whole files (instructions per byte on the 16 MiB beginnings, milliseconds on 1 GiB):"
echo
echo "| Work | viewer instr/byte | reference instr/byte | ratio | goal | viewer ms | reference ms |"
echo "|---|---|---|---|---|---|---|"
printf '%s\n' "${whole[@]}"
echo
echo "First paint: ${firstpaint[0]}; ${firstpaint[1]}."
echo "End on text1g (13.4 million lines) once counted: $endcost instructions, one Page Down" \
  "before the end: $((down - up)); ratio $endratio (goal ≤ 10)."
echo "Peak memory: 8 GiB sparse file $sparse8 KiB ($((sparse8 - small)) KiB over the 1 KB file)," \
  "text1g $lines13 KiB ($((lines13 - small)) KiB over); goal ≤ 1024 over."
