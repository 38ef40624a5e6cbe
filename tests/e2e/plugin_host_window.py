#!/usr/bin/env python3
"""The LV2 or VST3 build opens the editor in qvn_plugin_host's window mode, as a user runs it under plain
xvfb-run: on a bare X server, without a window manager or any of its atoms.

Usage (under tests/e2e/with-xvfb.sh): plugin_host_window.py <qvn_plugin_host> <bundle> <golden PNG> <artifacts folder>

The server must be bare when the script starts (one bundle per server). Each run starts the tool in a fresh
sandboxed HOME with a TMPDIR of its own, with the pointer away from where the window opens. The window must
hold the editor's OpenGL child window at 453 x 312, drawn as the Standalone's golden shows the editor at
100 % (but for the power button's focus ring) with no input at all (no pointer motion); ending the tool's standard input must close the window and end the tool
with status 0. A second run is ended by SIGTERM: the tool exits with 128 + 15. Neither run may leave a file
in its TMPDIR. Every process is ended by its PID.
"""

import os
import signal
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xsession  # noqa: E402
from xsession import wait_for  # noqa: E402

WIDTH, HEIGHT = 453, 312
# Pixels of the editor allowed to differ from its golden beyond the per-channel fuzz.
GOLDEN_TOLERANCE = 0.004
# JUCE's LV2 host passes the keyboard focus into the UI when it embeds it (XEmbed), and the editor rings
# its power button; the comparison leaves out that ring (left, top, right, bottom in editor points).
FOCUS_RING_AREA = (386, 145, 453, 217)


def without_focus_ring(shot):
    """The shot with the focus ring's area blacked out."""
    left, top, right, bottom = FOCUS_RING_AREA
    pixels = bytearray(shot.pixels)
    for y in range(top, bottom):
        start = (y * shot.width + left) * 3
        pixels[start:start + (right - left) * 3] = bytes((right - left) * 3)
    shot.pixels = bytes(pixels)
    return shot


def golden_without_focus_ring(golden, artifacts):
    left, top, right, bottom = FOCUS_RING_AREA
    masked = os.path.join(artifacts, "plugin-host-golden.png")
    subprocess.run(["convert", golden, "-fill", "black", "-draw", f"rectangle {left},{top} {right - 1},{bottom - 1}",
                    masked], check=True, timeout=xsession.PATIENCE)
    return masked


def editor_window():
    """The GL child window of the tool's top-level window, once one of the editor's size is mapped."""
    for window in xsession.window_tree():
        if window.name and window.name.startswith("Qvn Tessaline 3 ("):
            for child in xsession.unnamed_children(window.id):
                if (child.width, child.height) == (WIDTH, HEIGHT):
                    return child
    return None


class Run:
    """One run of the tool's window command in its own sandbox."""

    def __init__(self, tool, bundle):
        self.sandbox = xsession.Sandbox()
        self.temporary = os.path.join(self.sandbox.home, "tmp")
        os.makedirs(self.temporary)
        self.name = os.path.basename(bundle)
        self.process = xsession.Process([tool, bundle, "window"], env=self.sandbox.env(TMPDIR=self.temporary),
                                        stdin=subprocess.PIPE, stdout=subprocess.DEVNULL)

    def wait_for_editor(self):
        return wait_for(f"the editor's {WIDTH} x {HEIGHT} OpenGL window of {self.name}", editor_window,
                        interval=0.2, alive=self.process)

    def wait_for_exit(self, why, expected):
        wait_for(f"the tool to end after {why}", lambda: self.process.poll() is not None, interval=0.1)
        if self.process.returncode != expected:
            raise AssertionError(f"qvn_plugin_host exited with {self.process.returncode} after {why}, not {expected}")
        left = os.listdir(self.temporary)
        if left:
            raise AssertionError(f"left in TMPDIR after {why}: {left}")

    def end(self):
        self.process.end()
        self.sandbox.remove()


def drawn_without_input(tool, bundle, golden, artifacts):
    run = Run(tool, bundle)
    try:
        gl = run.wait_for_editor()
        allowed = int(WIDTH * HEIGHT * GOLDEN_TOLERANCE)
        masked_golden = golden_without_focus_ring(golden, artifacts)
        differing = []

        def matches():
            differing.append(xsession.differing_pixels(masked_golden, without_focus_ring(xsession.shot_of(gl)),
                                                       artifacts, "plugin-host-" + os.path.splitext(run.name)[1][1:]))
            return differing[-1] <= allowed

        try:
            wait_for("the editor drawn as its golden shows it", matches, interval=0.5, alive=run.process)
        except AssertionError as error:
            raise AssertionError(f"{error} ({differing[-1] if differing else '?'} pixels differ, {allowed} allowed)")
        run.process.popen.stdin.close()
        run.wait_for_exit("its input ended", 0)
        print(f"ok   {run.name}: the editor drew at {WIDTH} x {HEIGHT} without input "
              f"({differing[-1]} pixels off the golden) and closed cleanly", flush=True)
    finally:
        run.end()


def ended_by_sigterm(tool, bundle):
    run = Run(tool, bundle)
    try:
        run.wait_for_editor()
        os.kill(run.process.pid, signal.SIGTERM)
        run.wait_for_exit("SIGTERM", 128 + signal.SIGTERM)
        print(f"ok   {run.name}: SIGTERM closed the window, status {128 + signal.SIGTERM}, TMPDIR empty", flush=True)
    finally:
        run.end()


def main():
    tool, bundle, golden, artifacts = sys.argv[1:5]
    os.makedirs(artifacts, exist_ok=True)
    present = xsession.window_manager_atoms_present()
    if present:
        print(f"FAIL the X server is not bare: {present} exist", flush=True)
        return 1
    # Far from the window, which opens at (0, 0): the editor must draw without pointer motion over it.
    subprocess.run(["xdotool", "mousemove", "1279", "1023"], check=True, timeout=xsession.PATIENCE)
    failed = False
    for check in (lambda: drawn_without_input(tool, bundle, golden, artifacts), lambda: ended_by_sigterm(tool, bundle)):
        try:
            check()
        except AssertionError as error:
            print(f"FAIL {os.path.basename(bundle)}: {error}", flush=True)
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
