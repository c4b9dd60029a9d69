#!/usr/bin/env python3
"""Start-up time of the Linux program, from process start to its window being shown (mapped by
the window manager), next to xterm's in the same run, under the same Xvfb and openbox (and with
a 32,767-phrase config.txt).

Usage: bench/startup_linux.py [--runs N] [--program build/linux-gui/src/app/qt/kvchat]
Needs xvfb, openbox, xterm and xdotool.
Prints the median and the worst of N runs for each, and the ratios to xterm.
"""
import argparse
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from startup import big_config  # noqa: E402  the same large config.txt as the Windows figures


def window_shown(match, env):
    found = subprocess.run(["xdotool", "search", "--onlyvisible", *match], env=env,
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    return found.returncode == 0 and found.stdout.strip()


def time_start(command, cwd, match, env):
    """Seconds from starting the command to its window being visible; then ends it."""
    start = time.perf_counter()
    process = subprocess.Popen(command, cwd=cwd, env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    deadline = start + 30
    while not window_shown(match, env):
        if time.perf_counter() > deadline:
            process.kill()
            raise RuntimeError(f"no window for {command[0]} after 30 s")
    elapsed = time.perf_counter() - start
    process.send_signal(signal.SIGTERM)
    process.wait()
    while window_shown(match, env):
        time.sleep(0.01)
    time.sleep(0.2)
    return elapsed


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--program", default=os.path.join(ROOT, "build/linux-gui/src/app/qt/kvchat"))
    args = parser.parse_args()

    work = tempfile.mkdtemp(prefix="kvchat-startup-linux-")
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", "1", "-screen", "0", "1920x1080x24", "-nolisten",
                             "tcp"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    display = ":" + xvfb.stdout.readline().decode().strip()
    env = dict(os.environ, DISPLAY=display, HOME=os.path.join(work, "home"),
               XDG_CONFIG_HOME=os.path.join(work, "config"),
               XDG_RUNTIME_DIR=os.path.join(work, "runtime"))
    for folder in ("home", "config", "runtime"):
        os.makedirs(os.path.join(work, folder), mode=0o700)
    openbox = subprocess.Popen(["openbox", "--sm-disable"], env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    try:
        time.sleep(1)  # the window manager is up
        plain = os.path.join(work, "plain")
        big = os.path.join(work, "big")
        for folder in (plain, big):
            os.makedirs(folder)
            shutil.copy(args.program, folder)
        shutil.copy(os.path.join(ROOT, "package/config.txt"), plain)
        with open(os.path.join(big, "config.txt"), "wb") as f:
            f.write(big_config(32767))

        ours = ["--classname", "^kvchat$"]
        cases = {
            "xterm": (["xterm"], work, ["--class", "^XTerm$"]),
            "kvchat": ([os.path.join(plain, "kvchat")], plain, ours),
            "kvchat, 32767 phrases": ([os.path.join(big, "kvchat")], big, ours),
        }
        times = {name: [] for name in cases}
        for name, case in cases.items():
            time_start(*case, env)  # warm up: libraries and fonts in the page cache
        for _ in range(args.runs):
            for name, case in cases.items():
                times[name].append(time_start(*case, env))

        base = statistics.median(times["xterm"])
        print(f"start-up to window shown under Xvfb and openbox, {args.runs} runs each (seconds)")
        print(f"{'program':<24}{'median':>10}{'worst':>10}{'vs xterm':>12}")
        for name, values in times.items():
            median = statistics.median(values)
            print(f"{name:<24}{median:>10.3f}{max(values):>10.3f}{median / base:>11.2f}x")
    finally:
        openbox.terminate()
        openbox.wait()
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
