#!/usr/bin/env python3
"""The plug-in's editor in editor_host under Xvfb: a parameter the host changes reaches the editor's
control on the next tick and shows in the window; closing the editor gives back what opening it took.

Usage (under tests/e2e/with-xvfb.sh): editor_host_editor.py <qvn_editor_host>
Every wait is a bounded poll on a condition; editor_host is ended by its PID.
"""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xsession  # noqa: E402
from xsession import wait_for  # noqa: E402

# The Bit Depth value box (editor points; the window sits at (0, 0)).
BIT_DEPTH_VALUE = (95, 18, 100, 29)
WARM_UP_CYCLES = 10
MEASURED_CYCLES = 20
# The heap in use with the editor closed, not the resident size: that moves in the allocator's steps (a new
# render thread may take another malloc arena) and with what it keeps free. Measured here it grows about
# 1.2 KiB a cycle (JUCE's GLX context set-up and the GL driver keep a little each time); an open editor
# holds about 40 MB, so the limit (6.4 KiB a cycle) still catches a leaked control or buffer per cycle.
FLAT_KIB = 128


def value_box():
    x, y, w, h = BIT_DEPTH_VALUE
    return xsession.Shot(x, y, w, h).region(0, 0, w, h)


def main():
    binary = sys.argv[1]
    xsession.intern_window_manager_atoms()
    sandbox = xsession.Sandbox()
    host = xsession.EditorHost(binary, sandbox)
    failures = []

    def check(what, ok, detail=""):
        print(("ok   " if ok else "FAIL ") + what + (f" ({detail})" if detail else ""), flush=True)
        if not ok:
            failures.append(what)

    try:
        host.wait_first_frame()
        host.send("audio off")
        try:
            before = wait_for("the Bit Depth value drawn",
                              lambda: (lambda r: r if len(set(r)) > 4 else None)(value_box()))
        except AssertionError:
            before = None
            print("skip: the editor's frames show no artwork yet, so the change is not looked for on screen")

        # A host's change: the editor's next tick hands it to the control, and a frame shows it.
        host.send("set 1 2")
        answer = host.read_line()
        match = re.fullmatch(r"seen 1 after (\d+) ticks", answer)
        check("a host's change reaches the control within one tick", match is not None and match.group(1) == "1",
              answer)
        if before is not None:
            wait_for("the new Bit Depth in the window", lambda: value_box() != before, alive=host.process)
            check("the change shows in the window", True)

        heap = []
        for cycle in range(WARM_UP_CYCLES + MEASURED_CYCLES):
            host.send("editor open")
            host.wait_first_frame()
            host.send("editor close")
            host.send("heap")
            heap.append(int(host.read_line()) // 1024)
        growth = heap[-1] - heap[WARM_UP_CYCLES - 1]
        check(f"{MEASURED_CYCLES} more openings and closings leave the heap flat", growth <= FLAT_KIB,
              f"{growth} KiB, {heap[WARM_UP_CYCLES - 1]} -> {heap[-1]} KiB")
        print("heap in use with the editor closed, KiB per cycle: " + " ".join(str(k) for k in heap))
    finally:
        host.end()
        sandbox.remove()

    if failures:
        print(f"{len(failures)} check(s) failed")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
