#!/bin/bash
# Opens every valid UTF-8 text under the given folders (default /usr/share/doc and
# /usr/share/i18n) in the automation mode and says which do not open as UTF-8 text. Valid UTF-8
# is iconv's judgement; a file holding a NUL byte, or empty, is left out as no text. A file whose
# extension the default hex list names (EXE,OBJ,COM,ZIP,OVL,RES) is a hex dump by the user's
# list, before any byte is read: such files are counted apart.
#   tools/check_utf8_texts.sh [-n EVERY_NTH] [FOLDER ...]
# Answers 0 when every file checked opens as UTF-8 text.
set -u
every=1
if [ "${1:-}" = "-n" ]; then every=$2; shift 2; fi
folders=("$@")
[ ${#folders[@]} -eq 0 ] && folders=(/usr/share/doc /usr/share/i18n)
here=$(cd "$(dirname "$0")/.." && pwd)
viewer=${QUILVANE:-$here/build/quilvane}
script=$(mktemp --suffix=.qvs)
trap 'rm -f "$script"' EXIT
echo 'state lineBreakText characterSet' > "$script"
checked=0 failed=0 listed=0 i=0
while IFS= read -r -d '' f; do
  i=$((i + 1))
  [ $((i % every)) -eq 0 ] || continue
  [ -s "$f" ] || continue
  iconv -f UTF-8 -t UTF-8 "$f" > /dev/null 2>&1 || continue
  if [ "$(tr -d '\000' < "$f" | wc -c)" -ne "$(wc -c < "$f")" ]; then continue; fi
  # The extension: up to four characters after the last '.' of the file's own name.
  base=${f##*/}
  rest=${base##*.}
  if [ "$rest" != "$base" ]; then
    ext=$(printf '%s' "${rest:0:4}" | tr 'a-z' 'A-Z')
    case "$ext" in
      *EXE | *OBJ | *COM | *ZIP | *OVL | *RES) listed=$((listed + 1)); continue ;;
    esac
  fi
  checked=$((checked + 1))
  report=$("$viewer" --headless --script "$script" -- "$f" 2>&1)
  case "$report" in
    *"lineBreakText=1"*"characterSet=utf8"*) ;;
    *) failed=$((failed + 1)); echo "not UTF-8 text: $f: $(echo "$report" | tr '\n' ' ')" ;;
  esac
done < <(find "${folders[@]}" -type f -print0 2>/dev/null)
echo "$checked valid UTF-8 files checked, $failed not opened as UTF-8 text;" \
  "$listed left out as named by the hex extension list"
[ "$failed" -eq 0 ]
