#!/usr/bin/env python3
"""The editor on a display without usable OpenGL, in hosts without an X error handler of their own
(editor_host, and qvn_plugin_host's window mode with the LV2 and VST3 builds): the host lives on, the window
shows the background alone (in editor_host, with no OpenGL child window), the editor still follows the host,
a pointer resting on a control pops no tip over the bare panel, and the host ends cleanly.

Usage, on a server without GLX or with the OpenGL version held below 3.2:
  with-xvfb.sh --without-glx editor_without_gl.py <artifacts> <qvn_editor_host> <qvn_plugin_host> <bundle>...
  MESA_GL_VERSION_OVERRIDE=3.1 with-xvfb.sh editor_without_gl.py <artifacts> <qvn_editor_host> <qvn_plugin_host> <bundle>...
A window that does not show the background leaves its shot in <artifacts>.
Every wait is a bounded poll on a condition; every process is ended by its PID.
"""

import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xsession  # noqa: E402
from xsession import wait_for  # noqa: E402

WIDTH, HEIGHT = 453, 312
# Points of plain artwork of the light panel: under the Dither row's name, the main toolbar band.
PANEL_POINTS = [(30, 120), (40, 266)]
# The Bit Depth value box, and its middle, where the control's tip belongs.
BIT_DEPTH_VALUE = (95, 18, 100, 29)
BIT_DEPTH_VALUE_CENTRE = (145, 32)
# A tip shows 700 ms after the pointer comes to rest; twice that passes without one.
TIP_WAIT_SECONDS = 1.4

failures = []


def check(what, ok, detail=""):
    print(("ok   " if ok else "FAIL ") + what + (f" ({detail})" if detail else ""), flush=True)
    if not ok:
        failures.append(what)


def background_only(x, y):
    """The light panel's artwork at (x, y), JUCE-painted, without the values the controls draw through OpenGL:
    the Bit Depth value box holds the plain backdrop alone."""
    shot = xsession.Shot(x, y, WIDTH, HEIGHT)
    vx, vy, vw, vh = BIT_DEPTH_VALUE
    plain_value_box = len(set(shot.region(vx + 3, vy + 3, vw - 6, vh - 6))) <= 4
    panel = all(sum(shot.at(px, py)) / 3 > 170 for px, py in PANEL_POINTS)
    return shot.distinct_colours() > 20 and panel and plain_value_box


def no_gl_window(top_level_id):
    """No unnamed window of the editor's size below editor_host's window, where the OpenGL child would be."""
    return not any((c.width, c.height) == (WIDTH, HEIGHT) for c in xsession.unnamed_children(top_level_id))


def no_tip_over(x, y, alive):
    """Rests the pointer on the Bit Depth value of an editor at (x, y); true when the screen around it stays
    as it was for twice the tip's delay."""
    px, py = x + BIT_DEPTH_VALUE_CENTRE[0], y + BIT_DEPTH_VALUE_CENTRE[1]
    subprocess.run(["xdotool", "mousemove", str(px), str(py)], check=True, timeout=xsession.PATIENCE)
    area = (x, y, WIDTH + 200, HEIGHT + 100)
    rested = xsession.Shot(*area).pixels
    try:
        wait_for("a tip over the panel", lambda: xsession.Shot(*area).pixels != rested, TIP_WAIT_SECONDS,
                 interval=0.1, alive=alive)
        return False
    except AssertionError:
        if alive.poll() is not None:
            raise
        return True
    finally:
        subprocess.run(["xdotool", "mousemove", "1270", "1010"], check=True, timeout=xsession.PATIENCE)


def editor_host_row(binary):
    sandbox = xsession.Sandbox()
    host = None
    try:
        host = xsession.EditorHost(binary, sandbox)
        window = wait_for("editor_host's window", lambda: xsession.top_level_named("Qvn editor host"),
                          alive=host.process)
        wait_for("the background painted", lambda: background_only(0, 0), interval=0.25, alive=host.process)
        check("editor_host: the background shows", True)
        check("editor_host: no OpenGL window is made", no_gl_window(window))

        host.send("set 1 2")
        answer = host.read_line()
        check("editor_host: a host's change still reaches the control at the next tick",
              re.fullmatch(r"seen 1 after 1 ticks", answer) is not None, answer)
        check("editor_host: a pointer resting on a control pops no tip", no_tip_over(0, 0, host.process))

        host.send("editor close")
        host.send("editor open")
        wait_for("the background painted again", lambda: background_only(0, 0), interval=0.25, alive=host.process)
        check("editor_host: a second editor shows the background too", True)
    except AssertionError as error:
        check(f"editor_host: {error}", False)
    finally:
        if host is not None:
            code = host.end()
            check("editor_host: ends with status 0", code == 0, f"status {code}")
        sandbox.remove()


def plugin_host_row(tool, bundle, artifacts):
    name = os.path.basename(bundle)
    sandbox = xsession.Sandbox()
    process = xsession.Process([tool, bundle, "window"], env=sandbox.env(), stdin=subprocess.PIPE,
                               stdout=subprocess.DEVNULL)
    try:
        def tool_window():
            for window in xsession.window_tree():
                if window.name and window.name.startswith("Qvn Tessaline 3 (") and window.width >= WIDTH:
                    return window
            return None

        window = wait_for(f"the window of {name}", tool_window, interval=0.2, alive=process)
        # The editor fills the tool's window from its top-left corner.
        try:
            wait_for("the background painted", lambda: background_only(window.x, window.y), interval=0.25,
                     alive=process)
        except AssertionError:
            xsession.Shot(window.x, window.y, WIDTH, HEIGHT).save_png(os.path.join(artifacts, name + "-actual.png"))
            print(f"   {window}; its shot is in {artifacts}", flush=True)
            raise
        check(f"{name}: the background shows", True)
        check(f"{name}: a pointer resting on a control pops no tip", no_tip_over(window.x, window.y, process))

        process.popen.stdin.close()
        wait_for("the tool to end after its input ended", lambda: process.poll() is not None)
        check(f"{name}: the tool ends with status 0", process.returncode == 0, f"status {process.returncode}")
    except AssertionError as error:
        check(f"{name}: {error}", False)
    finally:
        process.end()
        sandbox.remove()


def main():
    artifacts, editor_host, plugin_host, bundles = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
    os.makedirs(artifacts, exist_ok=True)
    # The hosted editors first, from a server as bare as with-xvfb.sh starts it; editor_host makes the window
    # manager's atoms it needs itself.
    for bundle in bundles:
        plugin_host_row(plugin_host, bundle, artifacts)
    editor_host_row(editor_host)
    if failures:
        print(f"{len(failures)} check(s) failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
