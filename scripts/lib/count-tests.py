"""Reads a test stage's output and prints "<passed> <failed>" from the runners' own summaries:
ctest, GoogleTest and the end-to-end runner."""
import re
import sys

passed = failed = 0
for line in sys.stdin:
    line = line.strip()
    ctest = re.search(r"tests passed, (\d+) tests failed out of (\d+)", line)
    if ctest:
        failed += int(ctest.group(1))
        passed += int(ctest.group(2)) - int(ctest.group(1))
        continue
    gtest_passed = re.match(r"\[  PASSED  \] (\d+) tests?\.", line)
    if gtest_passed:
        passed += int(gtest_passed.group(1))
        continue
    gtest_failed = re.match(r"\[  FAILED  \] (\d+) tests?, listed below", line)
    if gtest_failed:
        failed += int(gtest_failed.group(1))
        continue
    plain = re.match(r"(?:\w+: )?(\d+) passed, (\d+) failed", line)
    if plain:
        passed += int(plain.group(1))
        failed += int(plain.group(2))
print(passed, failed)
