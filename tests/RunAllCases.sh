#!/usr/bin/env bash
# Runs every case of a GoogleTest program in one process (the sanitizer build's tests: there a process
# costs more than most cases). A process that ends inside a case (a sanitizer report aborts it, or a stray
# exit, whatever its status) leaves that case failed, and the cases it never finished still run, one
# process each, so that every case still runs. The program passes only when every listed case finished
# and passed: an exit status of 0 alone proves nothing. Prints the failed cases' output and the summary;
# the whole output goes to <program>.out.
#
#   RunAllCases.sh <test program> [gtest options...]
set -uo pipefail

program="$1"
shift
out="$(basename "$program").out"

# GoogleTest lists the disabled cases along with the others but runs them only when asked to, by its
# flag (the last one given holds) or its environment variable.
alsoDisabled=0
[ -n "${GTEST_ALSO_RUN_DISABLED_TESTS:-}" ] && [ "$GTEST_ALSO_RUN_DISABLED_TESTS" != 0 ] && alsoDisabled=1
for arg in "$@"; do
  case "$arg" in
    --gtest_also_run_disabled_tests) alsoDisabled=1 ;;
    --gtest_also_run_disabled_tests=[0fF]*) alsoDisabled=0 ;;
    --gtest_also_run_disabled_tests=*) alsoDisabled=1 ;;
  esac
done

# The listing names each suite on a line of its own ("Suite." or "Prefix/Suite/0.  # TypeParam = ...")
# followed by its cases, indented ("  Case" or "  Case/0  # GetParam() = ..."); anything else the
# program prints there is not a case.
listing="$("$program" "$@" --gtest_list_tests)"
listStatus=$?
if [ "$listStatus" -ne 0 ]; then
  printf '%s\n' "$listing"
  echo "$program could not list its cases: status $listStatus"
  exit 1
fi
mapfile -t cases < <(awk -v alsoDisabled="$alsoDisabled" '
  function disabled(name) { return name ~ /^DISABLED_/ || name ~ /\/DISABLED_/ }
  /^[^ ]/ { suite = $1 ~ /.\.$/ ? substr($1, 1, length($1) - 1) : ""; next }
  /^  [^ ]/ && suite != "" && (alsoDisabled || !(disabled(suite) || disabled($1))) { print suite "." $1 }
' <<<"$listing")
if [ "${#cases[@]}" -eq 0 ]; then
  echo "$program lists no cases to run"
  exit 1
fi

# GoogleTest's progress markers end their line, but not always start it: a case whose output lacks a
# final newline pushes its "[       OK ]" behind that output. readMarker(line) sets mark to the marker
# that ends the line ("RUN", "OK", "SKIPPED", "FAILED" or "" for none), name to its case and before to
# what stands ahead of it on the line. A failed case's marker may name its parameters after the name
# (", where GetParam() = ...").
markers='
function readMarker(line,   field) {
  mark = ""; name = ""; before = line
  if (!match(line, /\[ RUN      \] [^ ]+$/) &&
      !match(line, /\[(       OK |  SKIPPED |  FAILED  )\] [^ ,]+(, where .*)? \([0-9]+ ms\)$/))
    return 0
  before = substr(line, 1, RSTART - 1)
  split(substr(line, RSTART), field, " ")
  mark = field[2]
  name = field[4]
  sub(/,$/, "", name)
  return 1
}'

# Prints the output of the cases that failed or never finished, and whatever else the program printed
# besides its progress lines (a leak report at exit, say).
report() {
  awk "$markers"'
    { readMarker($0) }
    mark == "RUN" { if (before != "") print before; inCase = 1; text = $0 "\n"; next }
    inCase && mark == "FAILED" { inCase = 0; printf "%s%s\n", text, $0; next }
    inCase && mark != "" { inCase = 0; next }
    inCase { text = text $0 "\n"; next }
    /^\[(==========|----------|  PASSED  |  FAILED  |  SKIPPED | DISABLED )\]/ || /^Note: Google Test filter/ { next }
    /^Running main\(\)/ || /^ *[0-9]+ FAILED TESTS?$/ || /^ *YOU HAVE [0-9]+ DISABLED TESTS?$/ || /^$/ { next }
    { print }
    END { if (inCase) printf "%s", text }
  ' "$1"
}

# The cases that a run's output shows finished (passed, skipped or failed), and those that failed.
finished() {
  awk "$markers"' readMarker($0) && mark != "RUN" { print name }' "$1"
}
failures() {
  awk "$markers"' readMarker($0) && mark == "FAILED" { print name }' "$1"
}
# The case that a run's output shows started but never finished, if any.
unfinished() {
  awk "$markers"'
    readMarker($0) && mark == "RUN" { running = name; next }
    mark != "" && name == running { running = "" }
    END { print running }
  ' "$1"
}
# The listed cases, in their listed order, that a run's output does not show finished.
missing() {
  awk 'FILENAME == ARGV[1] { done[$0]; next } !($0 in done)' <(finished "$1") <(printf '%s\n' "${cases[@]}")
}

"$program" "$@" >"$out" 2>&1
status=$?
mapfile -t notFinished < <(missing "$out")
if [ "$status" -eq 0 ] && [ "${#notFinished[@]}" -eq 0 ]; then
  awk '/^\[  PASSED  \]/ { summary = $0 } END { print summary }' "$out"
  exit 0
fi
report "$out"
mapfile -t failed < <(failures "$out")
died="$(unfinished "$out")"

if [ -n "$died" ]; then
  echo "== $program ended with status $status in $died; the cases it did not finish run one process each"
  failed+=("$died")
  for name in "${notFinished[@]}"; do
    [ "$name" = "$died" ] && continue
    "$program" "$@" --gtest_filter="$name" >"$out.case" 2>&1
    caseStatus=$?
    if [ "$caseStatus" -ne 0 ] || ! grep -qxF -- "$name" <(finished "$out.case") || [ -n "$(failures "$out.case")" ]; then
      failed+=("$name")
      report "$out.case"
    fi
    cat "$out.case" >>"$out"
  done
  rm -f "$out.case"
else
  # The process ended between cases, or before the first: the cases it never started did not run.
  for name in "${notFinished[@]}"; do
    failed+=("$name")
  done
  [ "${#notFinished[@]}" -gt 0 ] && echo "== $program ended with status $status before it ran: ${notFinished[*]}"
fi
echo "== $program: status $status; failed or ended early: ${failed[*]:-none} (whole output: $PWD/$out)"
exit 1
