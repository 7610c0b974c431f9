#!/usr/bin/env bash
# Installs what is missing, builds (warnings are errors) and runs every
# test, then checks that an installed copy runs on its own.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)

# The tests are GoogleTest cases: a QTest check (QVERIFY, QCOMPARE, QTRY_*)
# there only returns from the test on failure, which GoogleTest counts as a
# pass. Waits in window tests use QTest::qWaitFor inside an EXPECT or ASSERT.
if grep -rnE '\b(QVERIFY|QCOMPARE|QTRY_[A-Z_]+|QFAIL|QSKIP)\b' tests/; then
  echo "test.sh: QTest checks cannot fail a GoogleTest case; use EXPECT/ASSERT" >&2
  exit 1
fi
export QT_QPA_PLATFORM=offscreen

bash scripts/build.sh -DTAVELIN_BUILD_BENCH=ON -DTAVELIN_WERROR=ON
ctest --test-dir build --output-on-failure --parallel "$jobs" --timeout 600

bash scripts/check-install.sh
