#!/usr/bin/env bash
# Benchmarks: builds a Release tree in build-bench/, generates the input files in bench/data/,
# runs the Google Benchmark programs, then measures the whole viewer in automation mode against
# wc -l, grep -F (with and without -i), rg and xxd on the same files, side by side: instructions per
# byte under callgrind (repeatable) and wall-clock medians. Prints one table.
set -euo pipefail
cd "$(dirname "$0")"
top=$PWD

. tools/packages.sh
install_missing bench.sh "${viewer_packages[@]}" libbenchmark-dev valgrind xxd time gzip xz-utils \
  zstd xvfb ripgrep strace less python3-pyte

cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DQV_BUILD_BENCH=ON -DQV_BUILD_QT=OFF \
  -DQV_BUILD_TESTS=OFF >/dev/null
cmake --build build-bench -j3 >/dev/null
viewer=$top/build-bench/quilvane
gen=$top/build-bench/bench/gendata

data=$top/bench/data
mkdir -p "$data"
[ -f "$data/text3m.txt" ] || "$gen" text "$data/text3m.txt" 3276799
[ -f "$data/lf3m.txt" ] || "$gen" lf "$data/lf3m.txt" 3145728
[ -f "$data/random1m.bin" ] || "$gen" random "$data/random1m.bin" 1048560
[ -f "$data/utf8text1m.txt" ] || "$gen" utf8 "$data/utf8text1m.txt" 1048576
[ -f "$data/mixed1m.txt" ] || "$gen" mixed "$data/mixed1m.txt" 1048576
# text3m's bytes as UTF-16LE (iconv's, without a byte order mark).
[ -f "$data/utf16le6m.txt" ] || iconv -f UTF-8 -t UTF-16LE "$data/text3m.txt" >"$data/utf16le6m.txt"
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

# Every measured run must have done its work: a run that stops early (a message box left open, a
# script error) costs less and would pass for a fast one. Each run's exit code is checked, and
# its report (standard output) must hold every line it is expected to hold (for the viewer: the
# first screen row of what it should show, and that it painted); otherwise the benchmark stops.
shopt -s inherit_errexit
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() {  # why, output file
  {
    echo "bench.sh: a measured run failed: $1"
    if [ -n "${2:-}" ]; then
      echo "its output ends:"
      tail -n 4 "$2" | sed 's/^/  /'
    fi
    echo "bench.sh: stopped; no figure of a failed run is reported."
  } >&2
  exit 1
}
check() {  # what, expected exit code, expected lines (one a line), exit code, output file
  local line
  [ "$4" = "$2" ] || fail "$1: exit code $4, expected $2" "$5"
  while IFS= read -r line; do
    [ -z "$line" ] || grep -qxF -- "$line" "$5" || fail "$1: no line \"$line\"" "$5"
  done <<<"$3"
}
# Instructions a command executes, counted by callgrind.
instructions() {  # what, expected exit code, expected lines, command...
  local what=$1 code=$2 lines=$3 rc=0
  shift 3
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" >"$tmp/out" 2>"$tmp/log" || rc=$?
  check "$what (callgrind)" "$code" "$lines" "$rc" "$tmp/out"
  sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$tmp/log" | tail -n 1
}
# Wall-clock milliseconds of the viewer's run and the reference's, five of each taken in turns
# (A B A B ...), so that a change in the machine's load or the cache between them falls on
# both alike: the medians go to vms and rms. The commands are the arrays cmd_a and cmd_b.
interleaved() {  # what A, code A, lines A, what B, code B, lines B
  local a=() b=() start end rc
  for _ in 1 2 3 4 5; do
    rc=0
    start=$(date +%s%N)
    "${cmd_a[@]}" >"$tmp/out" 2>/dev/null || rc=$?
    end=$(date +%s%N)
    check "$1 (timed)" "$2" "$3" "$rc" "$tmp/out"
    a+=($(((end - start) / 1000000)))
    rc=0
    start=$(date +%s%N)
    "${cmd_b[@]}" >"$tmp/out" 2>/dev/null || rc=$?
    end=$(date +%s%N)
    check "$4 (timed)" "$5" "$6" "$rc" "$tmp/out"
    b+=($(((end - start) / 1000000)))
  done
  vms=$(printf '%s\n' "${a[@]}" | sort -n | sed -n 3p)
  rms=$(printf '%s\n' "${b[@]}" | sort -n | sed -n 3p)
}
# Peak resident kilobytes of one run.
peak() {  # what, expected lines, command...
  local what=$1 lines=$2 rc=0
  shift 2
  /usr/bin/time -o "$tmp/time" -f %M "$@" >"$tmp/out" 2>/dev/null || rc=$?
  check "$what (peak memory)" 0 "$lines" "$rc" "$tmp/out"
  tail -n 1 "$tmp/time"
}
run_viewer() {  # script file, file
  "$viewer" --headless --module "$data/quilvane" --script "$1" -- "$2"
}

# What the viewer's report holds when it has done its work: the document counted whole, the
# paint recorded and the first screen row (76 cells: the margin, then the row's text).
painted() {  # line count, first row's text (75 characters at most)
  printf 'lineCount=%s\nfirstPaintDone=1\n00| %-75.75s|\nexit 0\n' "$1" "$2"
}
lines_in() {  # text file: its lines, an unended last one included
  awk 'END { print NR }' "$1"
}
shows() {  # file, first row's text: what painted reports with the file's lines or rows
  local n
  if [[ $1 == *.txt ]]; then n=$(lines_in "$1"); else n=$((($(stat -c %s "$1") + 15) / 16)); fi
  painted "$n" "$2"
}
line_of() {  # file, line number from 0
  sed -n "$(($2 + 1)){p;q}" "$1"
}
hex_row() {  # file, offset of a whole row: the hex view's row text, as the screen report shows it
  # The offset column: 6 digits up to 16 MiB, else as many as the file's last offset needs.
  local size digits=6
  size=$(stat -c %s "$1")
  [ "$size" -le 16777216 ] || digits=$(printf '%x' $((size - 1)) | wc -c)
  od -An -tu1 -v -j "$2" -N 16 "$1" | tr -s ' \n' '\n\n' | grep . |
    awk -v offset="$2" -v digits="$digits" '{ hex = hex sprintf("%02x ", $1)
                          c = ($1 >= 32 && $1 <= 126) ? sprintf("%c", $1) : "."
                          chars = chars (c == "\\" ? "\\\\" : c) }
                        END { printf "%0*x  %s |%s|", digits, offset, hex, chars }'
}

