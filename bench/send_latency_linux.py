#!/usr/bin/env python3
"""What a send of the Linux program adds to its 550 ms of fixed waits, measured where the keys
are handled: the X server's own times of the key events, recorded by the stand-in game, under
Xvfb with openbox.

For each of N sends (Enter pressed in the input box) it takes the server time of that Enter
press, of the send's first key event (Alt down, after 150 ms of clipboard waits) and of its
last (Enter up), and prints the median and the worst of what lies beyond the specified waits.

Usage: bench/send_latency_linux.py [--sends N]   (needs the linux-gui build and the probe:
cmake -S e2e/linux/probe -B build/e2e-linux && cmake --build build/e2e-linux)
"""
import argparse
import os
import statistics
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                                "e2e", "linux"))

import xsession  # noqa: E402
from program import KvChat  # noqa: E402
from test_sending import family, park_lefts  # noqa: E402

WAIT_BEFORE_FIRST_KEY_MS = 150
WAITS_IN_ALL_MS = 550


def one_send(session, game, kv, number):
    """The server times of the trigger, the first and the last key event of one send."""
    game.activate()
    kv.type_into_input(f"bench {number}")
    mark = game.mark()
    session.key("Return")
    game.wait_for(lambda r: r.kind == "chat", since=mark, what=f"send {number} in the game")
    kv.wait_left(park_lefts())
    keys = [r for r in game.since(mark) if r.kind == "rec"]
    trigger = next(r for r in keys if family(r) == "Enter" and r.down)
    first = next(r for r in keys if family(r) == "Alt" and r.down)
    last = [r for r in keys if family(r) == "Enter" and not r.down][-1]
    return trigger.time, first.time, last.time


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--sends", type=int, default=20)
    args = parser.parse_args()

    session = xsession.session()
    game = session.start_game()
    to_first, to_last = [], []
    try:
        kv = KvChat()
        one_send(session, game, kv, "warm-up")  # the first send pays for font and code loading
        for number in range(args.sends):
            trigger, first, last = one_send(session, game, kv, number)
            to_first.append(first - trigger - WAIT_BEFORE_FIRST_KEY_MS)
            to_last.append(last - trigger - WAITS_IN_ALL_MS)
        kv.stop()
    finally:
        game.stop()
        xsession.shutdown()

    print(f"time beyond the specified waits, {args.sends} sends (ms; target: at most 5 median)")
    print(f"{'':34}{'median':>8}{'worst':>8}")
    print(f"{'key press to first key event':34}{statistics.median(to_first):>8.1f}"
          f"{max(to_first):>8}")
    print(f"{'key press to last key event':34}{statistics.median(to_last):>8.1f}"
          f"{max(to_last):>8}")


if __name__ == "__main__":
    main()
