"""What the end-to-end scripts share: a sandboxed HOME, processes ended by their PID, bounded waits,
windows found through `xwininfo -tree`, keys and clicks through xdotool, screenshots through ImageMagick,
a system theme through xsettingsd, and editor_host driven through its standard input.

The X server comes from tests/e2e/with-xvfb.sh ($DISPLAY); nothing here sleeps for a fixed time except
between the polls of a bounded wait.
"""

import ctypes
import ctypes.util
import json
import os
import re
import select
import shutil
import signal
import subprocess
import tempfile
import time

# The exit code CTest reads as "skipped" (SKIP_RETURN_CODE).
SKIPPED = 77


class Skip(Exception):
    """A check the build under test cannot do yet; the message says why."""


# The bound of every wait: software GL on a loaded machine can take many seconds for what takes milliseconds
# on an idle one, and a poll returns as soon as its condition holds, so a long bound costs nothing.
PATIENCE = 60.0


def wait_for(what, condition, timeout=PATIENCE, interval=0.05, alive=None):
    """Polls condition() until it returns something true (returned) or the timeout passes (raises).
    alive, when given, is a process whose exit ends the wait early."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if alive is not None and alive.poll() is not None:
            raise AssertionError(f"the process exited (code {alive.returncode}) while waiting for: {what}")
        if time.monotonic() >= deadline:
            raise AssertionError(f"timed out after {timeout} s waiting for: {what}")
        time.sleep(interval)


def _xlib():
    x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XGetSelectionOwner.restype = ctypes.c_ulong
    x11.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    return x11


class _Connection:
    def __init__(self):
        self.x11 = _xlib()
        self.display = self.x11.XOpenDisplay(None)
        if not self.display:
            raise AssertionError("cannot open the X display (DISPLAY=%s)" % os.environ.get("DISPLAY"))

    def __enter__(self):
        return self

    def __exit__(self, *args):
        self.x11.XCloseDisplay(self.display)

    def atom(self, name, only_if_exists=False):
        return self.x11.XInternAtom(self.display, name.encode(), 1 if only_if_exists else 0)


_WINDOW_MANAGER_ATOMS = ("WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                         "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN")


def intern_window_manager_atoms():
    """Creates the window manager's atoms JUCE 7.0.5 uses unchecked (see tests/support/ui/render/BareXServer.cpp), for the
    test programs that host JUCE windows without JUCE's application class; they stay while the server runs,
    which with-xvfb.sh keeps from resetting. The Standalone and qvn_plugin_host need none of them."""
    with _Connection() as x:
        for name in _WINDOW_MANAGER_ATOMS:
            x.atom(name)


def window_manager_atoms_present():
    """The window manager's atoms that exist on the server: none on a bare one, as plain xvfb-run gives it."""
    with _Connection() as x:
        return [name for name in _WINDOW_MANAGER_ATOMS if x.atom(name, only_if_exists=True) != 0]


def selection_owned(name):
    with _Connection() as x:
        atom = x.atom(name, only_if_exists=True)
        return atom != 0 and x.x11.XGetSelectionOwner(x.display, atom) != 0


class Sandbox:
    """A fresh HOME with no XDG_* variables, so preferences, presets and the Standalone's settings land in it,
    and an English locale (the editor follows the user's locale while no language is chosen) unless a run
    gives its own."""

    LOCALE_VARIABLES = ("LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE")

    def __init__(self):
        self.home = tempfile.mkdtemp(prefix="qvn-e2e-")

    def env(self, **extra):
        env = {k: v for k, v in os.environ.items() if not k.startswith("XDG_") and k not in self.LOCALE_VARIABLES}
        env["HOME"] = self.home
        env["LANG"] = "C.UTF-8"
        env.update(extra)
        return env

    def write_preferences(self, application_id, values):
        folder = os.path.join(self.home, ".config", "Quorvane")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, application_id + ".json"), "w") as f:
            json.dump(values, f)

    def remove(self):
        shutil.rmtree(self.home, ignore_errors=True)


