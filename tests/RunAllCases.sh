#!/usr/bin/env bash
# Runs every case of a GoogleTest program in one process (the sanitizer build's tests: there a process
# costs more than most cases). A process that ends inside a case (a sanitizer report aborts it, or a stray
# exit, whatever its status) leaves that case failed, and the cases after it run on, one process each, so
# that every case still runs. The program passes only when every listed case finished and passed: an exit
# status of 0 alone proves nothing. Prints the failed cases' output and the summary; the whole output goes
# to <program>.out.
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
    inCase && /^\[  SKIPPED \]/ { inCase = 0; next }
    inCase && /^\[  FAILED  \]/ { inCase = 0; printf "%s%s\n", text, $0; next }
    inCase { text = text $0 "\n"; next }
    /^\[(==========|----------|  PASSED  |  FAILED  |  SKIPPED )\]/ || /^Note: Google Test filter/ { next }
    /^Running main\(\)/ || /^ *[0-9]+ FAILED TESTS?$/ || /^$/ { next }
    { print }
    END { if (inCase) printf "%s", text }
  ' "$1"
}

# The cases that a run's output shows finished (passed, skipped or failed), and those that failed.
finished() {
  awk '/^\[(       OK |  SKIPPED |  FAILED  )\] .* \([0-9]+ ms\)$/ { sub(/,$/, "", $4); print $4 }' "$1"
}
failures() {
  awk '/^\[  FAILED  \] .* \([0-9]+ ms\)$/ { sub(/,$/, "", $4); print $4 }' "$1"
}
# The case that a run's output shows started but never finished, if any.
unfinished() {
  awk '
    /^\[ RUN      \]/ { name = $4 }
    /^\[(       OK |  SKIPPED |  FAILED  )\]/ { sub(/,$/, "", $4); if ($4 == name) name = "" }
    END { print name }
  ' "$1"
}
# The listed cases that the output does not show finished.
missing() {
  local done
  done="$(finished "$1")"
  for name in "${cases[@]}"; do
    grep -qxF -- "$name" <<<"$done" || echo "$name"
  done
}

"$program" "$@" >"$out" 2>&1
status=$?
mapfile -t notFinished < <(missing "$out")
if [ "$status" -eq 0 ] && [ "${#notFinished[@]}" -eq 0 ]; then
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
    "$program" "$@" --gtest_filter="$name" >"$out.case" 2>&1
    caseStatus=$?
    if [ "$caseStatus" -ne 0 ] || ! finished "$out.case" | grep -qxF -- "$name" || failures "$out.case" | grep -q .; then
      failed+=("$name")
      report "$out.case"
    fi
    cat "$out.case" >>"$out"
  done
  rm -f "$out.case"
  if [ "$after" -eq 0 ]; then
    echo "$died is not among the listed cases: the cases after it did not run"
  fi
else
  # The process ended between cases, or before the first: the cases it never started did not run.
  for name in "${notFinished[@]}"; do
    failed+=("$name")
  done
  [ "${#notFinished[@]}" -gt 0 ] && echo "== $program ended with status $status before it ran: ${notFinished[*]}"
fi
echo "== $program: status $status; failed or ended early: ${failed[*]:-none} (whole output: $PWD/$out)"
exit 1