scripts=$top/build-bench/scripts
mkdir -p "$scripts"
report='state lineCount firstPaintDone\nscreen 0 0\n'
printf "$report" >"$scripts/load.qvs"
printf "command 106\nsettext 401 \"ZQXJZQXJQ\"\nclick 1\nanswer ok\n$report" >"$scripts/findfold.qvs"
printf "command 106\nsettext 401 \"ZQXJZQXJQ\"\nclick 134\nclick 1\nanswer ok\n$report" \
  >"$scripts/findexact.qvs"
{
  for _ in $(seq 2100); do echo "key PageDown"; done
  printf "$report"
} >"$scripts/hexpages.qvs"
printf "vscroll thumbtrack 32666\nstate topLine pageLines\n$report" >"$scripts/jump.qvs"
printf "vscroll thumbtrack 32666\nkey PageDown\nstate topLine\n$report" >"$scripts/jumppage.qvs"
printf "state lineCount\n$report" >"$scripts/count.qvs"
# The first paint alone: `hold` before every other line carries the lines out from start-up on,
# before any step of the count past the first window, and the held `close` ends the program
# there, so a text file is counted only as far as its first 32 KB.
printf "hold 3\nstate lineCount firstPaintDone\nscreen 0 0\nclose\n" >"$scripts/firstpaint.qvs"
printf "key End\nstate topLine pageLines\n" >"$scripts/end.qvs"
printf "key End\nkey PageUp\nstate topLine\n" >"$scripts/endup.qvs"
printf "key End\nkey PageUp\nkey PageDown\nstate topLine\n" >"$scripts/endupdown.qvs"
# The same pages of a UTF-8 text, shown as UTF-8 and switched to the OEM set (Options,
# Character Set, OEM).
{
  for _ in $(seq 300); do echo "key PageDown"; done
  echo "state characterSet topLine"
} >"$scripts/textpages.qvs"
printf 'state characterSet topLine\n' >"$scripts/textload.qvs"
printf 'command 160\nstate characterSet topLine\n' >"$scripts/oemload.qvs"
cat <(echo "command 160") "$scripts/textpages.qvs" >"$scripts/oempages.qvs"
# A UTF-16 count, and the same bytes counted again as OEM (the switch reads the file again).
printf 'state characterSet lineCount\n' >"$scripts/count16.qvs"
printf 'state characterSet lineCount\ncommand 160\nstate characterSet lineCount\n' \
  >"$scripts/count16oem.qvs"

blank=$(painted 0 "")
notfound='messagebox caption="Quilvane" icon=exclamation buttons=ok text="Text not Found"'

rows=()
row() {  # work, viewer instructions, reference instructions, bytes, goal, viewer ms, ref ms
  local vib rib ratio
  vib=$(awk -v i="$2" -v b="$4" 'BEGIN { printf "%.3f", i / b }')
  rib=$(awk -v i="$3" -v b="$4" 'BEGIN { printf "%.3f", i / b }')
  ratio=$(awk -v v="$2" -v r="$3" 'BEGIN { printf "%.2f", (r > 0 ? v / r : 0) }')
  rows+=("| $1 | $vib | $rib | $ratio | $5 | $6 | $7 |")
}
# The viewer's cost of a script on a file, less the same work on an empty file.
viewer_cost() {  # what, script, file, expected lines, script on the empty file, empty file
  local full base
  full=$(instructions "$1" 0 "$4" "$viewer" --headless --module "$data/quilvane" \
    --script "$2" -- "$3")
  base=$(instructions "$1, on an empty file" 0 "${7:-$blank}" "$viewer" --headless \
    --module "$data/quilvane" --script "$5" -- "$6")
  echo $((full - base))
}
reference_cost() {  # what, file, empty file, expected exit code, command...
  local what=$1 file=$2 empty=$3 code=$4 full base
  shift 4
  full=$(instructions "$what" "$code" "" "$@" "$file")
  base=$(instructions "$what, on an empty file" "$code" "" "$@" "$empty")
  echo $((full - base))
}

for name in text3m lf3m; do
  f=$data/$name.txt
  bytes=$(stat -c %s "$f")
  script=$scripts/load.qvs
  shown=$(painted "$(lines_in "$f")" "$(line_of "$f" 0)")
  v=$(viewer_cost "load $name" "$script" "$f" "$shown" "$scripts/load.qvs" "$data/empty.txt")
  r=$(reference_cost "wc -l on $name" "$f" "$data/empty.txt" 0 wc -l)
  cmd_a=(run_viewer "$script" "$f") cmd_b=(wc -l "$f")
  interleaved "load $name" 0 "$shown" "wc -l on $name" 0 ""
  row "load $name (vs wc -l)" "$v" "$r" "$bytes" "≤ 1.0" "$vms" "$rms"
done

