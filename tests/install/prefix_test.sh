#!/usr/bin/env bash
# The installed program, as a user who cannot write its prefix runs it: `cmake --install` into a
# scratch prefix, which is then moved (a prefix must work wherever it lands); the automation
# mode keeps its settings in the user's own folder and reads them there again; the desktop,
# under Xvfb, finds its module under the moved prefix and shows its window.
#   prefix_test.sh BUILD_DIR
# Needs root to run the program as another user; exits 77 (skipped) otherwise.
set -euo pipefail
build=$1
user=65534 # nobody
if [ "$(id -u)" != 0 ]; then
  echo "skipped: only root can run the program as a user who cannot write the prefix"
  exit 77
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/qvprefix-XXXXXX")
xvfb=
cleanup() {
  [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
chmod 755 "$scratch"
fail() {
  echo "FAILED: $*"
  exit 1
}

cmake --install "$build" --prefix "$scratch/first" >/dev/null
mv "$scratch/first" "$scratch/prefix"
prefix=$scratch/prefix
home=$scratch/home
mkdir -p "$home" "$scratch/files"
printf 'first line\nsecond line\nthird line\n' >"$scratch/files/notes"
chown -R "$user:$user" "$home"
chmod -R a+rX "$scratch/files"

# As the user, with a clean environment of its own.
as_user() {
  setpriv --reuid="$user" --regid="$user" --clear-groups \
    env -i HOME="$home" PATH=/usr/bin:/bin LANG=C.UTF-8 ${DISPLAY_FOR_USER:+DISPLAY=$DISPLAY_FOR_USER} \
    ${ASAN_OPTIONS:+ASAN_OPTIONS=$ASAN_OPTIONS} ${LSAN_OPTIONS:+LSAN_OPTIONS=$LSAN_OPTIONS} \
    ${UBSAN_OPTIONS:+UBSAN_OPTIONS=$UBSAN_OPTIONS} "$@"
}
profile=$home/.config/quilvane/quilvane.ini

# The user cannot write the prefix; the program says where its settings go.
as_user sh -c "touch '$prefix/bin/probe'" 2>/dev/null && fail "the user can write $prefix/bin"
as_user "$prefix/bin/quilvane" --help | grep -qxF "  $profile" || fail "--help does not name $profile"

# Exit writes the settings into the user's folder, made on the first write; nothing lands in
# the prefix.
printf 'state profilePath lineCount\ncommand 102\n' >"$scratch/files/exit.qvs"
out=$(as_user "$prefix/bin/quilvane" --headless --script "$scratch/files/exit.qvs" \
  "$scratch/files/notes") || fail "the automation run failed: $out"
grep -qxF "profilePath=\"$profile\"" <<<"$out" || fail "profilePath is not $profile: $out"
grep -qxF "lineCount=3" <<<"$out" || fail "the file was not shown: $out"
[ -f "$profile" ] || fail "Exit wrote no $profile"
grep -q '^XORG=' "$profile" || fail "$profile holds no placement: $(cat "$profile")"
[ "$(stat -c %U:%a "$(dirname "$profile")")" = "nobody:700" ] ||
  fail "the profile's folder is $(stat -c %U:%a "$(dirname "$profile")")"
[ -z "$(find "$prefix" -newer "$scratch/files/notes" -name '*.ini')" ] || fail "a profile in $prefix"

# The next run reads them there.
sed -i 's/^XORG=.*/XORG=33/' "$profile"
printf 'state x\n' >"$scratch/files/read.qvs"
out=$(as_user "$prefix/bin/quilvane" --headless --script "$scratch/files/read.qvs") ||
  fail "the second run failed: $out"
grep -qxF "x=33" <<<"$out" || fail "the second run did not read $profile: $out"

# The help text as installed is what Help shows.
printf 'command 301\n' >"$scratch/files/help.qvs"
out=$(as_user "$prefix/bin/quilvane" --headless --script "$scratch/files/help.qvs")
grep -qxF "help \"$prefix/bin/../share/quilvane/help.txt\" index" <<<"$out" ||
  fail "Help does not show the installed help text: $out"

# The desktop: the module is found under the moved prefix and the window comes up.
if [ ! -e "$prefix/lib/quilvane/libquilvane_desktop.so" ]; then
  echo "no desktop module in this build: the desktop part is skipped"
  exit 0
fi
# Printing is a module of its own beside the desktop's, loaded when the program first prints.
[ -e "$prefix/lib/quilvane/libquilvane_print.so" ] || fail "no print module beside the desktop's"
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || fail "Xvfb and xdotool are needed"
# Xvfb picks a free display itself and writes its number.
Xvfb -displayfd 3 -ac -nolisten tcp -screen 0 1024x768x24 3>"$scratch/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 50); do
  [ -s "$scratch/display" ] && break
  sleep 0.1
done
display=:$(head -1 "$scratch/display")
[ "$display" != : ] || fail "Xvfb did not start"
for _ in $(seq 50); do
  DISPLAY=$display xdotool getdisplaygeometry >/dev/null 2>&1 && break
  sleep 0.1
done
DISPLAY_FOR_USER=$display as_user env QV_PRINT_TO_PDF="$home/printed.pdf" \
  "$prefix/bin/quilvane" "$scratch/files/notes" >"$scratch/desktop.out" 2>&1 &
viewer=$!
window=
for _ in $(seq 100); do
  window=$(DISPLAY=$display xdotool search --name '^ Quilvane ' 2>/dev/null | head -1) || true
  [ -n "$window" ] && break
  kill -0 "$viewer" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$window" ]; then
  kill "$viewer" 2>/dev/null || true
  wait "$viewer" || true
  fail "the desktop window did not come up: $(cat "$scratch/desktop.out")"
fi
# Printing loads its module from the moved prefix too (to a PDF file, without asking).
DISPLAY=$display xdotool windowfocus --sync "$window" key ctrl+p >/dev/null 2>&1 || true
for _ in $(seq 100); do
  [ -s "$home/printed.pdf" ] && break
  sleep 0.1
done
[ -s "$home/printed.pdf" ] || fail "the installed program printed nothing: $(cat "$scratch/desktop.out")"
# File, Exit writes the desktop's settings there too.
rm -f "$profile"
DISPLAY=$display xdotool windowfocus --sync "$window" key --delay 100 alt+f x >/dev/null 2>&1 || true
for _ in $(seq 50); do
  kill -0 "$viewer" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$viewer" 2>/dev/null; then
  kill "$viewer"
  wait "$viewer" || true
  fail "File, Exit did not end the desktop program"
fi
wait "$viewer" || fail "the desktop program failed: $(cat "$scratch/desktop.out")"
grep -q '^XORG=' "$profile" 2>/dev/null || fail "the desktop's Exit wrote no $profile"
echo "installed program ran as the user; settings in $profile; desktop window $window"
