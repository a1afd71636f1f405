#!/usr/bin/env bash
# Every rule counts letters, whatever the list's encoding: the same words in
# UTF-8 and in Windows-1251, searched with each option in a UTF-8 locale,
# give the same lines (the Windows-1251 list's converted by versalo-find).
# The UTF-8 list has lines more, with letters Windows-1251 lacks, that no
# search here finds.
set -u
find_bin=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export LC_ALL=C.UTF-8

words=(слава права крава глава забава работа брат град ябълка)
printf '%s\n' "${words[@]}" | iconv -f UTF-8 -t CP1251 > cp1251.txt
{ printf '%s\n' "${words[@]}"; printf '%s\n' ѣѫ Ѣ; } > utf8.txt

passed=0 failed=0
while IFS= read -r args; do
  read -ra argv <<<"$args"
  "$find_bin" "${argv[@]}" utf8.txt > utf8.out 2> utf8.err
  utf8_status=$?
  "$find_bin" "${argv[@]}" cp1251.txt > cp1251.out 2> cp1251.err
  cp1251_status=$?
  if [[ $utf8_status == 0 && $cp1251_status == 0 && -s cp1251.out ]] && cmp -s utf8.out cp1251.out; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    printf 'FAIL %s: status %s in UTF-8, %s in Windows-1251\n' "$args" "$utf8_status" "$cp1251_status"
    diff <(cat utf8.out utf8.err) <(cat cp1251.out cp1251.err) | sed 's/^/  /'
  fi
done <<'CASES'
ава
-p с?ава
-p ?????
--sound град
--syllables=2 ва
--order=reverse ава
--order=syllables ва
--rhymes слава
--rhymes --order=reverse слава
--word работа
-c ава
-c --sound ад
CASES

echo "$passed passed, $failed failed"
[[ $failed == 0 ]]