f=$data/text3m.txt
bytes=$(stat -c %s "$f")
shown=$(printf '%s\n%s' "$notfound" "$(painted "$(lines_in "$f")" "$(line_of "$f" 0)")")
for kind in fold exact; do
  options=(-c -F -i)
  work="find, ignoring case (vs grep -c -F -i)"
  if [ $kind = exact ]; then
    options=(-c -F)
    work="find, exact case (vs grep -c -F)"
  fi
  script=$scripts/find$kind.qvs
  # grep finds nothing: it answers 1 and counts 0.
  v=$(viewer_cost "find ($kind)" "$script" "$f" "$shown" "$script" "$data/empty.txt" \
    "$(printf '%s\n%s' "$notfound" "$blank")")
  r=$(reference_cost "grep ${options[*]}" "$f" "$data/empty.txt" 1 grep "${options[@]}" ZQXJZQXJQ)
  cmd_a=(run_viewer "$script" "$f") cmd_b=(grep "${options[@]}" ZQXJZQXJQ "$f")
  interleaved "find ($kind)" 0 "$shown" "grep ${options[*]}" 1 "0"
  row "$work" "$v" "$r" "$bytes" "≤ 1.0" "$vms" "$rms"
done

f=$data/random1m.bin
bytes=$(stat -c %s "$f")
shown=$(painted $(((bytes + 15) / 16)) "$(hex_row "$f" $((bytes - 16)))")
v=$(viewer_cost "hex Page Down" "$scripts/hexpages.qvs" "$f" "$shown" "$scripts/hexpages.qvs" \
  "$data/empty.bin")
r=$(reference_cost "xxd" "$f" "$data/empty.bin" 0 xxd)
cmd_a=(run_viewer "$scripts/hexpages.qvs" "$f") cmd_b=(xxd "$f")
interleaved "hex Page Down" 0 "$shown" "xxd" 0 ""
row "hex Page Down to the end (vs xxd)" "$v" "$r" "$bytes" "≤ 0.15" "$vms" "$rms"

f=$data/utf8text1m.txt
bytes=$(head -n 9332 "$f" | wc -c)  # 300 pages of 31 lines, and the last page's 32
urun() {  # what, script, expected lines: instructions of the viewer on utf8text1m
  instructions "$1" 0 "$3" "$viewer" --headless --module "$data/quilvane" --script "$2" -- "$f"
}
utf8=$(($(urun "UTF-8 pages" "$scripts/textpages.qvs" "$(printf 'characterSet=utf8\ntopLine=9300')") -
  $(urun "UTF-8 load" "$scripts/textload.qvs" "$(printf 'characterSet=utf8\ntopLine=0')")))
oem=$(($(urun "OEM pages" "$scripts/oempages.qvs" "$(printf 'characterSet=oem\ntopLine=9300')") -
  $(urun "OEM load" "$scripts/oemload.qvs" "$(printf 'characterSet=oem\ntopLine=0')")))
cmd_a=(run_viewer "$scripts/textpages.qvs" "$f") cmd_b=(run_viewer "$scripts/oempages.qvs" "$f")
interleaved "UTF-8 pages" 0 "characterSet=utf8" "OEM pages" 0 "characterSet=oem"
row "UTF-8 text Page Down (vs the same pages as OEM)" "$utf8" "$oem" "$bytes" "≤ 1.5" "$vms" "$rms"

# The same on generated text, 30 % of its characters beyond ASCII (Latin, Cyrillic, CJK).
f=$data/mixed1m.txt
bytes=$(head -n 9332 "$f" | wc -c)
utf8=$(($(urun "mixed UTF-8 pages" "$scripts/textpages.qvs" "$(printf 'characterSet=utf8\ntopLine=9300')") -
  $(urun "mixed UTF-8 load" "$scripts/textload.qvs" "$(printf 'characterSet=utf8\ntopLine=0')")))
oem=$(($(urun "mixed OEM pages" "$scripts/oempages.qvs" "$(printf 'characterSet=oem\ntopLine=9300')") -
  $(urun "mixed OEM load" "$scripts/oemload.qvs" "$(printf 'characterSet=oem\ntopLine=0')")))
vms=$(millis "mixed UTF-8 pages" 0 "characterSet=utf8" run_viewer "$scripts/textpages.qvs" "$f")
rms=$(millis "mixed OEM pages" 0 "characterSet=oem" run_viewer "$scripts/oempages.qvs" "$f")
row "UTF-8 Page Down, 30 % beyond ASCII (vs the same pages as OEM)" "$utf8" "$oem" "$bytes" \
  "≤ 1.3" "$vms" "$rms"

# A UTF-16 document's count against the OEM count of the same bytes: the load with its whole
# count, against the second load and count that the switch to OEM makes.
f=$data/utf16le6m.txt
bytes=$(stat -c %s "$f")
lines16=$(lines_in "$data/text3m.txt")
lines8=$(lines_in "$f")
c16=$(urun "UTF-16 count" "$scripts/count16.qvs" "$(printf 'characterSet=utf16le\nlineCount=%s' "$lines16")")
both=$(urun "UTF-16 then OEM count" "$scripts/count16oem.qvs" \
  "$(printf 'characterSet=utf16le\nlineCount=%s\ncharacterSet=oem\nlineCount=%s' "$lines16" "$lines8")")
empty=$(instructions "count on an empty file" 0 "" "$viewer" --headless --module "$data/quilvane" \
  --script "$scripts/count16.qvs" -- "$data/empty.txt")
vms=$(millis "UTF-16 count" 0 "characterSet=utf16le" run_viewer "$scripts/count16.qvs" "$f")
row "UTF-16 count (vs the OEM count of the same bytes)" $((c16 - empty)) $((both - c16)) \
  "$bytes" "≤ 2.0" "$vms" "-"

