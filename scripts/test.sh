#!/usr/bin/env bash
# Installs what is missing, builds and runs every test: once as built for
# use (warnings are errors), once more with AddressSanitizer and
# UndefinedBehaviorSanitizer, the tests without Qt once more with
# ThreadSanitizer, then checks that an installed copy runs on its own.
set -euo pipefail
cd "$(dirname "$0")/.."

# Every phase says how long it took, so that a slow one shows in each log.
phase_start=$SECONDS
took() {
  echo "test.sh: $1 took $((SECONDS - phase_start)) s"
  phase_start=$SECONDS
}

bash scripts/install-deps.sh
took "installing packages"
jobs=$(nproc)
# A test spends much of its time waiting: on perl and the program's other
# child processes, on timers, on an X server. Two tests more at once than
# there are cores keep the cores busy through those waits (on two cores,
# twice as many); every wait of a test is bounded for a machine busy with
# other work (tests/common/patience.h).
test_jobs=$((jobs + 2))

# The tests are GoogleTest cases: a QTest check (QVERIFY, QCOMPARE, QTRY_*)
# there only returns from the test on failure, which GoogleTest counts as a
# pass. Waits in window tests use QTest::qWaitFor inside an EXPECT or ASSERT.
if grep -rnE '\b(QVERIFY|QCOMPARE|QTRY_[A-Z_]+|QFAIL|QSKIP)\b' tests/; then
  echo "test.sh: QTest checks cannot fail a GoogleTest case; use EXPECT/ASSERT" >&2
  exit 1
fi
export QT_QPA_PLATFORM=offscreen

bash scripts/build.sh -DTAVELIN_BUILD_BENCH=ON -DTAVELIN_WERROR=ON
took "the build"
ctest --test-dir build --output-on-failure --parallel "$test_jobs" --timeout 600
took "the tests"

# ctest starts the tests that took longest in its last run first, so that
# none of them starts last and runs on alone. The sanitizer builds run the
# same tests, slower but in much the same proportions: each starts from the
# times of the run above.
test_times=Testing/Temporary/CTestCostData.txt
take_test_times() {
  mkdir -p "$1/$(dirname "$test_times")"
  cp "build/$test_times" "$1/$test_times"
}

# The sanitizer build: the tests only (the benchmarks measure speed, which
# the sanitizers distort). Qt keeps caches for the life of the process, so
# leak reports would be noise; every other finding stops the test.
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTAVELIN_BUILD_BENCH=OFF -DTAVELIN_WERROR=ON -DTAVELIN_SANITIZE=ON > /dev/null
cmake --build build-sanitize --parallel "$jobs"
took "the sanitizer build"
take_test_times build-sanitize
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-sanitize --output-on-failure --parallel "$test_jobs" --timeout 1200
took "the sanitizer tests"

# The ThreadSanitizer build: the logic libraries and their tests only.
# Debian's Qt is not built for the sanitizer and synchronises its threads in
# ways it cannot see, which would read as races. Every race, lock order
# inversion or misuse of a thread primitive stops the test that made it.
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVELIN_BUILD_UI=OFF \
  -DTAVELIN_BUILD_BENCH=OFF -DTAVELIN_WERROR=ON -DTAVELIN_SANITIZE=thread > /dev/null
cmake --build build-tsan --parallel "$jobs"
took "the ThreadSanitizer build"
take_test_times build-tsan
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  ctest --test-dir build-tsan --output-on-failure --parallel "$test_jobs" --timeout 1200
took "the ThreadSanitizer tests"

bash scripts/check-install.sh
took "the installed copy"