class Process:
    """A started program, ended by its PID: SIGTERM, then SIGKILL if it lingers."""

    def __init__(self, argv, env=None, stdin=None, stdout=None, log=None):
        self.log = log
        self.popen = subprocess.Popen(argv, env=env, stdin=stdin, stdout=stdout,
                                      stderr=log if log is not None else subprocess.DEVNULL)
        self.pid = self.popen.pid

    def poll(self):
        return self.popen.poll()

    @property
    def returncode(self):
        return self.popen.returncode

    def end(self, timeout=PATIENCE):
        if self.popen.poll() is None:
            os.kill(self.pid, signal.SIGTERM)
            try:
                self.popen.wait(timeout=timeout)
            except subprocess.TimeoutExpired:
                os.kill(self.pid, signal.SIGKILL)
                self.popen.wait()
        return self.popen.returncode

    def rss_kib(self):
        with open(f"/proc/{self.pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
        return 0

    def cpu_seconds(self):
        """User plus system time of the whole process (all threads) so far."""
        with open(f"/proc/{self.pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        ticks = os.sysconf("SC_CLK_TCK")
        return (int(fields[11]) + int(fields[12])) / ticks


class Window:
    def __init__(self, wid, name, width, height, x, y, depth):
        self.id, self.name, self.width, self.height, self.x, self.y, self.depth = wid, name, width, height, x, y, depth

    def __repr__(self):
        return f"Window({self.id} {self.name!r} {self.width}x{self.height}+{self.x}+{self.y})"


_TREE_LINE = re.compile(r'^(\s*)(0x[0-9a-f]+) (?:"(.*)"|\(has no name\)): \(.*\)\s+(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+)')


def window_tree():
    """Every window under the root: (indent depth, Window) in `xwininfo -root -tree` order, with
    absolute positions."""
    out = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True, text=True, timeout=PATIENCE).stdout
    windows = []
    for line in out.splitlines():
        m = _TREE_LINE.match(line)
        if m:
            windows.append(Window(m.group(2), m.group(3), int(m.group(4)), int(m.group(5)), int(m.group(6)),
                                  int(m.group(7)), len(m.group(1))))
    return windows


def top_level_named(name):
    """The mapped top-level window of that name, or None (JUCE maps its own windows directly on the root)."""
    result = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^" + re.escape(name) + "$"],
                            capture_output=True, text=True, timeout=PATIENCE)
    ids = result.stdout.split()
    return ids[0] if ids else None


def children_of(wid):
    """The windows nested anywhere below wid, in tree order."""
    tree = window_tree()
    wid_value = int(wid, 0) if isinstance(wid, str) else wid
    for i, w in enumerate(tree):
        if int(w.id, 16) == wid_value:
            return [c for c in _until_sibling(tree, i)]
    return []


def _until_sibling(tree, index):
    depth = tree[index].depth
    for w in tree[index + 1:]:
        if w.depth <= depth:
            break
        yield w


def unnamed_children(wid):
    """Unnamed windows below a top-level window: JUCE's OpenGL child windows are such."""
    return [w for w in children_of(wid) if w.name is None]


def focus_and_key(wid, *keys):
    """Gives wid the X input focus (there is no window manager to do it), then types the keys."""
    subprocess.run(["xdotool", "windowfocus", "--sync", str(wid)], check=True, timeout=PATIENCE)
    for key in keys:
        subprocess.run(["xdotool", "key", "--clearmodifiers", key], check=True, timeout=PATIENCE)


def click(x, y, button=1, modifier=None):
    """A click at (x, y); modifier ("ctrl", "alt", ...) is held down around it."""
    held = ["keydown", modifier] if modifier else []
    released = ["keyup", modifier] if modifier else []
    subprocess.run(["xdotool", "mousemove", str(x), str(y)] + held + ["click", str(button)] + released, check=True,
                   timeout=PATIENCE)


def nudge_window(wid):
    """Sets a property on wid: the owning process gets a PropertyNotify, a fresh X event on its socket."""
    subprocess.run(["xprop", "-id", str(wid), "-f", "_QVN_NUDGE", "8s", "-set", "_QVN_NUDGE", "1"], check=True,
                   timeout=PATIENCE)


def read_clipboard(timeout=PATIENCE):
    """The CLIPBOARD selection as another client (xclip) reads it: it waits for the owner's answer."""
    result = subprocess.run(["xclip", "-selection", "clipboard", "-o"], capture_output=True, text=True, timeout=timeout)
    return result.stdout if result.returncode == 0 else "<xclip: " + result.stderr.strip() + ">"


def offer_clipboard(text):
    """Another program (xclip) owning the CLIPBOARD selection with text, as a copy in another program leaves
    it, until it is ended by its PID."""
    owner = Process(["xclip", "-selection", "clipboard", "-i", "-quiet"], stdin=subprocess.PIPE)
    owner.popen.stdin.write(text.encode())
    owner.popen.stdin.close()
    wait_for("xclip to own the clipboard", lambda: selection_owned("CLIPBOARD"), alive=owner)
    return owner