# Wrapped rows (Options, Wrap Lines): 300 Page Downs on 80-byte lines with wrapping on and off
# (a line is 2 rows of the 74 cells a row holds), 300 inside one 100 MB line, and End to that
# line's last row against cat FILE | wc -c (wall clock: End's time less the load's).
{
  for _ in $(seq 300); do echo "key PageDown"; done
  echo "state topLine topRow"
} >"$scripts/pages300.qvs"
cat <(echo "command 144") "$scripts/pages300.qvs" >"$scripts/wrappages.qvs"
printf 'state topLine topRow\n' >"$scripts/top.qvs"
printf 'command 144\nstate topLine topRow\n' >"$scripts/wraptop.qvs"
printf 'command 144\nkey End\nstate topLine topRow\n' >"$scripts/wrapend.qvs"
wrun() {  # what, script, expected lines, file: instructions of the viewer
  instructions "$1" 0 "$3" "$viewer" --headless --module "$data/quilvane" --script "$2" -- "$4"
}
f=$data/text1m.txt
at0=$(printf 'topLine=0\ntopRow=0')
wrapped=$(($(wrun "wrapped pages" "$scripts/wrappages.qvs" "$(printf 'topLine=4650\ntopRow=0')" "$f") -
  $(wrun "wrapped load" "$scripts/wraptop.qvs" "$at0" "$f")))
plain=$(($(wrun "pages" "$scripts/pages300.qvs" "$(printf 'topLine=9300\ntopRow=0')" "$f") -
  $(wrun "load" "$scripts/top.qvs" "$at0" "$f")))
bytes=$((300 * 31 * 80))
vms=$(millis "wrapped pages" 0 "topLine=4650" run_viewer "$scripts/wrappages.qvs" "$f")
rms=$(millis "pages" 0 "topLine=9300" run_viewer "$scripts/pages300.qvs" "$f")
row "wrapped Page Down, 80-byte lines (vs not wrapped)" "$wrapped" "$plain" "$bytes" "≤ 1.1" \
  "$vms" "$rms"
long=$data/line100m.txt
[ -f "$long" ] || "$gen" longlines "$long" 1 104857600
inside=$(($(wrun "pages in a 100 MB line" "$scripts/wrappages.qvs" \
  "$(printf 'topLine=0\ntopRow=9300')" "$long") -
  $(wrun "load of a 100 MB line" "$scripts/wraptop.qvs" "$at0" "$long")))
vms=$(millis "pages in a 100 MB line" 0 "topRow=9300" run_viewer "$scripts/wrappages.qvs" "$long")
row "wrapped Page Down in a 100 MB line (vs on 80-byte lines)" "$inside" "$wrapped" "$bytes" \
  "≤ 2.0" "$vms" "$rms"
lastrow=$((((104857600 - 1) + 73) / 74 - 1))
endms=$(millis "End in a 100 MB line" 0 "topRow=$lastrow" run_viewer "$scripts/wrapend.qvs" "$long")
loadms=$(millis "load of a 100 MB line" 0 "topRow=0" run_viewer "$scripts/wraptop.qvs" "$long")
catms=$(millis "cat | wc -c" 0 "104857600" bash -c 'cat "$1" | wc -c' - "$long")
rows+=("| wrapped End to the last row of a 100 MB line (vs cat FILE \| wc -c), ms only | - | - |\
 $(awk -v v=$((endms - loadms)) -v r="$catms" 'BEGIN { printf "%.2f", (r > 0 ? v / r : 0) }') |\
 ≤ 1.0 | $((endms - loadms)) | $catms |")

f=$data/lines98m.txt
vrun() {  # what, script, expected lines: instructions of the viewer on lines98m
  instructions "$1" 0 "$3" "$viewer" --headless --module "$data/quilvane" --script "$2" -- "$f"
}
count=$(lines_in "$f")
load=$(vrun "load lines98m" "$scripts/load.qvs" "$(painted "$count" "$(line_of "$f" 0)")")
pagelines=$("$viewer" --headless --module "$data/quilvane" --script "$scripts/jump.qvs" -- "$f" |
  sed -n 's/^pageLines=//p')
[ -n "$pagelines" ] || fail "the jump on lines98m reports no pageLines"
jump=$(vrun "thumb jump on lines98m" "$scripts/jump.qvs" \
  "$(printf 'topLine=32666\n%s' "$(painted "$count" "$(line_of "$f" 32666)")")")
jumped=$((32666 + pagelines - 1))
page=$(vrun "Page Down after the jump on lines98m" "$scripts/jumppage.qvs" \
  "$(printf 'topLine=%s\n%s' "$jumped" "$(painted "$count" "$(line_of "$f" "$jumped")")")")
jumpratio=$(awk -v j=$((jump - load)) -v p=$((page - jump)) 'BEGIN { printf "%.2f", (p > 0 ? j / p : 0) }')

# Whole files.
whole=()
wrow() {  # work, viewer instructions, reference instructions, bytes, goal, viewer ms, ref ms
  local vib rib ratio
  vib=$(awk -v i="$2" -v b="$4" 'BEGIN { printf "%.3f", i / b }')
  rib=$(awk -v i="$3" -v b="$4" 'BEGIN { printf "%.3f", i / b }')
  ratio=$(awk -v v="$2" -v r="$3" 'BEGIN { printf "%.2f", (r > 0 ? v / r : 0) }')
  whole+=("| $1 | $vib | $rib | $ratio | $5 | $6 | $7 |")
}
wrun() {  # what, script, file, expected lines: instructions of the viewer
  instructions "$1" 0 "$4" "$viewer" --headless --module "$data/quilvane" --script "$2" -- "$3"
}

