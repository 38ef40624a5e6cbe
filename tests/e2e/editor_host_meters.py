#!/usr/bin/env python3
"""Meters in editor_host: samples screenshot pixels at the Bit Scope rows, the curve and the status light.

Usage (under tests/e2e/with-xvfb.sh): editor_host_meters.py <qvn_editor_host>
Every wait is a bounded poll on a condition; the host is ended by its PID.
"""

import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xsession  # noqa: E402
from xsession import wait_for  # noqa: E402

W, H = 453, 312
SCOPE_X = 211
BACKGROUND = 51  # the frame is cleared to 0.2 grey


def row_top(bit):
    from_top = 31 - bit
    return 4 + from_top * 7 + 4 * (from_top // 4)


def screenshot():
    return xsession.Shot(0, 0, W, H).at


def bar_pixel(shot, bit, inset_from_column):
    """A pixel inside the first channel's bar of a bit, inset_from_column points left of the label column."""
    return shot(SCOPE_X + 80 - inset_from_column, row_top(bit) + 3)


def coloured(p):
    return p[2] - p[0] > 15


def ghosted(p):
    return p[0] == p[1] == p[2] and 40 <= p[0] < BACKGROUND


def red(p):
    return p[0] > 140 and p[1] < 60 and p[2] < 60


def near(p, q, tolerance=10):
    return all(abs(a - b) <= tolerance for a, b in zip(p, q))


def curve_pixels(shot):
    return sum(1 for y in range(69, 123) for x in range(395, 449) if min(shot(x, y)) > 230)


def curve_region(shot):
    return [shot(x, y) for y in range(69, 123) for x in range(395, 449)]


def window_id():
    result = subprocess.run(["xdotool", "search", "--name", "Qvn editor host"], capture_output=True, text=True)
    ids = result.stdout.split()
    return ids[0] if ids else None


def main():
    binary = sys.argv[1]
    sandbox = xsession.Sandbox()
    host = xsession.EditorHost(binary, sandbox, editor=False)
    failures = []

    def check(what, ok):
        print(("ok   " if ok else "FAIL ") + what)
        if not ok:
            failures.append(what)

    try:
        wid = wait_for("the host window", window_id, alive=host.process)
        # 16 Bit, dither Optimal, shaping Optimal; a -6 dBFS sine.
        host.send("set 1 2")
        host.send("set 2 2")
        host.send("set 4 0")

        # The rows split at 16 bits once the setting has reached the sketch (the default setting splits elsewhere).
        shot = wait_for("output bit 20 in colour and input bit 10 ghosted",
                        lambda: (lambda s: s if coloured(bar_pixel(s, 20, 6)) and ghosted(bar_pixel(s, 10, 4)) else None)(
                            screenshot()), alive=host.process)
        check("output rows 16-31 in colour", all(coloured(bar_pixel(shot, b, 4)) for b in (16, 20, 24, 28)))
        # A float sine sets the lowest bits only near its zero crossings: its busy ghost rows are 8-15.
        ghosts = [bar_pixel(shot, b, 4) for b in (8, 10, 12, 15)]
        check(f"input rows ghosted {ghosts}", all(ghosted(p) for p in ghosts))
        check("rows 0-15 never in colour", not any(coloured(bar_pixel(shot, b, x)) for b in range(16) for x in (2, 8, 20)))
        light = shot(191 + 13, 199 + 3)
        check(f"status light shows its colour {light}",
              near(light, (178, 28, 58)) or near(light, (58, 147, 98)))
        check("curve shown at 16 Bit", curve_pixels(shot) > 20)

        host.send("signal fullscale")
        shot = wait_for("bit 31 red", lambda: (lambda s: s if red(bar_pixel(s, 31, 6)) else None)(screenshot()),
                        alive=host.process)
        check("bit 31 red at 0.3 of the bar length", red(bar_pixel(shot, 31, int(0.3 * 64) - 1)))
        host.send("signal sine")

        before = curve_region(shot)
        host.send("set 4 4")
        wait_for("the curve to move with noise shaping", lambda: curve_region(screenshot()) != before,
                 alive=host.process)
        check("curve moves with noise shaping", True)
        for what, command in (("32 Bit", "set 1 5"), ("Pass Thru", "set 1 6"), ("dither None", "set 2 0")):
            host.send(command)
            wait_for(f"the curve to hide at {what}", lambda: curve_pixels(screenshot()) == 0, alive=host.process)
            check(f"curve hidden at {what}", True)
            host.send("set 1 2")
            host.send("set 2 2")
            wait_for("the curve to show again", lambda: curve_pixels(screenshot()) > 20, alive=host.process)

        # Unmapping and mapping the window closes the GL context and opens a new one; the meters must run on.
        subprocess.run(["xdotool", "windowunmap", wid], check=True)
        wait_for("the unmapped window to leave the screen",
                 lambda: not coloured(bar_pixel(screenshot(), 20, 6)), alive=host.process)
        subprocess.run(["xdotool", "windowmap", wid], check=True)
        wait_for("bars after mapping again", lambda: coloured(bar_pixel(screenshot(), 20, 6)), alive=host.process)
        host.send("signal silence")
        wait_for("the bars to fall with silence after the new context",
                 lambda: not coloured(bar_pixel(screenshot(), 20, 6)), alive=host.process)
        host.send("signal sine")
        wait_for("the bars to rise again", lambda: coloured(bar_pixel(screenshot(), 20, 6)), alive=host.process)
        host.send("stats")
        stats = host.read_line()
        print(stats)
        check("a second GL context was made", "contexts 2" in stats)
    finally:
        host.end()
        sandbox.remove()

    if failures:
        print(f"{len(failures)} check(s) failed")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
