#!/usr/bin/env python3
"""What a send adds to its 550 ms of fixed waits, measured where the keys arrive: in the
stand-in game's keyboard hook, under Wine.

For each of N sends (Enter pressed in the input box) it takes the time of that Enter press,
the time of the send's first key event (Alt down, after 150 ms of clipboard waits) and of its
last (Enter up), and prints the median and the worst of what lies beyond the specified waits.

Usage: bench/send_latency.py [--sends N]   (needs the win64 build)
"""
import argparse
import os
import statistics
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "e2e"))

import harness  # noqa: E402
from kvchat import PARK_LEFT, KvChat  # noqa: E402

WAIT_BEFORE_FIRST_KEY_MS = 150
WAITS_IN_ALL_MS = 550


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--sends", type=int, default=20)
    args = parser.parse_args()

    game = harness.start_game()
    kv = KvChat()
    driver = kv.driver
    to_first, to_last = [], []
    try:
        for number in range(args.sends):
            kv.activate()
            driver.set_text(kv.input_box, f"bench {number}")
            mark = game.mark()
            driver.keys(harness.VK_RETURN)
            try:
                game.wait_for(lambda r: r.kind == "chat", since=mark, what="the chat line")
            except TimeoutError:
                boxes = kv.message_boxes()
                raise SystemExit(f"send {number} did not arrive; caption {kv.info()['caption']!r}, "
                                 f"boxes {[b['statics'] for b in boxes]}, "
                                 f"game saw {[r.raw for r in game.since(mark)][:30]}")
            harness.wait_for_value(kv.left, PARK_LEFT, "the window's left edge")
            keys = [r for r in game.since(mark) if r.kind == "ll" and r.injected]
            trigger = next(r for r in keys if r.vk == harness.VK_RETURN and r.down)
            first = next(r for r in keys if r.vk == harness.VK_MENU and r.down)
            last = [r for r in keys if r.vk == harness.VK_RETURN and not r.down][-1]
            to_first.append(first.time - trigger.time - WAIT_BEFORE_FIRST_KEY_MS)
            to_last.append(last.time - trigger.time - WAITS_IN_ALL_MS)
    finally:
        kv.stop()
        game.stop()
        harness.shutdown()

    print(f"time beyond the specified waits, {args.sends} sends (ms; target: at most 5)")
    print(f"{'':34}{'median':>8}{'worst':>8}")
    print(f"{'key press to first key event':34}{statistics.median(to_first):>8.1f}{max(to_first):>8}")
    print(f"{'key press to last key event':34}{statistics.median(to_last):>8.1f}{max(to_last):>8}")


if __name__ == "__main__":
    main()
