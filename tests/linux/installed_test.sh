#!/usr/bin/env bash
# versalo-find's Debian package as a user gets it: its fields and files, then
# unpacked into a scratch root (dpkg-deb -x, no root needed) and used from
# there: the program on Debian's Bulgarian list against grep, the manual page
# through man, and the bash completion. Last, `cmake --install` into a
# prefix installs the same three files, without the package's own.
#   installed_test.sh DEB VERSION BUILD_DIR
set -u
export LC_ALL=C
deb=$1 version=$2 build=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/../support/checks.sh"

arch=$(dpkg --print-architecture)
check "the package is named versalo-find_${version}_$arch.deb" test "${deb##*/}" = "versalo-find_${version}_$arch.deb"
field() { dpkg-deb -f "$deb" "$1"; }
check "Package: versalo-find" test "$(field Package)" = versalo-find
check "Version: $version" test "$(field Version)" = "$version"
check "Architecture: $arch" test "$(field Architecture)" = "$arch"
check "Recommends: wbulgarian" test "$(field Recommends)" = wbulgarian
check "Section: text" test "$(field Section)" = text
check "a maintainer and a description" test -n "$(field Maintainer)" -a -n "$(field Description)"

# Exactly these files, owned by root, with Debian's modes.
listing=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6, $1, $2 }' | sort)
want="./usr/bin/versalo-find -rwxr-xr-x root/root
./usr/share/bash-completion/completions/versalo-find -rw-r--r-- root/root
./usr/share/doc/versalo-find/changelog.gz -rw-r--r-- root/root
./usr/share/doc/versalo-find/copyright -rw-r--r-- root/root
./usr/share/lintian/overrides/versalo-find -rw-r--r-- root/root
./usr/share/man/man1/versalo-find.1.gz -rw-r--r-- root/root"
check "the package holds exactly its six files (got: $listing)" test "$listing" = "$want"

root=$work/root
dpkg-deb -x "$deb" "$root" || { echo "FAIL: dpkg-deb -x"; exit 1; }
find_bin=$root/usr/bin/versalo-find
page=$root/usr/share/man/man1/versalo-find.1.gz
completion=$root/usr/share/bash-completion/completions/versalo-find

# The program, from the scratch root, on the system's list.
check "versalo-find --version says $version" test "$("$find_bin" --version)" = "versalo-find $version"
dict=/usr/share/dict/bulgarian
if [[ ! -r $dict ]]; then
  echo "FAIL: $dict is missing: bash scripts/setup.sh native installs wbulgarian"
  failed=$((failed + 1))
else
  # In the C locale the ending's bytes are searched as typed: those of "та"
  # in UTF-8, as the list is.
  LC_ALL=C "$find_bin" та "$dict" >"$work/found"
  status=$?
  found=$(wc -l <"$work/found")
  want=$(LC_ALL=C grep -c 'та$' "$dict")
  check "versalo-find та exits 0" test "$status" = 0
  check "versalo-find та lists $want lines, as grep -c counts (got $found)" test "$found" = "$want"
  check "there are thousands of them" test "$found" -gt 1000
  check "they are grep's lines, in file order" cmp -s "$work/found" <(LC_ALL=C grep 'та$' "$dict")
  check "versalo-find -c та says $want" test "$(LC_ALL=C "$find_bin" -c та "$dict")" = "$want"
fi

# The manual page, rendered by man to a pipe at 80 columns, in a UTF-8
# locale (as lintian renders it) and in the C locale.
manual() {  # LOCALE
  MANWIDTH=80 LC_ALL=$1 man --warnings=w -l "$page" 2>"$work/man.err" | cat >"$work/man.out"
}
manual C.UTF-8
check "man -l renders the page" test -s "$work/man.out"
check "without troff warnings (got: $(head -c 300 "$work/man.err"))" test ! -s "$work/man.err"
for section in NAME SYNOPSIS DESCRIPTION OPTIONS ENCODINGS FILES 'EXIT STATUS' EXAMPLES 'SEE ALSO'; do
  check "the page has the section $section" grep -qx "$section" "$work/man.out"
