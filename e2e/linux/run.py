#!/usr/bin/env python3
"""Runs the end-to-end tests of the Linux program (e2e/linux/test_*.py) in one shared session:
Xvfb with openbox, the stand-in game, the program with its probe.

    python3 e2e/linux/run.py [--app BINARY] [--probe SO] [-k TEXT] [--keep] [test_module ...]

Prints one line per test and ends with "N passed, N failed" (", N skipped" when some were
skipped); the exit code is non-zero when a test failed or errored, or when nothing ran.
"""

from __future__ import annotations

import argparse
import importlib.util
import os
import sys
import time
import unittest
from pathlib import Path

HERE = Path(__file__).resolve().parent


def windows_runner():
    """The Windows suite's runner, for its one-line-per-test result, its filter and its report."""
    spec = importlib.util.spec_from_file_location("windows_e2e_run", HERE.parent / "run.py")
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def warm_up(xsession, program) -> None:
    """Starts the session and one Qt and one Tk window before the first case, so that the
    first run on a machine builds its font caches here and not inside a timed case."""
    session = xsession.session()
    game = session.start_game()
    game.stop()
    fixture = program.probe_library().parent / "probe_fixture"
    if fixture.is_file():
        process = session.spawn([str(fixture), "warm-up"], name="warm-up")
        try:
            session.wait_client(lambda w: session.window_pid(w) == process.pid, 60,
                                what="the warm-up Qt window")
        finally:
            xsession.stop_process(process)


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--app", help="the program (default: $KVCHAT_LINUX_APP or "
                        "build/linux-gui/src/app/qt/kvchat)")
    parser.add_argument("--probe", help="kvprobe.so (default: $KVCHAT_PROBE or "
                        "build/e2e-linux/kvprobe.so)")
    parser.add_argument("-k", dest="needle", help="run only tests whose id contains this")
    parser.add_argument("--keep", action="store_true", help="keep the session folders")
    parser.add_argument("modules", nargs="*", help="test modules (default: all test_*.py)")
    options = parser.parse_args()
    if options.app:
        os.environ["KVCHAT_LINUX_APP"] = str(Path(options.app).resolve())
    if options.probe:
        os.environ["KVCHAT_PROBE"] = str(Path(options.probe).resolve())
    if options.keep:
        os.environ["KVCHAT_E2E_KEEP"] = "1"

    runner = windows_runner()
    sys.path.insert(0, str(HERE))
    import program  # after the environment is set
    import xsession

    loader = unittest.TestLoader()
    if options.modules:
        suite = loader.loadTestsFromNames([Path(module).stem for module in options.modules])
    else:
        suite = loader.discover(str(HERE), pattern="test_*.py", top_level_dir=str(HERE))
    if options.needle:
        suite = runner._filtered(suite, options.needle)

    result = runner.LineResult(sys.stdout)
    started = time.monotonic()
    try:
        xsession.require_tools()
        warm_up(xsession, program)
        print(f"session ready on {xsession.session().display} after "
              f"{time.monotonic() - started:.1f}s")
        suite.run(result)
    except xsession.HarnessError as problem:
        print(f"ERROR e2e environment: {problem}")
        result.errors.append((None, str(problem)))
    finally:
        xsession.shutdown()

    return runner.report(result, "Linux e2e run", started)


if __name__ == "__main__":
    sys.exit(main())
