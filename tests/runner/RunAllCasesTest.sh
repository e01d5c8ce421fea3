#!/usr/bin/env bash
# The test runner cannot pass a program whose cases did not all finish, and the test programs' own main
# turns a stray exit inside a case into a failure.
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

# A case that exits with status 0 fails the run, the run names it, and the case after it still runs.
bash "$runner" "$plain" >runner.txt 2>&1
status=$?
[ "$status" -ne 0 ] || fail "the runner passed a program whose case ended it with status 0"
grep -q "failed or ended early: .*StrayExit.EndsTheProcessWithStatusZero" runner.txt ||
  fail "the runner does not name the case that ended the process"
grep -qF "[       OK ] StrayExit.PassesAfter" "$(basename "$plain").out" ||
  fail "the case after the one that ended the process did not run"

# The same program without its exiting case passes: the runner does not fail everything.
bash "$runner" "$plain" --gtest_filter='StrayExit.Passes*' >runner-passing.txt 2>&1 ||
  fail "the runner failed a program whose cases all passed: $(cat runner-passing.txt)"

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
echo "the runner and the tests' main catch a stray exit"
