#!/usr/bin/env bash
# versalo-find on lists in UTF-8 and in Windows-1251: the encoding it finds
# (or is given), a byte order mark, pipes, the conversions of each locale
# and the message for a missing list.
set -u
find_bin=$(realpath "$1")
source "$(dirname "$0")/run_check.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

cp1251() { iconv -f UTF-8 -t CP1251; }

# The lists. In C.UTF-8 the ending "ава" finds слава and права only where
# the list's encoding was found right: typed in UTF-8, it is searched as
# the list writes it, and the lines come out in UTF-8 either way.
words=$'слава\nправа\nград\n'
printf '%s' "$words" > utf8.txt
printf '\xEF\xBB\xBF%s' "$words" > bom.txt
printf '%s' "$words" | cp1251 > cp1251.txt
printf 'cat\nhat\n' > ascii.txt
{ for i in $(seq 7000); do printf 'line%05d\n' "$i"; done; printf '%s' "$words"; } > late.txt      # 70 KB first
{ head -c $((2 << 20)) /dev/zero | tr '\0' 'a'; printf '\n%s' "$words"; } > too-late.txt         # 2 MiB first
{ printf 'слава\n'; printf 'права\n' | cp1251; } > invalid.txt
found=$'слава\nправа\n'
u=C.UTF-8
check utf8 $u 0 "$found" '^$' -- ава utf8.txt
check utf8-bom $u 0 "$found" '^$' -- ава bom.txt
check cp1251 $u 0 "$found" '^$' -- ава cp1251.txt
check ascii-only $u 0 $'cat\nhat\n' '^$' -- at ascii.txt
check utf8-after-64k-of-ascii $u 0 "$found" '^$' -- ава late.txt
check utf8-after-the-mib-looked-through $u 0 '' '^$' -- ава too-late.txt
check invalid-utf8-is-cp1251 $u 0 $'права\n' '^$' -- ава invalid.txt
check pipe-utf8 $u 0 "$found" '^$' -- ава <(cat bom.txt)
check pipe-cp1251 $u 0 "$found" '^$' -- ава <(cat cp1251.txt)
mkfifo fifo.txt
(cat utf8.txt > fifo.txt &)
check fifo-utf8 $u 0 "$found" '^$' -- ава fifo.txt
# --encoding overrides what the bytes say, either way.
check given-utf8 $u 0 "$found" '^$' -- --encoding=utf-8 ава too-late.txt
check given-utf8-pipe $u 0 "$found" '^$' -- --encoding=UTF8 ава <(cat too-late.txt)
check given-cp1251 $u 0 $'РїСЂР°РІР°\n' '^$' -- --encoding=Windows-1251 РїСЂР°РІР° utf8.txt
check given-cp1251-on-cp1251 $u 0 "$found" '^$' -- --encoding=cp1251 ава cp1251.txt
check given-bad $u 2 '' "--encoding is cp1251 or utf-8, not 'koi8-r'" -- --encoding=koi8-r ава utf8.txt

# A byte order mark is no part of the first line: not written, and the
# first line matches as the others do, whole.
check bom-first-line $u 0 $'слава\n' '^$' -- слава bom.txt
check bom-bytes C 0 $'слава\n' '^$' -- слава bom.txt
check bom-syllables $u 0 "$found" '^$' -- --syllables=2 ава bom.txt
check bom-pipe-count $u 0 $'1\n' '^$' -- -c слава <(cat bom.txt)
check bom-rhymes $u 0 $'права\n' '^$' -- --rhymes слава bom.txt

# Each locale's conversions. C.UTF-8: none for a UTF-8 list; C: bytes as
# typed and as read, for either list.
check c-utf8-list C 0 "$found" '^$' -- ава utf8.txt
check c-cp1251-list C 0 "$(printf '%s' "$found" | cp1251)"$'\n' '^$' -- "$(printf ава | cp1251)" cp1251.txt
check c-utf8-ending-on-cp1251 C 0 '' '^$' -- ава cp1251.txt
printf 'ѣат\nъат\n' > outside.txt
check utf8-outside-1251 $u 0 $'ѣат\n' '^$' -- ѣат outside.txt
check bad-utf8-ending $u 2 '' 'the ending is not valid UTF-8' -- $'\xFF\xFFа' utf8.txt
check not-in-1251 $u 2 '' 'the ending cannot be written in Windows-1251' -- ѣат cp1251.txt
check one-letter-utf8 $u 2 '' 'the ending needs at least 2 letters' -- а utf8.txt
check one-letter-utf8-in-c C 2 '' 'the ending needs at least 2 letters' -- а utf8.txt
check two-bytes-cp1251-in-c C 0 '' '^$' -- а cp1251.txt
check one-letter-word $u 2 '' 'the word needs at least 2 letters' -- --word а utf8.txt

# A Windows-1251 locale, where the machine has one or can make one here
# (localedef, from the package locales): the ending typed in Windows-1251
# is converted to a UTF-8 list's, and its lines back, '?' for a letter the
# code page lacks.
cp_locale=''
if locale -a 2>/dev/null | grep -qix 'bg_BG.cp1251'; then
  cp_locale=bg_BG.CP1251
elif mkdir -p "$work/locales" && localedef -i bg_BG -f CP1251 "$work/locales/bg_BG.CP1251" 2>/dev/null ||
  [[ -d $work/locales/bg_BG.CP1251 ]]; then
  export LOCPATH=$work/locales
  cp_locale=bg_BG.CP1251
fi
if [[ -n $cp_locale && $(LC_ALL=$cp_locale locale charmap 2>/dev/null) == CP1251 ]]; then
  c=$cp_locale
  check cp1251-locale-utf8-list $c 0 "$(printf '%s' "$found" | cp1251)"$'\n' '^$' -- "$(printf ава | cp1251)" utf8.txt
  check cp1251-locale-bom $c 0 "$(printf '%s' "$found" | cp1251)"$'\n' '^$' -- "$(printf ава | cp1251)" bom.txt
  check cp1251-locale-cp1251-list $c 0 "$(printf '%s' "$found" | cp1251)"$'\n' '^$' -- "$(printf ава | cp1251)" \
    cp1251.txt
  check cp1251-locale-outside $c 0 "?$(printf 'ат\nъат\n' | cp1251)"$'\n' '^$' -- "$(printf ат | cp1251)" outside.txt
  check cp1251-locale-word $c 0 "$(printf 'ат\t2\nъат\t1\n' | cp1251)"$'\n' '^$' -- \
    --word "$(printf ъат | cp1251)" outside.txt
  check cp1251-locale-bad-ending $c 2 '' 'the ending is not valid Windows-1251' -- $'\x98\xE0' utf8.txt
  unset LOCPATH
else
  echo "SKIP: no Windows-1251 locale here (locale -a has no bg_BG.cp1251, and localedef cannot make one)"
fi

# No list: how to give one, in the locale's text.
mkdir empty && cd empty
check missing-utf8 $u 1 '' \
  $'^rym\\.txt\\?\nversalo-find: give a word list after the ending, such as: versalo-find та /usr/share/dict/bulgarian$' -- та
check missing-c C 1 '' \
  $'^rym\\.txt\\?\nversalo-find: give a word list after the ending, such as: versalo-find ENDING /usr/share/dict/bulgarian$' -- та
check missing-named $u 1 '' '^versalo-find: nowhere.txt: cannot be opened$' -- та nowhere.txt

echo "$passed passed, $failed failed"
[[ $failed == 0 ]]