done
title_is() { head -n 1 "$work/man.out" | grep -Eq '^VERSALO-FIND\(1\) +User Commands +VERSALO-FIND\(1\)$'; }
check "its title line: VERSALO-FIND(1), User Commands" title_is
check "its footer names Versalo $version" grep -q "^Versalo $version " "$work/man.out"
check "its NAME line" grep -qx '       versalo-find - list the lines of a word list that end with an ending' "$work/man.out"
check "its first example" grep -qx '           versalo-find та /usr/share/dict/bulgarian' "$work/man.out"
check "no line wider than 80 columns" test "$(LC_ALL=C.UTF-8 wc -L <"$work/man.out")" -le 80
# Every option of --help has its paragraph, and so does --encoding.
options=$("$find_bin" --help | grep -Eo -- '^  (-[a-z], )?--[a-z]+' | grep -Eo -- '--[a-z]+')
check "--help names its long options, 9 at least (got: $options)" test "$(wc -w <<<"$options")" -ge 9
for option in $options --encoding; do
  check "the page tells of $option" grep -Eq -- "^       $option\b|^       -[a-z], $option\b" "$work/man.out"
done
manual C
check "in the C locale too, without troff warnings (got: $(head -c 300 "$work/man.err"))" test ! -s "$work/man.err"
check "there it spells the Bulgarian in Latin letters" grep -qx '           versalo-find ta /usr/share/dict/bulgarian' "$work/man.out"

# The bash completion, sourced into a bash of its own: what its function
# offers for the words so far (the last one being completed), as Tab would.
# Readline splits "--order=re" into "--order", "=", "re"; both forms are asked.
complete_words() {
  (cd "$work/files" && bash --norc --noprofile -c '
    source "$1" || exit 1
    registered=$(complete -p versalo-find) || exit 1
    function=$(sed -n "s/.* -F \([^ ]*\) .*/\1/p" <<<"$registered")
    shift
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    COMP_LINE="$*" COMP_POINT=${#COMP_LINE}
    "$function" versalo-find "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf "%s\n" "${COMPREPLY[@]}" | sort | paste -sd " "' bash "$completion" versalo-find "$@")
}
completes() {  # WANT WORDS...
  local want=$1 got
  shift
  got=$(complete_words "$@")
  check "completing '$*' offers '$want' (got '$got')" test "$got" = "$want"
}
mkdir -p "$work/files" && touch "$work/files/rym.txt" "$work/files/words.txt"
completes "--order=" --or
completes "--encoding=" --enc
completes "--sound --syllables=" --s
completes "-c" -c
completes "--count" --co
completes "file reverse syllables" --order =
completes "reverse" --order = re
completes "cp1251 utf-8" --encoding =
completes "utf-8" --encoding = u
completes "--order=syllables" --order=s
completes "--encoding=cp1251 --encoding=utf-8" --encoding=
completes "file reverse syllables" --order ''
completes "rym.txt words.txt" та ''
completes "rym.txt" --order = reverse -c та r
completes "words.txt" -- -та w
completes "" ''
completes "" та rym.txt ''
completes "" -- -
completes "" -c --order = file -- ''

# cmake --install: the program, its page and its completion, nothing more.
prefix=$work/prefix
check "cmake --install --prefix installs" cmake --install "$build" --prefix "$prefix"
installed=$(cd "$prefix" && find . -type f | sort | paste -sd " ")
check "it installs bin, share/man/man1 and the completion (got: $installed)" test "$installed" = \
  "./bin/versalo-find ./share/bash-completion/completions/versalo-find ./share/man/man1/versalo-find.1.gz"
check "the same page as the package's" cmp -s "$prefix/share/man/man1/versalo-find.1.gz" "$page"
finish