class Shot:
    """An RGB screenshot of a rectangle of the screen."""

    def __init__(self, x, y, width, height):
        out = subprocess.run(["import", "-window", "root", "-crop", f"{width}x{height}+{x}+{y}", "+repage",
                              "-depth", "8", "ppm:-"], check=True, capture_output=True, timeout=PATIENCE).stdout
        header = out.split(maxsplit=3)
        self.width, self.height = int(header[1]), int(header[2])
        # A binary PPM with maximum 255 ends with exactly width x height x 3 bytes of pixels.
        self.pixels = out[-self.width * self.height * 3:]

    def at(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.pixels[i:i + 3])

    def region(self, x, y, width, height):
        return [self.at(i, j) for j in range(y, y + height) for i in range(x, x + width)]

    def distinct_colours(self, step=4):
        return len({self.at(x, y) for y in range(0, self.height, step) for x in range(0, self.width, step)})

    def save_png(self, path):
        with tempfile.NamedTemporaryFile(suffix=".ppm", delete=False) as f:
            f.write(b"P6\n%d %d\n255\n" % (self.width, self.height))
            f.write(self.pixels[:self.width * self.height * 3])
            ppm = f.name
        try:
            subprocess.run(["convert", ppm, path], check=True, timeout=PATIENCE)
        finally:
            os.unlink(ppm)


def shot_of(window):
    return Shot(window.x, window.y, window.width, window.height)


def differing_pixels(golden_png, shot, artifacts, name, fuzz_percent=6):
    """How many pixels of the shot differ from the golden by more than fuzz_percent per channel; writes
    the actual picture and the difference under artifacts when any do."""
    os.makedirs(artifacts, exist_ok=True)
    actual = os.path.join(artifacts, name + "-actual.png")
    shot.save_png(actual)
    diff = os.path.join(artifacts, name + "-diff.png")
    result = subprocess.run(["compare", "-metric", "AE", "-fuzz", f"{fuzz_percent}%", golden_png, actual, diff],
                            capture_output=True, text=True, timeout=PATIENCE)
    try:
        count = int(float(result.stderr.split()[0]))
    except (IndexError, ValueError):
        raise AssertionError(f"compare failed on {golden_png}: {result.stderr.strip()}")
    if count == 0:
        os.unlink(actual)
        os.unlink(diff)
    return count


class ThemeSettings:
    """An XSETTINGS manager (xsettingsd) announcing a theme name, which JUCE reads for dark mode."""

    def __init__(self, theme, work_folder):
        self.path = os.path.join(work_folder, "xsettingsd.conf")
        self.write(theme)
        self.process = Process(["xsettingsd", "-c", self.path])
        wait_for("xsettingsd to own the XSETTINGS selection", self.owns_selection, alive=self.process)

    def write(self, theme):
        with open(self.path, "w") as f:
            f.write(f'Net/ThemeName "{theme}"\n')

    def change(self, theme):
        """Announces another theme: xsettingsd rereads its file on SIGHUP."""
        self.write(theme)
        os.kill(self.process.pid, signal.SIGHUP)

    @staticmethod
    def owns_selection():
        return selection_owned("_XSETTINGS_S0")

    def end(self):
        self.process.end()


class EditorHost:
    """tests/e2e/editor_host driven through its standard input; --editor shows the plug-in's editor, whose
    size comes from the UIScale preference written into the sandbox."""

    def __init__(self, binary, sandbox, editor=True, scale=1):
        argv = [binary, "--scale", str(scale)]
        if editor:
            argv.append("--editor")
            sandbox.write_preferences("com.quorvane.0093", {"UIScale": int(round(scale * 100))})
        self.process = Process(argv, env=sandbox.env(), stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.popen = self.process.popen
        if self.read_line() != "ready":
            raise AssertionError("editor_host did not start")

    def send(self, line):
        self.popen.stdin.write((line + "\n").encode())
        self.popen.stdin.flush()

    def read_line(self, timeout=PATIENCE):
        ready, _, _ = select.select([self.popen.stdout], [], [], timeout)
        if not ready:
            raise AssertionError(f"editor_host gave no answer within {timeout} s")
        return self.popen.stdout.readline().decode().strip()

    def perf(self):
        self.send("perf")
        return json.loads(self.read_line())

    def wait_frames(self, count, timeout=PATIENCE):
        return wait_for(f"{count} frames", lambda: (lambda p: p if p["frames"] >= count else None)(self.perf()),
                        timeout, interval=0.2, alive=self.process)

    def wait_first_frame(self, timeout=PATIENCE):
        return wait_for("the first completed frame",
                        lambda: (lambda p: p if p["first_frame_ms"] is not None else None)(self.perf()), timeout,
                        interval=0.05, alive=self.process)

    def end(self):
        if self.popen.poll() is None:
            try:
                self.send("quit")
                self.popen.wait(timeout=PATIENCE)
            except (BrokenPipeError, subprocess.TimeoutExpired):
                pass
        return self.process.end()