# First paint: the whole program on a 1 GiB file against the same on its first MiB, each ended
# right after its first paint (a text file's count then holds its first 32 KB: their LFs and
# the line in progress after them).
firstpaint=()
for name in text1g.txt binary1g.bin; do
  big=$data/$name
  small=$data/${name/1g/1m}
  if [ "${name##*.}" = txt ]; then
    held=$(($(head -c 32768 "$big" | tr -cd '\n' | wc -c) + 1))
    shown=$(painted "$held" "$(line_of "$big" 0)") shownsmall=$shown
  else
    shown=$(shows "$big" "$(hex_row "$big" 0)") shownsmall=$(shows "$small" "$(hex_row "$small" 0)")
  fi
  b=$(wrun "first paint of $name" "$scripts/firstpaint.qvs" "$big" "$shown")
  m=$(wrun "first paint of ${small##*/}" "$scripts/firstpaint.qvs" "$small" "$shownsmall")
  firstpaint+=("$name $b instructions, its first MiB $m: ratio $(awk -v b="$b" -v m="$m" \
    'BEGIN { printf "%.2f", b / m }')")
done

# Counting every line: instructions per byte on 16 MiB, wall time on 1 GiB.
for name in text lf; do
  f16=$data/${name}16m.txt
  f1g=$data/${name}1g.txt
  # Lines as the viewer counts them: a last line without its LF is one too.
  shown=$(printf 'lineCount=%s\n%s' "$(awk 'END { print NR }' "$f16")" \
    "$(shows "$f16" "$(line_of "$f16" 0)")")
  v=$(viewer_cost "count ${name}16m" "$scripts/count.qvs" "$f16" "$shown" "$scripts/count.qvs" \
    "$data/empty.txt" "$(printf 'lineCount=0\n%s' "$blank")")
  r=$(reference_cost "wc -l on ${name}16m" "$f16" "$data/empty.txt" 0 wc -l)
  shown=$(printf 'lineCount=%s\n%s' "$(awk 'END { print NR }' "$f1g")" \
    "$(shows "$f1g" "$(line_of "$f1g" 0)")")
  cmd_a=(run_viewer "$scripts/count.qvs" "$f1g") cmd_b=(wc -l "$f1g")
  interleaved "count ${name}1g" 0 "$shown" "wc -l on ${name}1g" 0 ""
  wrow "count ${name}1g (vs wc -l)" "$v" "$r" "$(stat -c %s "$f16")" "≤ 1.0" "$vms" "$rms"
done

# End once counted, against one Page Down just before the end.
f=$data/text1g.txt
lines=$(awk 'END { print NR }' "$f")
pagelines=$("$viewer" --headless --module "$data/quilvane" --script "$scripts/end.qvs" -- "$f" |
  sed -n 's/^pageLines=//p')
[ -n "$pagelines" ] || fail "End on text1g reports no pageLines"
last=$((lines - 1))
up=$((last - (pagelines - 1)))
endload=$(wrun "load text1g" "$scripts/load.qvs" "$f" "$(shows "$f" "$(line_of "$f" 0)")")
endcost=$(wrun "End on text1g" "$scripts/end.qvs" "$f" "topLine=$last")
upcost=$(wrun "End, Page Up on text1g" "$scripts/endup.qvs" "$f" "topLine=$up")
downcost=$(wrun "End, Page Up, Page Down on text1g" "$scripts/endupdown.qvs" "$f" "topLine=$last")
endcost=$((endcost - endload))
pagecost=$((downcost - upcost))
endratio=$(awk -v e="$endcost" -v p="$pagecost" 'BEGIN { printf "%.2f", (p > 0 ? e / p : 0) }')

# Before the count: wall clock from open, five runs of each in turns. End at the first look for
# input (`hold` carries it out while the count is at its first window, and the held `close`
# ends the program once the last page is shown) against the first paint alone; a first Find
# near the end (a line's number, which nothing else holds), started the same way, against one
# pass of the file, `cat FILE >/dev/null` (the run goes on until the count has ended); and the
# bytes that run reads, all its reads counted (strace).
printf "hold 3\nkey End\nstate farTop\nclose\n" >"$scripts/endbeforecount.qvs"
lastline=$(($(stat -c %s "$f") - $(tail -n 1 "$f" | wc -c)))
cmd_a=(run_viewer "$scripts/endbeforecount.qvs" "$f") cmd_b=(run_viewer "$scripts/firstpaint.qvs" "$f")
held=$(($(head -c 32768 "$f" | tr -cd '\n' | wc -c) + 1))
interleaved "End before the count on text1g" 0 "farTop=$lastline" "first paint of text1g" 0 \
  "$(painted "$held" "$(line_of "$f" 0)")"
early=("End on text1g before its count: $vms ms from open, first paint $rms ms; ratio" \
  "$(awk -v e="$vms" -v p="$rms" 'BEGIN { printf "%.2f", (p > 0 ? e / p : 0) }') (goal ≤ 2, and" \
  "≤ 10 ms more than the first paint).")
needle="$((lines - 100)): "
foundline=$(($(grep -n -m 1 -F -- "$needle" "$f" | cut -d: -f1) - 1))
printf 'hold 3\ncommand 106\nsettext 401 "%s"\nclick 1\nstate foundLine\n' "$needle" \
  >"$scripts/findnearend.qvs"
cmd_a=(run_viewer "$scripts/findnearend.qvs" "$f") cmd_b=(sh -c 'cat "$1" >/dev/null' sh "$f")
interleaved "first Find near the end of text1g" 0 "foundLine=$foundline" "cat text1g" 0 ""
strace -f -e trace=read,pread64 -o "$tmp/strace" "$viewer" --headless --module "$data/quilvane" \
  --script "$scripts/findnearend.qvs" -- "$f" >"$tmp/out"
check "first Find near the end of text1g (strace)" 0 "foundLine=$foundline" 0 "$tmp/out"
# Every thread's reads: a call another thread's interrupted is finished on a line of its own.
readbytes=$(awk '/(read|pread64)\(|<\.\.\. (read|pread64) resumed>/ {
                   if (match($0, /= [0-9]+$/)) s += substr($0, RSTART + 2) }
                 END { printf "%.0f", s }' "$tmp/strace")
