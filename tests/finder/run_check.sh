# Sourced by the shell tests of versalo-find, with find_bin and work set:
#   check NAME LOCALE EXPECTED_STATUS EXPECTED_STDOUT STDERR_PATTERN -- ARGS...
# runs versalo-find ARGS in LOCALE and counts whether its status, its whole
# output and its standard error (an extended regular expression) are as
# expected; a failure prints what came instead.
passed=0 failed=0
check() {
  local name=$1 locale=$2 want_status=$3 want_out=$4 want_err=$5
  shift 6
  local out err status
  LC_ALL=$locale "$find_bin" "$@" >"$work/stdout" 2>"$work/stderr"
  status=$?
  out=$(cat "$work/stdout"; printf x)
  out=${out%x}
  err=$(cat "$work/stderr")
  if [[ $status == "$want_status" && $out == "$want_out" && $err =~ $want_err ]]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    printf 'FAIL %s: status %s (want %s)\n  stdout: %q\n  want:   %q\n  stderr: %q\n' \
      "$name" "$status" "$want_status" "$out" "$want_out" "$err"
  fi
}
