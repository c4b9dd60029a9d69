#!/usr/bin/env python3
"""Start-up time of the program under Wine, from process start to its window being shown,
next to Wine's own notepad in the same run (and with a 32,767-phrase config.txt).

Usage: bench/startup.py [--runs N] [--exe build/win64/src/app/win32/kvchat.exe]
Prints the median and the worst of N runs for each, and the ratios to notepad.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def wine_env(prefix, display):
    env = dict(os.environ)
    env.update(WINEPREFIX=prefix, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=",
               LANG="zh_CN.UTF-8", LC_ALL="zh_CN.UTF-8", DISPLAY=display)
    return env


def window_shown(title, env):
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", title], env=env,
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    return found.returncode == 0 and found.stdout.strip()


def time_start(command, cwd, title, env):
    """Seconds from starting the command to its window being visible; then ends it."""
    start = time.perf_counter()
    process = subprocess.Popen(command, cwd=cwd, env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    deadline = start + 30
    while not window_shown(title, env):
        if time.perf_counter() > deadline:
            raise RuntimeError(f"no window titled {title!r} after 30 s")
    elapsed = time.perf_counter() - start
    subprocess.run(["xdotool", "search", "--name", title, "windowkill"], env=env,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    process.kill()
    process.wait()
    # Let Wine tidy up the ended process before the next run.
    while window_shown(title, env):
        time.sleep(0.01)
    time.sleep(0.2)
    return elapsed


def big_config(lines):
    out = bytearray()
    for i in range(lines):
        out += f"phrase {i} ".encode() + "大家好，一起来玩吧".encode("gbk") + b"\r\n"
    return bytes(out)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--exe", default=os.path.join(ROOT, "build/win64/src/app/win32/kvchat.exe"))
    args = parser.parse_args()

    work = tempfile.mkdtemp(prefix="kvchat-startup-")
    prefix = os.path.join(ROOT, "build/bench-prefix")
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", "1", "-screen", "0", "1920x1080x24", "-nolisten",
                             "tcp"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    display = ":" + xvfb.stdout.readline().decode().strip()
    env = wine_env(prefix, display)
    try:
        if not os.path.exists(os.path.join(prefix, "system.reg")):
            subprocess.run([os.path.join(ROOT, "scripts/lib/make-wine-prefix"), prefix], env=env,
                           check=True)
        server = subprocess.Popen(["wineserver", "-p", "-f"], env=env)
        plain = os.path.join(work, "plain")
        big = os.path.join(work, "big")
        for folder in (plain, big):
            os.makedirs(folder)
            shutil.copy(args.exe, folder)
        with open(os.path.join(big, "config.txt"), "wb") as f:
            f.write(big_config(32767))

        title = "KESTRELVORN"
        cases = {
            "notepad": (["wine", "notepad.exe"], work, "Notepad|记事本"),
            "kvchat": (["wine", "kvchat.exe"], plain, title),
            "kvchat, 32767 phrases": (["wine", "kvchat.exe"], big, title),
        }
        times = {name: [] for name in cases}
        time_start(*cases["notepad"], env)  # warm up Wine itself
        for _ in range(args.runs):
            for name, (command, cwd, window) in cases.items():
                times[name].append(time_start(command, cwd, window, env))

        base = statistics.median(times["notepad"])
        print(f"start-up to window shown, {args.runs} runs each (seconds)")
        print(f"{'program':<24}{'median':>10}{'worst':>10}{'vs notepad':>12}")
        for name, values in times.items():
            median = statistics.median(values)
            print(f"{name:<24}{median:>10.3f}{max(values):>10.3f}{median / base:>11.2f}x")
        server.kill()
    finally:
        subprocess.run(["wineserver", "-k"], env=env, stderr=subprocess.DEVNULL)
        xvfb.kill()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
