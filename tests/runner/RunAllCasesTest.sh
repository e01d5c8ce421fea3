#!/usr/bin/env bash
# The test runner cannot pass a program whose cases did not all finish, nor fail one whose cases all
# passed, and the test programs' own main turns a stray exit inside a case into a failure.
#
#   RunAllCasesTest.sh <RunAllCases.sh> <program with GoogleTest's main> <program with the tests' main>
set -uo pipefail
runner="$1"
plain="$2"
guarded="$3"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
fails=0
fail() { echo "FAIL: $*"; fails=$((fails + 1)); }

# A case that exits with status 0 fails the run, the run names it and no other, shows what it printed,
# and the cases it did not finish still run, in a shuffled order too (with this seed the exiting case
# runs first).
for order in listed shuffled; do
  if [ "$order" = listed ]; then
    bash "$runner" "$plain" >runner.txt 2>&1
  else
    bash "$runner" "$plain" --gtest_shuffle --gtest_random_seed=3 >runner.txt 2>&1
  fi
  status=$?
  [ "$status" -ne 0 ] || fail "the runner passed a program whose case ended it with status 0 ($order)"
  grep -q "failed or ended early: StrayExit.EndsTheProcessWithStatusZero (whole output" runner.txt ||
    fail "the runner does not name the case that ended the process, or names others besides ($order)"
  grep -q "the clue printed with printf" runner.txt ||
    fail "the runner does not show what the case that ended the process printed ($order)"
  for name in StrayExit.PassesBefore StrayExit.PassesAfter StrayExit.PassesPrintingNoFinalNewlineToStderr \
    Small/StrayExitValues.PassesPrintingNoFinalNewline/1 StrayExitTypes/1.PassesPrintingNoFinalNewline; do
    grep -qF "[       OK ] $name (" "$(basename "$plain").out" || fail "$name did not run ($order)"
  done
done

# Programs whose cases all pass, the disabled ones left out as GoogleTest leaves them out, pass; so do
# cases whose output lacks a final newline, on stdout or stderr, and parameterised and typed cases.
for filter in 'StrayExit.PassesBefore:*DISABLED_*' '*NoFinalNewlineToStdout' '*NoFinalNewlineToStderr' \
  'Small/*:StrayExitTypes/*' '-StrayExit.EndsTheProcessWithStatusZero'; do
  bash "$runner" "$plain" --gtest_filter="$filter" >runner-passing.txt 2>&1 ||
    fail "the runner failed a program whose cases ($filter) all passed: $(cat runner-passing.txt)"
done

# A disabled case that is asked to run is watched like any other: its exit after a case that passed
# fails the run.
for how in flag environment; do
  if [ "$how" = flag ]; then
    bash "$runner" "$plain" --gtest_filter='StrayExit.PassesBefore:StrayExit.DISABLED_*' --gtest_also_run_disabled_tests >runner-disabled.txt 2>&1
  else
    GTEST_ALSO_RUN_DISABLED_TESTS=1 bash "$runner" "$plain" --gtest_filter='StrayExit.PassesBefore:StrayExit.DISABLED_*' >runner-disabled.txt 2>&1
  fi
  status=$?
  [ "$status" -ne 0 ] && grep -q "failed or ended early: StrayExit.DISABLED_EndsTheProcessIfRun (" runner-disabled.txt ||
    fail "the runner passed a disabled case asked to run by $how that ended the process: $(cat runner-disabled.txt)"
done

# The tests' own main: a stray exit(0) inside a case ends the process with status 1, says which case,
# and keeps what the case printed before it, whether the output goes to a file or a pipe.
for into in file pipe; do
  if [ "$into" = file ]; then
    "$guarded" --gtest_filter=StrayExit.EndsTheProcessWithStatusZero >guarded.txt 2>&1
    status=$?
  else
    "$guarded" --gtest_filter=StrayExit.EndsTheProcessWithStatusZero 2>&1 | cat >guarded.txt
    status=${PIPESTATUS[0]}
  fi
  [ "$status" -eq 1 ] || fail "a case that called exit(0) ended its program with status $status, not 1 ($into)"
  grep -q "StrayExit.EndsTheProcessWithStatusZero ended the process before it finished" guarded.txt ||
    fail "the program does not say which case ended it ($into)"
  for clue in "the clue printed with printf" "the clue printed to std::cout"; do
    grep -q "$clue" guarded.txt || fail "the output into a $into lost what the case printed: \"$clue\""
  done
done
"$guarded" --gtest_filter='StrayExit.Passes*' >guarded-passing.txt 2>&1 ||
  fail "the tests' main failed cases that passed: $(cat guarded-passing.txt)"

if [ "$fails" -ne 0 ]; then
  echo "--- runner output"; cat runner.txt
  exit 1
fi
echo "the runner and the tests' main catch a stray exit and pass what passed"