early+=("First Find near the end of text1g from open: $vms ms, cat $rms ms; ratio" \
  "$(awk -v v="$vms" -v r="$rms" 'BEGIN { printf "%.2f", (r > 0 ? v / r : 0) }') (goal ≤ 1.2);" \
  "bytes read $readbytes, $(awk -v b="$readbytes" -v s="$(stat -c %s "$f")" \
    'BEGIN { printf "%.2f", b / s }') of its size (goal ≤ 1.2).")

# Misses through the whole file: the find's instructions beyond the load's, per byte of 16 MiB;
# the reference grep on the same file less grep on an empty one, comparing bytes (LC_ALL=C) as
# the viewer does. Wall time on 16 MiB too, the viewer's with its load.
for name in text16m.txt binary16m.bin; do
  f=$data/$name
  big=$data/${name/16m/1g}
  empty=$data/empty.${name##*.}
  bytes=$(stat -c %s "$f")
  if [ "${name##*.}" = txt ]; then firstrow=$(line_of "$f" 0); else
    firstrow=$(hex_row "$f" 0)
  fi
  load=$(wrun "load $name" "$scripts/load.qvs" "$f" "$(shows "$f" "$firstrow")")
  base=$(wrun "load ${empty##*/}" "$scripts/load.qvs" "$empty" "$blank")
  for needle in "@" "zqxj" "lazy hex jumps x" "brown dogs jump over hex"; do
    for mode in exact fold; do
      options=(-c -F)
      click=""
      if [ $mode = fold ]; then options+=(-i); else click="click 134\n"; fi
      script=$scripts/miss-$mode-${#needle}.qvs
      printf "command 106\nsettext 401 \"%s\"\n${click}click 1\nanswer ok\n$report" "$needle" \
        >"$script"
      shown=$(printf '%s\n%s' "$notfound" "$(shows "$f" "$firstrow")")
      missed=$(wrun "miss \"$needle\" ($mode) in $name" "$script" "$f" "$shown")
      none=$(wrun "miss \"$needle\" ($mode) in ${empty##*/}" "$script" "$empty" \
        "$(printf '%s\n%s' "$notfound" "$blank")")
      v=$((missed - load - (none - base)))
      # grep finds nothing: it answers 1 and counts 0.
      r=$(LC_ALL=C reference_cost "grep ${options[*]} on $name" "$f" "$empty" 1 grep \
        "${options[@]}" -- "$needle")
      # Timed on 16 MiB: in automation mode a search long enough to show its progress takes
      # the script's next line as input, so the 1 GiB runs cannot be scripted this way yet.
      cmd_a=(run_viewer "$script" "$f") cmd_b=(env LC_ALL=C grep "${options[@]}" -- "$needle" "$f")
      interleaved "miss ($mode) in $name" 0 "$shown" "grep ${options[*]} on $name" 1 "0"
      # Without the load: the search alone, as a Find on a counted document costs. With it:
      # the whole run less the same run on an empty file, as grep's figure is its whole run.
      wrow "miss in ${name%%16m*}, ${#needle} bytes, $mode, without the load (vs grep ${options[*]})" \
        "$v" "$r" "$bytes" "≤ 1.0" "$vms" "$rms"
      wrow "miss in ${name%%16m*}, ${#needle} bytes, $mode, with the load (vs grep ${options[*]})" \
        "$((missed - none))" "$r" "$bytes" "≤ 1.0" "$vms" "$rms"
    done
  done
done

small=$(peak "load small1k" \
  "$(painted "$(lines_in "$data/small1k.txt")" "$(line_of "$data/small1k.txt" 0)")" \
  "$viewer" --headless --module "$data/quilvane" --script "$scripts/load.qvs" -- \
  "$data/small1k.txt")
# Zeros: one line of NULs, which the filter shows as blanks.
huge=$(peak "load sparse4g" "$(painted 1 "")" "$viewer" --headless --module "$data/quilvane" \
  --script "$scripts/load.qvs" -- "$data/sparse4g.txt")
sparse8=$(peak "load sparse8g" "$(painted 1 "")" "$viewer" --headless --module "$data/quilvane" \
  --script "$scripts/load.qvs" -- "$data/sparse8g.txt")
lines13=$(peak "load text1g" "$(shows "$data/text1g.txt" "$(line_of "$data/text1g.txt" 0)")" "$viewer" --headless \
  --module "$data/quilvane" --script "$scripts/load.qvs" -- "$data/text1g.txt")

# The desktop program (a Release tree with Qt in build-bench-qt/): instructions per Page Down
# under the offscreen platform against the automation mode's for the same pages at the same
# client size, each the difference of two runs (10 and 30 pages) over 20 pages.
cmake -S . -B build-bench-qt -DCMAKE_BUILD_TYPE=Release -DQV_BUILD_BENCH=ON -DQV_BUILD_QT=ON \
  -DQV_BUILD_TESTS=OFF >/dev/null
cmake --build build-bench-qt -j3 >/dev/null
desktop=$PWD/build-bench-qt/bench/desktop_pages
[ -f "$data/lines3200.txt" ] || "$gen" longlines "$data/lines3200.txt" 2000 3200
# Fewer lines than the count a message box warns of: nobody answers one on the desktop here.
[ -f "$data/lines80.txt" ] || "$gen" longlines "$data/lines80.txt" 60000 80
drows=()
pages_script() {  # pages, width, height: the script and its name
  local name=$scripts/pages$1-$2x$3.qvs
  { echo "resize $2 $3"; for _ in $(seq "$1"); do echo "key PageDown"; done
    echo "state topLine pageLines"; } >"$name"
  echo "$name"
}
# Both runs must have paged: each reports the top line it reached, the longer run further on.
paged() {  # what, top line of 10 pages, top line of 30 pages
  [ -n "$2" ] && [ -n "$3" ] && [ "$2" -gt 0 ] && [ "$3" -gt "$2" ] ||
    fail "$1: the runs reached top lines '$2' and '$3'" "$tmp/out"
}
desktop_page() {  # file, width, height[, Qt platform]: desktop instructions per Page Down
  local n10 n30 t10 t30 platform=${4:-offscreen}
  n10=$(QT_QPA_PLATFORM=$platform instructions "desktop 10 pages ($platform)" 0 "" "$desktop" \
    "$1" 10 "$2" "$3")
  t10=$(sed -n 's/^topLine=//p' "$tmp/out")
  n30=$(QT_QPA_PLATFORM=$platform instructions "desktop 30 pages ($platform)" 0 "" "$desktop" \
    "$1" 30 "$2" "$3")
  t30=$(sed -n 's/^topLine=//p' "$tmp/out")
  paged "desktop Page Down on $1 at $2x$3 ($platform)" "$t10" "$t30"
  echo $(((n30 - n10) / 20))
}
headless_page() {  # file, width, height: automation instructions per Page Down
  local n10 n30 t10 t30
  n10=$(instructions "automation 10 pages" 0 "" "$viewer" --headless --module "$data/quilvane" \
    --script "$(pages_script 10 "$2" "$3")" -- "$1")
  t10=$(sed -n 's/^topLine=//p' "$tmp/out")
  n30=$(instructions "automation 30 pages" 0 "" "$viewer" --headless --module "$data/quilvane" \
    --script "$(pages_script 30 "$2" "$3")" -- "$1")
  t30=$(sed -n 's/^topLine=//p' "$tmp/out")
  paged "automation Page Down on $1 at $2x$3" "$t10" "$t30"
  echo $(((n30 - n10) / 20))
}
drow() {  # work, instructions, reference instructions, goal
  drows+=("| $1 | $2 | $3 | $(awk -v v="$2" -v r="$3" 'BEGIN { printf "%.2f", (r > 0 ? v / r : 0) }') | $4 |")
}
# The real X backend too: an Xvfb of its own, at a screen large enough for the larger client.
xdisplay=:$((90 + RANDOM % 100))
Xvfb "$xdisplay" -screen 0 2200x1400x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; rm -rf "$tmp"' EXIT
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${xdisplay#:}" ] && break; sleep 0.1; done
for size in "604 375" "1920 1080"; do
  read -r w h <<<"$size"
  a=$(headless_page "$data/text3m.txt" "$w" "$h")
  d=$(desktop_page "$data/text3m.txt" "$w" "$h")
  drow "text Page Down at ${w}x${h}, offscreen (vs automation)" "$d" "$a" "≤ 4"
  text=$(DISPLAY=$xdisplay desktop_page "$data/text3m.txt" "$w" "$h" xcb)
  drow "text Page Down at ${w}x${h}, xcb (vs automation)" "$text" "$a" "≤ 2"
  a=$(headless_page "$data/random1m.bin" "$w" "$h")
  d=$(desktop_page "$data/random1m.bin" "$w" "$h")
  drow "hex Page Down at ${w}x${h}, offscreen (vs automation)" "$d" "$a" "≤ 4"
  d=$(DISPLAY=$xdisplay desktop_page "$data/random1m.bin" "$w" "$h" xcb)
  drow "hex Page Down at ${w}x${h}, xcb (vs text Page Down, xcb)" "$d" "$text" "≤ 1.1"
done
# End on text1g before its count in the desktop program: End at its first look for input
# once its first page is painted, the program closing once End is done, against the same run
# closing there without End (wall-clock medians, in turns), on xcb and offscreen.
desk_end=()
big=$data/text1g.txt
endat=$(($(stat -c %s "$big") - $(tail -n 1 "$big" | wc -c)))
for platform in xcb offscreen; do
  cmd_a=(env DISPLAY="$xdisplay" QT_QPA_PLATFORM=$platform "$desktop" "$big" end 604 375)
  cmd_b=(env DISPLAY="$xdisplay" QT_QPA_PLATFORM=$platform "$desktop" "$big" first 604 375)
  interleaved "desktop End before the count ($platform)" 0 "farTop=$endat" \
    "desktop first paint ($platform)" 0 "farTop=-1"
  desk_end+=("$platform: End $vms ms from open, first paint $rms ms; ratio" \
    "$(awk -v e="$vms" -v p="$rms" 'BEGIN { printf "%.2f", (p > 0 ? e / p : 0) }');")
done
# Start-up on xcb to the first frame: the real program (a copy in a folder of its own, so that
# its profile is its own) with bench/first_frame_probe preloaded, which notes the clock and the
# peak memory when the first picture goes to the X server and ends the program there, against
# the automation mode's whole run on the same file; five runs of each in turns, medians. With a
# profile placing the window at about the automation mode's 604 x 375 client, and with none
# (the default placement: most of the 2200 x 1400 screen).
probe=$PWD/build-bench-qt/bench/libfirst_frame_probe.so
first_frame() {  # profile text (empty: none): median ms, peak KiB and threads at the first frame
  local dir=$tmp/desktop times=() autos=() peaks=() threads=() start out rc
  rm -rf "$dir"
  mkdir -p "$dir"
  cp "$PWD/build-bench-qt/quilvane" "$PWD/build-bench-qt/libquilvane_desktop.so" \
    "$PWD/build-bench-qt/libquilvane_print.so" "$dir/"
  for _ in 1 2 3 4 5; do
    [ -z "$1" ] && rm -f "$dir/quilvane.ini"
    [ -z "$1" ] || printf '%s\n' "$1" >"$dir/quilvane.ini"
    rc=0
    start=$(date +%s%N)
    DISPLAY=$xdisplay QT_QPA_PLATFORM=xcb LD_PRELOAD=$probe "$dir/quilvane" "$data/small1k.txt" \
      >/dev/null 2>"$tmp/probe" || rc=$?
    out=$(grep '^firstFrame=' "$tmp/probe" || true)
    [ "$rc" = 0 ] && [ -n "$out" ] || fail "desktop first frame: exit code $rc, no frame" "$tmp/probe"
    times+=($((($(sed 's/^firstFrame=\([0-9]*\).*/\1/' <<<"$out") - start) / 100000)))
    peaks+=($(sed 's/.*peakKiB=\([0-9]*\).*/\1/' <<<"$out"))
    threads+=($(sed 's/.*threads=\([0-9]*\).*/\1/' <<<"$out"))
    rc=0
    start=$(date +%s%N)
    run_viewer "$scripts/load.qvs" "$data/small1k.txt" >"$tmp/out" 2>/dev/null || rc=$?
    check "automation start-up (timed)" 0 "" "$rc" "$tmp/out"
    autos+=($((($(date +%s%N) - start) / 100000)))
  done
  median() { printf '%s\n' "$@" | sort -n | sed -n 3p; }
  local t a
  t=$(median "${times[@]}")
  a=$(median "${autos[@]}")
  printf '%d.%d %d.%d %s %s %s' $((t / 10)) $((t % 10)) $((a / 10)) $((a % 10)) \
    "$(awk -v t="$t" -v a="$a" 'BEGIN { printf "%.1f", (a > 0 ? t / a : 0) }')" \
    "$(median "${peaks[@]}")" "$(median "${threads[@]}")"
}
read -r fs_ms fs_auto fs_ratio fs_peak fs_threads <<<"$(first_frame "$(printf '[Quilvane]\nXORG=10\nYORG=10\nXSIZE=620\nYSIZE=440')")"
read -r fd_ms fd_auto fd_ratio fd_peak fd_threads <<<"$(first_frame "")"
long=$(desktop_page "$data/lines3200.txt" 604 375)
short=$(desktop_page "$data/lines80.txt" 604 375)
drow "desktop Page Down, 3200-byte lines (vs 80-byte lines)" "$long" "$short" "≤ 1.1"
# Start-up of --headless on 1 KB: the build with the desktop module against the build without.
withqt=$(instructions "start-up with the desktop module" 0 \
  "$(shows "$data/small1k.txt" "$(line_of "$data/small1k.txt" 0)")" "$PWD/build-bench-qt/quilvane" --headless \
  --module "$data/quilvane" --script "$scripts/load.qvs" -- "$data/small1k.txt")
noqt=$(instructions "start-up without Qt" 0 "$(shows "$data/small1k.txt" "$(line_of "$data/small1k.txt" 0)")" \
  "$viewer" --headless --module "$data/quilvane" --script "$scripts/load.qvs" -- \
  "$data/small1k.txt")
drow "--headless start-up on 1 KB, Qt build (vs build without Qt)" "$withqt" "$noqt" "≤ 1.2"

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
echo "Whole files: instructions per byte on the 16 MiB beginnings, milliseconds on the 1 GiB files."
echo
echo "| Work | viewer instr/byte | reference instr/byte | ratio | goal | viewer ms | reference ms |"
echo "|---|---|---|---|---|---|---|"
printf '%s\n' "${whole[@]}"
echo
echo "First paint: ${firstpaint[0]}; ${firstpaint[1]} (goal ≤ 2 each)."
echo "End on text1g ($lines lines) once counted: $endcost instructions, one Page Down before the" \
  "end: $pagecost; ratio $endratio (goal ≤ 10)."
echo "${early[@]:0:3}"
echo "${early[@]:3}"
echo "Peak memory: 8 GiB sparse file $sparse8 KiB, text1g $lines13 KiB: $((sparse8 - small)) and" \
  "$((lines13 - small)) KiB over the 1 KB file (goal ≤ 1024)."
echo
echo "| Desktop work | instructions | reference instructions | ratio | goal |"
echo "|---|---|---|---|---|"
printf '%s\n' "${drows[@]}"
echo
echo "Desktop End on text1g before its count, ${desk_end[*]} (goal ≤ 2)."
echo
echo "| Desktop start-up on xcb, 1 KB file | ms to the first frame | automation's whole run, ms | ratio | peak KiB then | threads then | goal |"
echo "|---|---|---|---|---|---|---|"
echo "| window of about 604x375 | $fs_ms | $fs_auto | $fs_ratio | $fs_peak | $fs_threads | ≤ 10x, ≤ 30 MB |"
echo "| default placement (2200x1400 screen) | $fd_ms | $fd_auto | $fd_ratio | $fd_peak | $fd_threads | ≤ 10x, ≤ 30 MB |"

# The search rows (their own table: instructions and wall-clock ratios side by side).
echo
bash "$top/bench/find_rows.sh" "$viewer" "$data"

# The terminal backend's output (bytes the terminal receives, in an 80 x 24 tmux pane).
echo
echo "| Terminal work | bytes | goal |"
echo "|---|---|---|"
bash "$top/bench/terminal_bytes.sh" "$viewer" "$data/text3m.txt"
bash "$top/bench/terminal_count.sh" "$viewer" "$data/text1g.txt" "$data/small1k.txt"
echo
echo "| Terminal work, against less and the automation mode | viewer | reference | ratio | goal |"
echo "|---|---|---|---|---|"
bash "$top/bench/terminal_less.sh" "$viewer" "$data/text1g.txt"

# Compressed files (1 GiB of text1g.txt five ways; bench/compressed.sh says what is measured).
bash "$top/bench/compressed.sh" "$viewer" "$data"
