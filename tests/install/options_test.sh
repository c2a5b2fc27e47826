#!/usr/bin/env bash
# The program's options: --help and --version answer on standard output with 0, an option it
# does not know is named on standard error with 2, and -- ends the options.
#   options_test.sh QUILVANE VERSION
set -uo pipefail
quilvane=$1 version=$2
scratch=$(mktemp -d "${TMPDIR:-/tmp}/qvoptions-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
failed=0

# NAME | ARGS | EXIT | STDOUT HOLDS | STDERR HOLDS (empty: stays empty). Without a display or a
# terminal a name ends in exit 1 (no front end can show it), neither 0 (help) nor 2 (an option).
cases=(
  "help|--help|0|Usage: quilvane|"
  "help after --terminal|--terminal --help|0|Usage: quilvane|"
  "help names the profile|--help|0|$scratch/prefix/bin/quilvane.ini|"
  "version|--version|0|quilvane $version|"
  "unknown long option|--bogus file|2||unknown option: --bogus"
  "unknown short option|-x|2||unknown option: -x"
  "unknown after --terminal|--terminal --nope|2||unknown option: --nope"
  "headless only first|--terminal --headless|2||--headless must come first"
  "-- ends the options|-- --help|1||quilvane: "
  "a file named -x after --|--terminal -- -x|1||needs a terminal"
)

# A copy in a folder it can write keeps its profile beside it (the prefix test covers the user's
# folder).
mkdir -p "$scratch/prefix/bin" "$scratch/home"
cp "$quilvane" "$scratch/prefix/bin/quilvane"

for row in "${cases[@]}"; do
  IFS='|' read -r name args code out err <<<"$row"
  read -ra words <<<"$args"
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_CONFIG_HOME HOME="$scratch/home" \
    "$scratch/prefix/bin/quilvane" "${words[@]}" </dev/null >"$scratch/out" 2>"$scratch/err"
  got=$?
  problem=
  [ "$got" = "$code" ] || problem="exit $got, not $code"
  if [ -n "$out" ]; then
    grep -qF -- "$out" "$scratch/out" || problem+=" stdout lacks '$out'"
  elif [ -s "$scratch/out" ]; then
    problem+=" stdout not empty"
  fi
  if [ -n "$err" ]; then
    grep -qF -- "$err" "$scratch/err" || problem+=" stderr lacks '$err'"
  elif [ -s "$scratch/err" ]; then
    problem+=" stderr not empty"
  fi
  if [ -n "$problem" ]; then
    echo "FAILED $name ($args):$problem"
    echo "  stdout: $(head -c 300 "$scratch/out")"
    echo "  stderr: $(head -c 300 "$scratch/err")"
    failed=1
  fi
done
exit $failed
