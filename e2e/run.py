#!/usr/bin/env python3
"""Runs the e2e tests (e2e/test_*.py) in one shared Wine session.

    python3 e2e/run.py [--build-dir DIR] [--app EXE] [-k TEXT] [--keep] [test_module ...]

Prints one line per test and ends with "N passed, N failed" (", N skipped" when some were
skipped); the exit code is non-zero when a test failed or errored.
"""

from __future__ import annotations

import argparse
import os
import subprocess
import sys
import time
import unittest
from pathlib import Path

HERE = Path(__file__).resolve().parent


class LineResult(unittest.TestResult):
    """One line per test: PASS/FAIL/ERROR/SKIP, its name and its time; details at the end."""

    def __init__(self, stream):
        super().__init__()
        self.stream = stream
        self.passed = 0
        self._started = 0.0

    def startTest(self, test):
        super().startTest(test)
        self._started = time.monotonic()

    def _line(self, verdict: str, test, note: str = "") -> None:
        elapsed = time.monotonic() - self._started
        suffix = f" - {note}" if note else ""
        self.stream.write(f"{verdict:5} {test.id()} ({elapsed:.2f}s){suffix}\n")
        self.stream.flush()

    def addSuccess(self, test):
        super().addSuccess(test)
        self.passed += 1
        self._line("PASS", test)

    def addFailure(self, test, err):
        super().addFailure(test, err)
        self._line("FAIL", test)

    def addError(self, test, err):
        super().addError(test, err)
        self._line("ERROR", test)

    def addSkip(self, test, reason):
        super().addSkip(test, reason)
        self._line("SKIP", test, reason)

    def addSubTest(self, test, subtest, err):
        super().addSubTest(test, subtest, err)
        if err is not None:
            verdict = "FAIL" if issubclass(err[0], test.failureException) else "ERROR"
            self._line(verdict, subtest)


def _filtered(suite: unittest.TestSuite, needle: str) -> unittest.TestSuite:
    kept = unittest.TestSuite()
    for item in suite:
        if isinstance(item, unittest.TestSuite):
            kept.addTests(_filtered(item, needle))
        elif needle in item.id():
            kept.addTest(item)
    return kept


def report(result: LineResult, run_name: str, started: float) -> int:
    """Prints the details of failures and the summary line ("N passed, N failed"); returns the
    exit code: non-zero when a test failed or errored, or when nothing ran."""
    for verdict, problems in (("FAIL", result.failures), ("ERROR", result.errors)):
        for test, trace in problems:
            print(f"\n==== {verdict}: {test.id() if test else 'setup'}\n{trace}")
    failed = len(result.failures) + len(result.errors)
    skipped = len(result.skipped)
    print(f"\n{run_name} took {time.monotonic() - started:.1f}s")
    summary = f"{result.passed} passed, {failed} failed"
    if skipped:
        summary += f", {skipped} skipped"
    print(summary)
    return 1 if failed or (result.passed == 0 and not skipped) else 0


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build-dir", help="the win64 build (default: $KVCHAT_BUILD_DIR or "
                        "build/win64)")
    parser.add_argument("--app", help="the program's .exe (default: <build>/src/app/win32/"
                        "kvchat.exe)")
    parser.add_argument("-k", dest="needle", help="run only tests whose id contains this")
    parser.add_argument("--keep", action="store_true", help="keep the session folder")
    parser.add_argument("modules", nargs="*", help="test modules (default: all test_*.py)")
    options = parser.parse_args()
    if options.build_dir:
        os.environ["KVCHAT_BUILD_DIR"] = str(Path(options.build_dir).resolve())
    if options.app:
        os.environ["KVCHAT_APP"] = str(Path(options.app).resolve())
    if options.keep:
        os.environ["KVCHAT_E2E_KEEP"] = "1"

    sys.path.insert(0, str(HERE))
    import harness  # after the environment is set

    loader = unittest.TestLoader()
    if options.modules:
        names = [Path(module).stem for module in options.modules]
        suite = loader.loadTestsFromNames(names)
    else:
        suite = loader.discover(str(HERE), pattern="test_*.py", top_level_dir=str(HERE))
    if options.needle:
        suite = _filtered(suite, options.needle)

    result = LineResult(sys.stdout)
    started = time.monotonic()
    try:
        harness.require_tools()
        # The session (the prefix template on a new machine, the display, the driver and the
        # warm-up) is made before the first case, so that no case's waits pay for it.
        harness.session()
        print(f"e2e session ready after {time.monotonic() - started:.1f}s", flush=True)
        suite.run(result)
    except (harness.HarnessError, OSError, subprocess.SubprocessError) as problem:
        print(f"ERROR e2e environment: {problem}")
        result.errors.append((None, str(problem)))
    finally:
        harness.shutdown()

    return report(result, "e2e run", started)


if __name__ == "__main__":
    sys.exit(main())
