#!/usr/bin/env bash
# Runs every case of a GoogleTest program in one process (the sanitizer build's tests: there a process
# costs more than most cases). A process that ends inside a case (a sanitizer report aborts it) leaves
# that case failed, and the cases after it run on, one process each, so that every case still runs.
# Prints the failed cases' output and the summary; the whole output goes to <program>.out.
#
#   RunAllCases.sh <test program> [gtest options...]
set -uo pipefail

program="$1"
shift
out="$(basename "$program").out"

mapfile -t cases < <("$program" "$@" --gtest_list_tests | awk '/^[^ ]/ { suite = $1 } /^  / { print suite $1 }')
if [ "${#cases[@]}" -eq 0 ]; then
  echo "$program lists no cases"
  exit 1
fi

# Prints the output of the cases that failed or never finished, and whatever else the program printed
# besides its progress lines (a leak report at exit, say).
report() {
  awk '
    /^\[ RUN      \]/ { inCase = 1; text = $0 "\n"; next }
    inCase && /^\[       OK \]/ { inCase = 0; next }
    inCase && /^\[  FAILED  \]/ { inCase = 0; printf "%s%s\n", text, $0; next }
    inCase { text = text $0 "\n"; next }
    /^\[(==========|----------|  PASSED  |  FAILED  )\]/ || /^Note: Google Test filter/ { next }
    /^Running main\(\)/ || /^ *[0-9]+ FAILED TESTS?$/ || /^$/ { next }
    { print }
    END { if (inCase) printf "%s", text }
  ' "$1"
}

# The cases that a run's output shows failed, and the one it started but never finished, if any.
failures() {
  awk '/^\[  FAILED  \] .* \([0-9]+ ms\)$/ { sub(/,$/, "", $4); print $4 }' "$1"
}
unfinished() {
  awk '
    /^\[ RUN      \]/ { name = $4 }
    /^\[       OK \]/ || /^\[  FAILED  \]/ { sub(/,$/, "", $4); if ($4 == name) name = "" }
    END { print name }
  ' "$1"
}

"$program" "$@" >"$out" 2>&1
status=$?
if [ "$status" -eq 0 ]; then
  tail -n 1 "$out"
  exit 0
fi
report "$out"
mapfile -t failed < <(failures "$out")
died="$(unfinished "$out")"

if [ -n "$died" ]; then
  echo "== $program ended with status $status in $died; the cases after it run one process each"
  failed+=("$died")
  after=0
  for name in "${cases[@]}"; do
    if [ "$after" -eq 0 ]; then
      [ "$name" = "$died" ] && after=1
      continue
    fi
    if ! "$program" "$@" --gtest_filter="$name" >"$out.case" 2>&1; then
      failed+=("$name")
      report "$out.case"
    fi
    cat "$out.case" >>"$out"
  done
  rm -f "$out.case"
  if [ "$after" -eq 0 ]; then
    echo "$died is not among the listed cases: the cases after it did not run"
  fi
fi
echo "== $program: status $status; failed or ended early: ${failed[*]:-none} (whole output: $PWD/$out)"
exit 1
