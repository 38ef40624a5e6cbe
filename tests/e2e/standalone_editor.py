#!/usr/bin/env python3
"""The editor in the real Standalone under Xvfb, started on a bare server (no window manager, none of its atoms)
as plain xvfb-run gives it: found through its OpenGL child window.

Usage (under tests/e2e/with-xvfb.sh): standalone_editor.py <Standalone binary> <golden folder> <artifacts folder>

Each run starts the Standalone in a fresh sandboxed HOME, checks what it shows and closes it with the
title bar's close button (a clean exit, so teardown runs); every process is ended by its PID. Checks the
build cannot do yet are reported as skipped with the reason; when the Standalone shows no editor of ours
at all the script exits 77 (skipped for CTest). QVN_UPDATE_GOLDENS=1 rewrites the goldens.
"""

import fcntl
import json
import os
import pwd
import subprocess
import sys
import traceback
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xsession  # noqa: E402
from xsession import Skip, wait_for  # noqa: E402

APP_NAME = "Qvn Tessaline 3"
WIDTH, HEIGHT = 453, 312
# Tab order: the four rows of the controls column, then the power button (editor points).
FOCUS_ORDER = [
    ("Bit Depth", (0, 0, 211, 65)),
    ("Dither Amount", (0, 65, 211, 65)),
    ("Noise Shaping", (0, 130, 211, 65)),
    ("Auto Blanking", (0, 195, 211, 65)),
    ("power", (396, 155, 52, 52)),
]
CONTROLS_AREA = (0, 0, 391, 260)
BIT_DEPTH_VALUE = (95, 18, 100, 29)
WORDMARK = (30, 300)
PRESET_NAME = (193, 275)  # the middle of the preset name in the main toolbar
# The browser's toolbar: "+" (a new preset: the Save form) at its left, the close button at its right.
BROWSER_NEW, BROWSER_CLOSE = (12, 12), (379, 12)
FORM_CANCEL = (269, 251)  # the Save form's Cancel button
FIRST_TRIANGLE = (10, 34)  # the triangle of the browser's first section, below the browser's toolbar
BROWSER_LIST = (0, 24, 383, 236)  # the browser's list, left of its scroll bar
PRESET_NAME_AREA = (120, 264, 150, 22)  # the preset name in the main toolbar
NAME_FIELD = (186, 62, 186, 22)  # the Save form's name field
# The name field's focused border (rows 62-63 and 82-83) and the row inside each that marks keep clear, between
# its side borders.
NAME_FIELD_EDGE_ROWS, NAME_FIELD_INNER_COLUMNS = (62, 63, 64, 81, 82, 83), (187, 371)
# Names whose marks reach far above and below the line (Thai tone marks over upper vowels and sara am, Khmer
# subscripts and upper vowels, Myanmar marks), pasted after Latin.
TALL_MARK_NAMES = {"Thai": "Hg \u0e44\u0e21\u0e48 \u0e41\u0e21\u0e48 \u0e1b\u0e39\u0e48 \u0e17\u0e35\u0e48 \u0e19\u0e49\u0e33 \u0e01\u0e34\u0e4a\u0e01",
                   "Khmer": "Hg \u1781\u17d2\u1798\u17c2\u179a \u179f\u17d2\u178f\u17d2\u179a\u17b8",
                   "Myanmar": "Hg \u1019\u103c\u1014\u103a\u1019\u102c \u1000\u103c\u102d\u102f\u1038 \u1000\u1019\u1039\u1018\u102c"}
# Copied in another program with its line break; the name field takes it on one line.
TWO_LINE_NAME, ONE_LINE_NAME = "Warm tape\nfor the drums", "Warm tape for the drums"
SIDEBAR = (396, 0, 57, 260)  # right of the controls and the browser; the forms' backdrop covers it
ZOOM_IN = (375, 300)  # the banner's zoom-in button
SETTINGS_URL = (152, 300)  # the banner's Settings URL button: Command-click (Ctrl here) copies the address
SETTINGS_URL_PREFIX = "https://www.quorvane.com/tessaline/"
ZOOMED_PERCENT = 120  # the next window size the Standalone offers above 100 %
# Points of plain artwork in each theme: the panel under the Dither row's name, the main toolbar band.
THEME_POINTS = [(30, 120), (40, 266)]
# Pixels of a shot allowed to differ from its golden beyond the per-channel fuzz.
GOLDEN_TOLERANCE = 0.004


class NoEditor(Skip):
    """The Standalone shows JUCE's generic editor: nothing of ours to check."""


class Standalone:
    """One run of the Standalone in its own sandbox."""

    def __init__(self, binary, sandbox, work, prefix=(), **env):
        """prefix: a command that runs the Standalone (as another user, in another folder)."""
        self.log_path = os.path.join(work, "standalone.log")
        self.log = open(self.log_path, "ab")
        self.process = xsession.Process(list(prefix) + [binary], env=sandbox.env(**env), log=self.log)
        self.window = None
        self.gl = None

    def wait_for_window(self):
        wid = wait_for("the Standalone's window", lambda: xsession.top_level_named(APP_NAME), alive=self.process)
        self.window = next(w for w in xsession.window_tree() if int(w.id, 16) == int(wid, 0))
        return self.window

    def wait_for_editor(self):
        """The editor's OpenGL child window; Skip when the window shows none (JUCE's generic editor)."""
        self.wait_for_window()
        try:
            self.gl = wait_for("an OpenGL child window in the Standalone",
                               lambda: next(iter(c for c in xsession.unnamed_children(self.window.id)
                                                 if c.width > 1 and c.height > 1), None), alive=self.process)
        except AssertionError:
            if self.process.poll() is not None:
                raise
            raise NoEditor("the Standalone shows no OpenGL child window (JUCE's generic editor: createEditor returns none yet)")
        return self.gl

    def shot(self):
        return xsession.shot_of(self.gl)

    def changed(self, rect, reference, at_least=0.002):
        """A condition: more than at_least of the rectangle differs from the reference shot."""
        return lambda: fraction_changed(region_of(reference, rect), region_of(self.shot(), rect)) > at_least

    def click(self, point):
        """A click at a point of the editor, then one outside the window, so that no hover marker shows."""
        xsession.click(self.gl.x + point[0], self.gl.y + point[1])
        xsession.click(1, 1)

    def quit_and_read_log(self):
        """Closes the window (the application quits) and returns what it wrote on standard error."""
        self.close()
        self.window = None  # closed here, so the caller does not close it again
        with open(self.log_path, "rb") as f:
            return f.read().decode("utf-8", "replace")

    def close(self):
        """The title bar's close button: the application quits, destroying the editor on the way. JUCE can
        miss a click that arrives with the pointer's first entry into the window, so it is repeated."""
        if self.process.poll() is None and self.window is not None:
            clicked = [None]

            def quit_after_clicks():
                # A click each second until the application has quit.
                if clicked[0] is None or time.monotonic() - clicked[0] >= 1.0:
                    xsession.click(self.window.x + self.window.width - 17, self.window.y + 13)
                    clicked[0] = time.monotonic()
                return self.process.poll() is not None

            try:
                wait_for("the Standalone to quit after its close button", quit_after_clicks)
            except AssertionError:
                self.process.end()
                raise
        code = self.process.end()
        self.log.close()
        if code != 0:
            raise AssertionError(f"the Standalone exited with {code}; log {self.log_path}")


def saved_names(presets_path):
    """The names of the presets in a user preset file, or None while it is missing or not yet whole."""
    try:
        with open(presets_path, encoding="utf-8") as f:
            document = json.load(f)
    except (OSError, ValueError):
        return None
    names = []

    def walk(node):
        if isinstance(node, dict):
            if isinstance(node.get("name"), str) and "uuid" in node:
                names.append(node["name"])
            for value in node.values():
                walk(value)
        elif isinstance(node, list):
            for value in node:
                walk(value)

    walk(document)
    return names


def file_bytes(path):
    """The file's bytes, or none where there is no file."""
    if not os.path.isfile(path):
        return b""
    with open(path, "rb") as f:
        return f.read()


def luminance(pixel):
    return sum(pixel) / 3


def region_of(shot, rect, scale=1, inset=6):
    x, y, w, h = rect
    return shot.region(x * scale + inset, y * scale + inset, w * scale - 2 * inset, h * scale - 2 * inset)


def fraction_changed(before, after, tolerance=24):
    changed = sum(1 for p, q in zip(before, after) if max(abs(a - b) for a, b in zip(p, q)) > tolerance)
    return changed / max(1, len(before))


class Runner:
    def __init__(self, binary, goldens, artifacts):
        self.binary, self.goldens, self.artifacts = binary, goldens, artifacts
        self.failures, self.skips, self.passes = [], [], []
        # What the current run started, ended by PID when the run ends.
        self._started = []
        self.app = None
        self.no_editor = False
        # The settled window opened at ZOOMED_PERCENT: what a zoom to that size must draw.
        self.zoomed_reference = None
        # Where the editor lies in the Standalone's window, from the OpenGL child of the default window.
        self.editor_offset = None

    def check(self, what, ok, detail=""):
        (self.passes if ok else self.failures).append(what)
        print(("ok   " if ok else "FAIL ") + what + (f" ({detail})" if detail else ""), flush=True)

    def expect(self, what, condition, *, interval=0.05):
        """Waits (bounded) for the condition of a check; the check fails when it does not come."""
        try:
            wait_for(what, condition, interval=interval, alive=self.app.process if self.app else None)
            self.check(what, True)
            return True
        except AssertionError as error:
            if self.app is not None and self.app.process.poll() is not None:
                raise
            self.check(what, False, str(error))
            return False

    def run(self, name, body, **env):
        """Runs one Standalone start; a Skip ends that run's checks with its reason (the window is still
        closed cleanly), anything else fails it."""
        print(f"-- {name}", flush=True)
        sandbox = xsession.Sandbox()
        self.app = None
        try:
            try:
                body(sandbox, env)
            except Skip as skip:
                self.no_editor = self.no_editor or isinstance(skip, NoEditor)
                self.skips.append(f"{name}: {skip}")
                print(f"skip {name}: {skip}", flush=True)
            if self.app is not None and self.app.window is not None:
                self.app.close()
                self.check(f"{name}: the Standalone closed cleanly", True)
        except Exception as error:  # noqa: BLE001 - each run reports its own failure and the others go on
            traceback.print_exc()
            self.check(f"{name}: {error}", False)
        finally:
            for process in self._started:
                process.end()
            self._started = []
            sandbox.remove()

    def start(self, sandbox, prefix=(), **env):
        self.app = Standalone(self.binary, sandbox, sandbox.home, prefix, **env)
        self._started.append(self.app.process)
        return self.app

    def golden_difference(self, name, shot):
        """Pixels of the shot that differ from the golden; QVN_UPDATE_GOLDENS=1 writes the shot as golden."""
        golden = os.path.join(self.goldens, name + ".png")
        if os.environ.get("QVN_UPDATE_GOLDENS") == "1":
            os.makedirs(self.goldens, exist_ok=True)
            shot.save_png(golden)
            print(f"wrote golden {golden}: look at it before committing", flush=True)
        if not os.path.exists(golden):
            shot.save_png(os.path.join(self.artifacts, name + "-actual.png"))
            return None
        return xsession.differing_pixels(golden, shot, self.artifacts, name)

    def notice(self, process, title, shot_name, key="Return"):
        """Waits for the Standalone's notice window of that title, saves its shot and one of the screen (the
        notice over the Standalone's window) under the artifacts as shot_name.png and shot_name-screen.png (to
        be looked at), and dismisses it with the key."""
        wid = wait_for(f"the window {title!r}", lambda: xsession.top_level_named(title), alive=process)
        window = next(w for w in xsession.window_tree() if int(w.id, 16) == int(wid, 0))
        self.expect(f"the window {title!r} shows its message", lambda: xsession.shot_of(window).distinct_colours() > 8)
        xsession.shot_of(window).save_png(os.path.join(self.artifacts, shot_name + ".png"))
        wait_for("the Standalone's window under the notice", lambda: xsession.top_level_named(APP_NAME), alive=process)
        width, height = subprocess.run(["xdotool", "getdisplaygeometry"], capture_output=True, text=True, check=True,
                                       timeout=xsession.PATIENCE).stdout.split()
        xsession.Shot(0, 0, int(width), int(height)).save_png(os.path.join(self.artifacts, shot_name + "-screen.png"))
        xsession.focus_and_key(wid, key)
        wait_for(f"the window {title!r} to go once dismissed", lambda: xsession.top_level_named(title) is None, alive=process)

    # The runs.

    def default_window(self, sandbox, env):
        app = self.start(sandbox, **env)
        gl = app.wait_for_editor()
        self.check(f"the editor's GL window is {WIDTH} x {HEIGHT}", (gl.width, gl.height) == (WIDTH, HEIGHT),
                   f"{gl.width} x {gl.height}")
        self.editor_offset = (gl.x - app.window.x, gl.y - app.window.y)
        if not self.expect("the first frame shows the artwork", lambda: shows_artwork(app), interval=0.25):
            return

        allowed = int(WIDTH * HEIGHT * GOLDEN_TOLERANCE)
        differing = []

        def matches():
            differing.append(self.golden_difference("standalone-100", app.shot()))
            return differing[-1] is not None and differing[-1] <= allowed

        self.expect("background, controls, toolbars, task buttons and sketch in place", matches, interval=0.5)
        print(f"   pixels differing from the golden: {differing[-1]} ({allowed} allowed)", flush=True)

        # A click on the banner's wordmark gives the editor the keyboard focus (JUCE gives it to the window).
        xsession.click(gl.x + WORDMARK[0], gl.y + WORDMARK[1])
        xsession.click(1, 1)  # the pointer away from the window: no hover markers
        unfocused = app.shot()
        self.tab_walk(app, unfocused)
        # A click ends the keyboard focus's marker, so the browser's checks compare with the unfocused window.
        self.preset_browser(app, unfocused)
        self.settings_url_copy(app)

    def damaged_settings(self, sandbox, env):
        """A settings file nested 40,000 levels deep (JUCE's reader recurses per level): the Standalone starts
        from its defaults, its window says so and where the file is kept, and the file is kept beside, byte
        for byte."""
        settings = os.path.join(sandbox.home, ".config", APP_NAME + ".settings")
        os.makedirs(os.path.dirname(settings), exist_ok=True)
        # Under the root JUCE's reader looks for: a file with any other root is never parsed further.
        damaged = b"<PROPERTIES>" + b"<a>" * 40000 + b"</a>" * 40000 + b"</PROPERTIES>"
        with open(settings, "wb") as f:
            f.write(damaged)
        app = self.start(sandbox, **env)
        self.notice(app.process, "The settings file was damaged", "standalone-settings-kept-aside")
        app.wait_for_editor()
        kept = settings + ".damaged"
        kept_bytes = None
        if os.path.isfile(kept):
            with open(kept, "rb") as f:
                kept_bytes = f.read()
        self.check("a damaged settings file is kept aside byte for byte", kept_bytes == damaged)
        # The caller closes the window: a clean exit shows that the defaults took the damaged file's place.

    def settings_written_at_exit(self, sandbox, env):
        """A clean exit writes the settings file JUCE's Standalone always used, in JUCE's format, with the
        window's place and the plug-in's state, and leaves no temporary beside it."""
        settings = os.path.join(sandbox.home, ".config", APP_NAME + ".settings")
        app = self.start(sandbox, **env)
        app.wait_for_editor()
        app.close()
        app.window = None  # closed here, so the caller does not close it again
        text = file_bytes(settings)
        self.check("the settings file is written at exit in JUCE's format",
                   text.startswith(b'<?xml version="1.0" encoding="UTF-8"?>') and b"<PROPERTIES>" in text,
                   repr(text[:80]))
        self.check("the settings hold the window's place and the plug-in's state",
                   all(b'name="%s"' % name in text for name in (b"windowX", b"windowY", b"filterState")))
        temporaries = [n for n in os.listdir(os.path.dirname(settings)) if n.startswith("." + APP_NAME + "_temp")]
        self.check("no temporary is left beside the settings file", not temporaries, repr(temporaries))

    def home_through_a_link(self, sandbox, env):
        """HOME given through a link and ".." (HOME=<sandbox>/link/../home, the link leading to real/inner): the
        settings file the check reads, JUCE's reader reads and the writer replaces at exit is the one the system
        reaches, <sandbox>/real/home/.config/...: a value of the user's is read and written back. Nothing is
        written under <sandbox>/home, the folder JUCE's File names by dropping "link/.." as text."""
        inner = os.path.join(sandbox.home, "real", "inner")
        os.makedirs(inner)
        os.symlink(inner, os.path.join(sandbox.home, "link"))
        settings = os.path.join(sandbox.home, "real", "home", ".config", APP_NAME + ".settings")
        os.makedirs(os.path.dirname(settings))
        with open(settings, "wb") as f:
            f.write(b'<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES><VALUE name="usersOwnKey" val="kept"/></PROPERTIES>\n')
        app = self.start(sandbox, **dict(env, HOME=os.path.join(sandbox.home, "link", "..", "home")))
        app.wait_for_editor()
        app.close()
        app.window = None  # closed here, so the caller does not close it again
        with open(settings, "rb") as f:
            text = f.read()
        self.check("the user's own value is read and written back with the window's place at exit",
                   b'<VALUE name="usersOwnKey" val="kept"/>' in text and b'name="windowX"' in text, repr(text[:200]))
        text_home = os.path.join(sandbox.home, "home")
        self.check("nothing is written under the folder the home names as text", not os.path.lexists(text_home),
                   repr([os.path.join(folder, name) for folder, _, names in os.walk(text_home) for name in names]))

    def no_name_for_a_damaged_copy(self, sandbox, env):
        """A damaged settings file with all five names for kept copies taken: the Standalone starts from its
        defaults all the same, its window says why the file is left as it is and what to move, and at exit the
        file and the five copies are byte for byte as they were, with nothing beside them."""
        folder = os.path.join(sandbox.home, ".config")
        settings = os.path.join(folder, APP_NAME + ".settings")
        os.makedirs(folder, exist_ok=True)
        kept = [settings + ".damaged"] + [f"{settings}.damaged.{n}" for n in range(1, 5)]
        contents = {settings: b"<PROPERTIES>" + b"<a>" * 40000 + b"</a>" * 40000 + b"</PROPERTIES>"}
        contents.update({path: b"kept copy %d" % n for n, path in enumerate(kept)})
        for path, data in contents.items():
            with open(path, "wb") as f:
                f.write(data)
        names = sorted(n for n in os.listdir(folder) if APP_NAME in n)

        app = self.start(sandbox, **env)
        self.notice(app.process, "The settings file is damaged", "standalone-settings-stuck")
        app.wait_for_editor()
        stderr = app.quit_and_read_log()
        self.check("stderr names the file, that it is left as it is, and what to move",
                   f'"{settings}" is damaged' in stderr and "left as it is" in stderr
                   and "keeps them in memory for this run" in stderr and "move one of the kept copies" in stderr
                   and f'"{kept[-1]}"' in stderr, stderr.strip())
        unchanged = []
        for path, data in contents.items():
            with open(path, "rb") as f:
                unchanged.append(f.read() == data)
        self.check("the settings file and the five kept copies are byte for byte as they were", all(unchanged))
        self.check("nothing was written beside them", sorted(n for n in os.listdir(folder) if APP_NAME in n) == names,
                   repr(sorted(os.listdir(folder))))

    def full_disk_for_a_damaged_copy(self, sandbox, env):
        """A damaged settings file behind the user's own link, and no room left where its copy would go beside
        the link (a full tmpfs at ~/.config, in a mount namespace of the Standalone's own): the Standalone starts
        from its defaults, its window gives the copy's reason (no space) and what mends it, never kept copies
        that do not exist, and the damaged file stays byte for byte."""
        if os.geteuid() != 0:
            raise Skip("mounting a small tmpfs needs root")
        config = os.path.join(sandbox.home, ".config")
        target = os.path.join(sandbox.home, "dotfiles", "tessaline.settings")
        os.makedirs(config)
        os.makedirs(os.path.dirname(target))
        damaged = b"<PROPERTIES>" + b"<a>" * 40000 + b"</a>" * 40000 + b"</PROPERTIES>"
        with open(target, "wb") as f:
            f.write(damaged)
        script = ('mount -t tmpfs -o size=64k,mode=0755 tmpfs "$1" && ln -s ../dotfiles/tessaline.settings "$1/$2" '
                  '&& { dd if=/dev/zero of="$1/filler" bs=4096 2>/dev/null; true; } && shift 2 && exec "$@"')
        prefix = ["unshare", "-m", "--propagation", "private", "sh", "-c", script, "sh", config, APP_NAME + ".settings"]
        app = self.start(sandbox, prefix, **env)
        self.notice(app.process, "The settings file is damaged", "standalone-settings-stuck-full-disk")
        app.wait_for_editor()
        stderr = app.quit_and_read_log()
        self.check("stderr gives the copy's reason and what mends it, and no kept copies",
                   "could not be put aside" in stderr and "No space left on device" in stderr
                   and "free some room on its disk" in stderr and "kept copies" not in stderr, stderr.strip())
        self.check("the damaged file stays byte for byte", file_bytes(target) == damaged)

    def settings_not_written_at_quit(self, sandbox, env):
        """The settings cannot be written at quit (a full tmpfs at ~/.config holding the settings file): the
        window says so, naming the file and the reason, while the Standalone's window is still up. "Keep open"
        keeps it running, the file byte for byte; closing again asks again, and "Quit" ends it with 0, the
        reason on stderr."""
        if os.geteuid() != 0:
            raise Skip("mounting a small tmpfs needs root")
        config = os.path.join(sandbox.home, ".config")
        settings = os.path.join(config, APP_NAME + ".settings")
        original = os.path.join(sandbox.home, "original.settings")
        os.makedirs(config)
        before = b'<?xml version="1.0" encoding="UTF-8"?>\n\n<PROPERTIES>\n  <VALUE name="usersOwnKey" val="kept"/>\n</PROPERTIES>\n'
        with open(original, "wb") as f:
            f.write(before)
        script = ('mount -t tmpfs -o size=64k,mode=0755 tmpfs "$1" && cp "$2" "$1/$3" '
                  '&& { dd if=/dev/zero of="$1/filler" bs=4096 2>/dev/null; true; } && shift 3 && exec "$@"')
        prefix = ["unshare", "-m", "--propagation", "private", "sh", "-c", script, "sh", config, original,
                  APP_NAME + ".settings"]
        app = self.start(sandbox, prefix, **env)
        app.wait_for_editor()
        # The settings file as the Standalone sees it, in its own mount namespace.
        seen = f"/proc/{app.process.pid}/root{settings}"
        title = "The settings could not be saved"

        def close_until_asked():
            xsession.click(app.window.x + app.window.width - 17, app.window.y + 13)
            return xsession.top_level_named(title)

        wait_for("the question after the close button", close_until_asked, interval=1.0, alive=app.process)
        self.notice(app.process, title, "standalone-settings-not-written", key="Return")
        self.check("Keep open keeps the Standalone running", app.process.poll() is None)
        self.check("the settings file keeps its bytes", file_bytes(seen) == before, repr(file_bytes(seen)[:120]))
        wait_for("the question after the close button again", close_until_asked, interval=1.0, alive=app.process)
        self.notice(app.process, title, "standalone-settings-not-written-again", key="Escape")
        wait_for("the Standalone to end after Quit", lambda: app.process.poll() is not None)
        code = app.process.end()
        app.log.close()
        app.window = None  # ended here, so the caller does not close it again
        with open(app.log_path, "rb") as f:
            stderr = f.read().decode("utf-8", "replace")
        self.check("Quit ends the Standalone with 0", code == 0, f"exit code {code}")
        self.check("stderr names the file and the reason", f'could not be written to "{settings}": No space left on device' in stderr,
                   stderr.strip())

    def settings_linked_before_they_exist(self, sandbox, env):
        """A settings file a dotfiles manager linked before it exists, into a folder of the user's: the exit
        writes the settings where the link leads, in JUCE's format, and the link stays a link."""
        folder = os.path.join(sandbox.home, ".config")
        settings = os.path.join(folder, APP_NAME + ".settings")
        target = os.path.join(sandbox.home, "dotfiles", "tessaline.settings")
        os.makedirs(folder, exist_ok=True)
        os.makedirs(os.path.dirname(target))
        os.symlink("../dotfiles/tessaline.settings", settings)
        app = self.start(sandbox, **env)
        app.wait_for_editor()
        app.close()
        app.window = None  # closed here, so the caller does not close it again
        text = file_bytes(target)
        self.check("the settings are written where the link leads, with the window's place",
                   text.startswith(b'<?xml version="1.0" encoding="UTF-8"?>') and b'name="windowX"' in text, repr(text[:80]))
        self.check("the link stays a link", os.path.islink(settings) and os.readlink(settings) == "../dotfiles/tessaline.settings")
        with open(app.log_path, "rb") as f:
            stderr = f.read().decode("utf-8", "replace")
        self.check("stderr says nothing of settings kept in memory", "kept in memory" not in stderr, stderr.strip())

    def damaged_settings_behind_the_users_link(self, sandbox, env):
        """A damaged settings file behind the user's own link (a dotfiles manager's): the link stays a link, the
        damaged bytes are kept beside it as ".damaged", a plain copy, and the exit writes the settings where the
        link leads."""
        folder = os.path.join(sandbox.home, ".config")
        settings = os.path.join(folder, APP_NAME + ".settings")
        target = os.path.join(sandbox.home, "dotfiles", "tessaline.settings")
        os.makedirs(folder, exist_ok=True)
        os.makedirs(os.path.dirname(target))
        damaged = b"<PROPERTIES>" + b"<a>" * 40000 + b"</a>" * 40000 + b"</PROPERTIES>"
        with open(target, "wb") as f:
            f.write(damaged)
        os.symlink("../dotfiles/tessaline.settings", settings)
        app = self.start(sandbox, **env)
        self.notice(app.process, "The settings file was damaged", "standalone-settings-copied-beside-link")
        app.wait_for_editor()
        app.close()
        app.window = None  # closed here, so the caller does not close it again
        kept = settings + ".damaged"
        self.check("the damaged bytes are kept beside the link, a plain copy",
                   os.path.isfile(kept) and not os.path.islink(kept) and file_bytes(kept) == damaged)
        self.check("the link stays a link", os.path.islink(settings) and os.readlink(settings) == "../dotfiles/tessaline.settings")
        text = file_bytes(target)
        self.check("the settings are written where the link leads, with the window's place",
                   text.startswith(b'<?xml version="1.0" encoding="UTF-8"?>') and b'name="windowX"' in text, repr(text[:80]))

    def settings_behind_another_users_link(self, sandbox, env):
        """The shared settings file the user linked to, in a group folder, swapped by another user of that
        folder for a link to the user's shell start-up file: a window and stderr say which link is not
        followed and what to do, the Standalone runs with its settings in memory, and at exit nothing is
        written: the start-up file, the links and the folders stay byte for byte."""
        if os.geteuid() != 0:
            raise Skip("a link of another user is made by root")
        folder = os.path.join(sandbox.home, ".config")
        settings = os.path.join(folder, APP_NAME + ".settings")
        studio = os.path.join(sandbox.home, "studio")
        shared = os.path.join(studio, "tessaline.settings")
        shell_start = os.path.join(sandbox.home, ".bashrc")
        os.makedirs(folder, exist_ok=True)
        os.makedirs(studio)
        os.chmod(studio, 0o2775)
        with open(shell_start, "wb") as f:
            f.write(b'export PATH="$HOME/bin:$PATH"\n')
        os.symlink(shared, settings)
        os.symlink(shell_start, shared)
        os.lchown(shared, 65534, 65534)

        def tree():
            """The settings' entries in .config, the group folder's, and the start-up file; other programs'
            caches and the plug-in's preferences may come and go in the home."""
            paths = [os.path.join(folder, n) for n in os.listdir(folder) if APP_NAME in n]
            paths += [os.path.join(studio, n) for n in os.listdir(studio)] + [shell_start]
            entries = {}
            for path in paths:
                if os.path.islink(path):
                    entries[path] = ("link", os.readlink(path))
                elif os.path.isfile(path):
                    with open(path, "rb") as f:
                        entries[path] = ("file", f.read())
                else:
                    entries[path] = ("other", None)
            return entries

        before = tree()
        app = self.start(sandbox, **env)
        self.notice(app.process, "The settings file is not used", "standalone-settings-foreign-link")
        app.wait_for_editor()
        stderr = app.quit_and_read_log()
        self.check("stderr names the settings file and the link not followed, and what to do",
                   f'"{settings}" leads through the link "{shared}"' in stderr and "Remove that link" in stderr, stderr.strip())
        after = tree()
        self.check("the start-up file, the links and the folders stay byte for byte, nothing beside them",
                   after == before, repr(sorted(set(after) ^ set(before))))

    def no_home(self, sandbox, env):
        """No usable home: HOME empty or relative, for a user the password database does not know. The settings
        live in memory for the run, which its window and stderr say once, and no settings file is written under /.config
        or in the folder the Standalone was started in (where JUCE's "~" put it before). Other libraries' caches
        (dconf's) may land there; they are not ours to move."""
        if os.geteuid() != 0:
            raise Skip("running as a user the password database does not know needs root")
        uid = next(u for u in range(54321, 65000) if not known_user(u))
        started_in = os.path.join(sandbox.home, "started-here")
        os.makedirs(started_in)
        os.chmod(sandbox.home, 0o711)
        os.chmod(started_in, 0o777)
        root_settings = os.path.join("/.config", APP_NAME + ".settings")
        root_before = entry_state(root_settings)
        prefix = ["setpriv", f"--reuid={uid}", f"--regid={uid}", "--clear-groups", "env", "-C", started_in]
        for home in ("", "relative/home"):
            app = self.start(sandbox, prefix, **dict(env, HOME=home))
            self.notice(app.process, "The settings are not kept", "standalone-settings-no-home")
            app.wait_for_editor()
            app.close()
            app.window = None  # closed here, so the caller does not close it again
            with open(app.log_path, "rb") as f:
                said = f.read().decode("utf-8", "replace").count("the settings are kept in memory for this run")
            os.remove(app.log_path)
            self.check(f"HOME {home!r}: stderr says once that the settings are kept in memory", said == 1, f"{said} times")
            written = [os.path.relpath(os.path.join(folder, name), started_in)
                       for folder, _, names in os.walk(started_in) for name in names]
            self.check(f"HOME {home!r}: no settings file is written where the Standalone was started",
                       not [path for path in written if path.endswith(".settings")], repr(written))
            self.check(f"HOME {home!r}: nothing is written under /.config", entry_state(root_settings) == root_before)

    def unreadable_settings(self, sandbox, env):
        """A settings file the user cannot read (left by a run as root): the settings live in memory for the run,
        which its window and stderr say with the reason, and the file stays byte for byte with its mode, though
        its folder is writable."""
        if os.geteuid() != 0:
            raise Skip("a file the Standalone's user cannot read needs another user, which needs root")
        uid = next(u for u in range(54321, 65000) if not known_user(u))
        folder = os.path.join(sandbox.home, ".config")
        settings = os.path.join(folder, APP_NAME + ".settings")
        os.makedirs(folder, exist_ok=True)
        os.chmod(sandbox.home, 0o711)
        os.chmod(folder, 0o777)
        original = b'<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES><VALUE name="windowX" val="7"/></PROPERTIES>\n'
        with open(settings, "wb") as f:
            f.write(original)
        os.chmod(settings, 0)
        prefix = ["setpriv", f"--reuid={uid}", f"--regid={uid}", "--clear-groups"]
        app = self.start(sandbox, prefix, **dict(env, HOME=sandbox.home))
        self.notice(app.process, "The settings file cannot be read", "standalone-settings-unreadable")
        app.wait_for_editor()
        stderr = app.quit_and_read_log()
        self.check("stderr says the settings file cannot be read, why, and that the settings are kept in memory",
                   f'"{settings}" cannot be read: Permission denied' in stderr and "kept in memory for this run" in stderr,
                   stderr.strip())
        with open(settings, "rb") as f:
            kept = f.read()
        self.check("the unreadable settings file stays byte for byte with its mode",
                   kept == original and os.stat(settings).st_mode & 0o7777 == 0, oct(os.stat(settings).st_mode))

    def tab_walk(self, app, baseline):
        regions = [region_of(baseline, rect) for _, rect in FOCUS_ORDER]
        for step, (name, _) in enumerate(FOCUS_ORDER):
            xsession.focus_and_key(app.window.id, "Tab")

            def focused_here():
                now = app.shot()
                moved = [fraction_changed(regions[i], region_of(now, r), 40) > 0.002
                         for i, (_, r) in enumerate(FOCUS_ORDER)]
                return moved[step] and sum(moved) == 1

            if not self.expect(f"Tab {step + 1} shows the focus on {name} alone", focused_here):
                return

    def preset_browser(self, app, baseline):
        """The preset name opens the browser over the controls; its "+" opens the Save form over everything;
        Cancel goes back to the browser and the browser's close button back to the controls."""
        def same(reference, rect=(0, 0, WIDTH, HEIGHT)):
            return lambda: fraction_changed(region_of(reference, rect), region_of(app.shot(), rect)) < 0.002

        # The browser's panel is nearly the colour of the controls' panel: about 30 % of the area differs.
        app.click(PRESET_NAME)
        if not self.expect("the preset name opens the browser over the controls",
                           app.changed(CONTROLS_AREA, baseline, 0.2)):
            return
        if not self.expect("the sidebar stays uncovered by the browser", same(baseline, SIDEBAR)):
            return
        browser = app.shot()

        app.click(BROWSER_NEW)
        if not (self.expect("the browser's + opens the Save form over the browser",
                            app.changed(CONTROLS_AREA, browser, 0.5))
                and self.expect("the form's backdrop covers the whole window",
                                app.changed(SIDEBAR, browser, 0.5))):
            return
        app.click(FORM_CANCEL)
        if not self.expect("Cancel closes the form back to the browser", same(browser)):
            return
        app.click(BROWSER_CLOSE)
        self.expect("the browser's close button shows the controls again", same(baseline, CONTROLS_AREA))

    def browser_triangle(self, sandbox, env, dark):
        """User presets with long right-to-left notes: a click on a section's triangle closes the section and
        the browser keeps the keyboard, so Down makes the next preset current and n opens the Save form. The
        browser is saved as a shot under the artifacts, to be looked at in either theme."""
        theme_name = "dark" if dark else "light"
        if dark:
            theme = xsession.ThemeSettings("Adwaita-dark", sandbox.home)
            self._started.append(theme.process)
        write_user_presets(sandbox.home)
        app = self.start(sandbox, **env)
        app.wait_for_editor()
        if not self.expect("the first frame shows the artwork", lambda: shows_artwork(app), interval=0.25):
            return

        controls = settled_shot(app)
        app.click(PRESET_NAME)
        if not self.expect(f"{theme_name}: the preset name opens the browser", app.changed(CONTROLS_AREA, controls, 0.2)):
            return
        browser = settled_shot(app)
        browser.save_png(os.path.join(self.artifacts, f"standalone-browser-rtl-notes-{theme_name}.png"))
        app.click(FIRST_TRIANGLE)
        if not self.expect(f"{theme_name}: the triangle closes the user section", app.changed(BROWSER_LIST, browser, 0.05)):
            return
        closed = settled_shot(app)
        xsession.focus_and_key(app.window.id, "Down")
        if not self.expect(f"{theme_name}: after the triangle, Down makes the next preset current",
                           app.changed(PRESET_NAME_AREA, closed, 0.02)):
            return
        stepped = settled_shot(app)
        stepped.save_png(os.path.join(self.artifacts, f"standalone-browser-rtl-notes-{theme_name}-down.png"))
        xsession.focus_and_key(app.window.id, "n")
        if not self.expect(f"{theme_name}: then n opens the Save form", app.changed(SIDEBAR, stepped, 0.5)):
            return
        app.click(FORM_CANCEL)

    def settings_url_copy(self, app):
        """Ctrl-click on the Settings URL button puts the settings' address on the X clipboard, and the
        Standalone answers another client asking for it."""
        xsession.click(app.gl.x + SETTINGS_URL[0], app.gl.y + SETTINGS_URL[1], modifier="ctrl")
        xsession.click(1, 1)
        if not self.expect("Ctrl-click on the Settings URL button takes the clipboard",
                           lambda: xsession.selection_owned("CLIPBOARD")):
            return
        try:
            text = xsession.read_clipboard()
        except subprocess.TimeoutExpired:
            text = "<xclip got no answer>"
        self.check("another client reads the settings' address from the clipboard", text.startswith(SETTINGS_URL_PREFIX),
                   repr(text))

    def two_line_paste(self, sandbox, env):
        """Names with marks far above and below the line stay inside the Save form's name field; then a two-line
        text copied in another program and pasted there arrives on its one line, the break as a space, and Return
        saves the preset under that name."""
        app = self.start(sandbox, **env)
        app.wait_for_editor()
        if not self.expect("the first frame shows the artwork", lambda: shows_artwork(app), interval=0.25):
            return

        controls = app.shot()
        app.click(PRESET_NAME)
        if not self.expect("the preset name opens the browser", app.changed(CONTROLS_AREA, controls, 0.2)):
            return
        browser = app.shot()
        app.click(BROWSER_NEW)
        if not self.expect("the browser's + opens the Save form", app.changed(CONTROLS_AREA, browser, 0.5)):
            return
        if not self.marks_stay_inside_the_name_field(app):
            return
        form = app.shot()
        self._started.append(xsession.offer_clipboard(TWO_LINE_NAME))
        xsession.focus_and_key(app.window.id, "ctrl+a", "ctrl+v")
        if not self.expect("the pasted name shows in the name field", app.changed(NAME_FIELD, form, 0.05)):
            return
        app.shot().save_png(os.path.join(self.artifacts, "two-line-paste.png"))
        xsession.focus_and_key(app.window.id, "Return")
        presets = os.path.join(sandbox.home, "Music", "Quorvane", "QvnUserPresets.json")
        self.expect(f"Return saves the preset as {ONE_LINE_NAME!r}", lambda: saved_names(presets) == [ONE_LINE_NAME])

    def paste_as_name(self, app, text, reference):
        """Pastes text over the whole name, as copied in another program; the shot once the field shows it."""
        owner = xsession.offer_clipboard(text)
        self._started.append(owner)
        xsession.focus_and_key(app.window.id, "ctrl+a", "ctrl+v")
        shown = self.expect(f"the pasted {text!r} shows in the name field", app.changed(NAME_FIELD, reference, 0.02))
        owner.end()
        return app.shot() if shown else None

    def marks_stay_inside_the_name_field(self, app):
        """Names with marks far above and below the line draw nothing on the name field's border nor on the row
        inside it: those rows stay as they are with a Latin name."""
        latin = self.paste_as_name(app, "Hg", app.shot())
        if latin is None:
            return False
        left, right = NAME_FIELD_INNER_COLUMNS
        edges = lambda shot: [shot.at(x, y) for y in NAME_FIELD_EDGE_ROWS for x in range(left, right)]
        for script, name in TALL_MARK_NAMES.items():
            shot = self.paste_as_name(app, name, latin)
            if shot is None:
                return False
            shot.save_png(os.path.join(self.artifacts, f"name-field-{script.lower()}.png"))
            moved = sum(a != b for a, b in zip(edges(shot), edges(latin)))
            self.check(f"{script} marks leave the name field's border and the row inside it as they are", moved == 0,
                       f"{moved} pixels differ")
        return True

    def french_locale(self, sandbox, env):
        """No language chosen and a French locale: the editor shows the French artwork."""
        app = self.start(sandbox, LANG="fr_FR.UTF-8", **env)
        app.wait_for_editor()
        if not self.expect("the first frame shows the artwork", lambda: shows_artwork(app), interval=0.25):
            return
        allowed = int(WIDTH * HEIGHT * GOLDEN_TOLERANCE)
        differing = []

        def matches():
            differing.append(self.golden_difference("standalone-100-fr", app.shot()))
            return differing[-1] is not None and differing[-1] <= allowed

        self.expect("a French locale shows the French names and choices", matches, interval=0.5)
        print(f"   pixels differing from the golden: {differing[-1]} ({allowed} allowed)", flush=True)

    def scaled_window(self, sandbox, env):
        sandbox.write_preferences("com.quorvane.0093", {"UIScale": 200})
        app = self.start(sandbox, **env)
        gl = app.wait_for_editor()
        self.check(f"UI scale 200 gives {2 * WIDTH} x {2 * HEIGHT}", (gl.width, gl.height) == (2 * WIDTH, 2 * HEIGHT),
                   f"{gl.width} x {gl.height}")
        self.expect("the first frame at 200 % shows the artwork", lambda: shows_artwork(app), interval=0.25)

    def zoom_reference(self, sandbox, env):
        sandbox.write_preferences("com.quorvane.0093", {"UIScale": ZOOMED_PERCENT})
        app = self.start(sandbox, **env)
        app.wait_for_editor()
        if self.expect(f"the first frame at {ZOOMED_PERCENT} % shows the artwork",
                       lambda: shows_artwork(app), interval=0.25):
            self.zoomed_reference = settled_shot(app)

    def zoom_in(self, sandbox, env):
        """The banner's zoom-in button resizes the open window, which then draws as one opened at that size."""
        reference = self.zoomed_reference
        if reference is None:
            raise Skip(f"no window opened at {ZOOMED_PERCENT} % to compare with")
        app = self.start(sandbox, **env)
        gl = app.wait_for_editor()
        if not self.expect("the first frame shows the artwork", lambda: shows_artwork(app), interval=0.25):
            return
        xsession.click(gl.x + ZOOM_IN[0], gl.y + ZOOM_IN[1])
        xsession.click(1, 1)

        def resized():
            # The window grows and moves: its new place is needed for the shots and the close button.
            app.wait_for_window()
            app.gl = next((c for c in xsession.unnamed_children(app.window.id)
                           if (c.width, c.height) == (reference.width, reference.height)), None)
            return app.gl

        if not self.expect(f"the zoom-in button gives the {reference.width} x {reference.height} window",
                           resized):
            return
        reference_png = os.path.join(self.artifacts, "standalone-zoom-reference.png")
        reference.save_png(reference_png)
        allowed = int(reference.width * reference.height * GOLDEN_TOLERANCE)
        self.expect(f"the zoomed window draws as one opened at {ZOOMED_PERCENT} %",
                    lambda: xsession.differing_pixels(reference_png, app.shot(), self.artifacts,
                                                      "standalone-zoomed") <= allowed, interval=0.5)

    def zoom_while_held(self, sandbox, env):
        """A zoom while another instance holds the preference file's lock shows at once; the file keeps its
        bytes while the lock is held and holds the new size soon after the holder lets go, the Standalone
        still open. A holder that never lets go does not hold up the quit, and the file keeps its bytes."""
        sandbox.write_preferences("com.quorvane.0093", {"AlwaysOpenAdvPane": 0, "UIScale": 100})
        preferences = os.path.join(sandbox.home, ".config", "Quorvane", "com.quorvane.0093.json")
        app = self.start(sandbox, **env)
        app.wait_for_editor()
        if not self.expect("the first frame shows the artwork", lambda: shows_artwork(app), interval=0.25):
            return

        def zoom_in_while_held(holder):
            """Zooms in once another holds the lock; the bytes the file keeps."""
            fcntl.flock(holder, fcntl.LOCK_EX)
            held = file_bytes(preferences)
            width, scale = app.gl.width, app.gl.width / WIDTH
            xsession.click(app.gl.x + round(ZOOM_IN[0] * scale), app.gl.y + round(ZOOM_IN[1] * scale))
            xsession.click(1, 1)

            def grown():
                # The window grows and moves: its new place is needed for the next click and the close button.
                app.wait_for_window()
                app.gl = next((c for c in xsession.unnamed_children(app.window.id) if c.width > width), None)
                return app.gl

            self.expect("the zoom shows while another instance holds the preference file", grown)
            self.check("the held file keeps its bytes", file_bytes(preferences) == held, repr(file_bytes(preferences)))
            return held

        with open(preferences + ".lock", "a") as holder:
            zoom_in_while_held(holder)
            fcntl.flock(holder, fcntl.LOCK_UN)
            self.expect("the new size is stored soon after the holder lets go, the Standalone still open",
                        lambda: json.loads(file_bytes(preferences)).get("UIScale", 100) > 100 and app.process.poll() is None)
            held = zoom_in_while_held(holder)
            app.close()
            app.window = None  # closed here, so the caller does not close it again
            self.check("a holder that never lets go leaves the file's bytes at the quit", file_bytes(preferences) == held,
                       repr(file_bytes(preferences)))

    def dark_theme(self, sandbox, env):
        theme = xsession.ThemeSettings("Adwaita-dark", sandbox.home)
        self._started.append(theme.process)
        app = self.start(sandbox, **env)
        app.wait_for_editor()
        if not self.expect("the first frame shows the artwork", lambda: shows_artwork(app), interval=0.25):
            return

        def theme_is(dark):
            shot = app.shot()
            return all((luminance(shot.at(x, y)) < 90) if dark else (luminance(shot.at(x, y)) > 170)
                       for x, y in THEME_POINTS)

        self.expect("a dark system theme opens the editor dark", lambda: theme_is(True))
        theme.change("Adwaita")
        if not self.expect("a light system theme recolours the open window", lambda: theme_is(False)):
            # Which way it failed: JUCE reads X events only when its socket is readable, so a settings change
            # left in Xlib's queue waits for the next event; one unrelated event shows whether that was it.
            xsession.nudge_window(app.window.id)
            try:
                wait_for("the light theme after an unrelated X event", lambda: theme_is(False), alive=app.process)
                print("   the window turned light after an unrelated X event: the change waited in Xlib's queue")
            except AssertionError:
                print("   the window stayed dark after an unrelated X event too: the change was not waiting in Xlib's queue")

    def old_gl(self, sandbox, env):
        """Without a 3.2 core context the editor attaches no OpenGL at all: JUCE paints the background alone in
        the Standalone's window, where the default window's OpenGL child lay."""
        if self.editor_offset is None:
            raise Skip("the default window showed no editor, so where it lies is unknown")
        app = self.start(sandbox, MESA_GL_VERSION_OVERRIDE="3.0", MESA_GLSL_VERSION_OVERRIDE="130", **env)
        window = app.wait_for_window()
        dx, dy = self.editor_offset

        def background_only():
            shot = xsession.Shot(window.x + dx, window.y + dy, WIDTH, HEIGHT)
            panel = all(luminance(shot.at(x, y)) > 170 for x, y in THEME_POINTS)
            value_box = region_of(shot, BIT_DEPTH_VALUE, inset=3)
            return panel and len(set(value_box)) <= 4

        if not self.expect("with GL 3.0 only the background shows", background_only, interval=0.25):
            xsession.Shot(window.x + dx, window.y + dy, WIDTH, HEIGHT).save_png(
                os.path.join(self.artifacts, "standalone-gl30-actual.png"))
        self.check("with GL 3.0 no OpenGL window is made",
                   not any((c.width, c.height) == (WIDTH, HEIGHT) for c in xsession.unnamed_children(window.id)))
        # The caller closes the window: a clean exit shows that nothing crashed on the way.


def known_user(uid):
    try:
        pwd.getpwuid(uid)
        return True
    except KeyError:
        return False


def entry_state(path):
    """Whether there is an entry at path, and its size and time of change."""
    try:
        status = os.lstat(path)
        return (status.st_size, status.st_mtime_ns)
    except FileNotFoundError:
        return None


def write_user_presets(home):
    """A user section holding the current preset (the default) above presets with long notes in Hebrew and
    Arabic, each several lines in the browser."""
    hebrew = ("הערה ארוכה על המקור של ההגדרה הזאת, למה היא נועדה ומתי כדאי להשתמש בה במיקס של שירים שקטים "
              "ובהקלטות חיות עם הרבה דינמיקה")
    arabic = "ملاحظة طويلة عن مصدر هذا الإعداد المسبق وما الغرض منه ومتى يجب استخدامه في مزج الأغاني الهادئة والتسجيلات الحية"
    values = {"0": 1, "1": 4, "2": 3, "3": 1, "4": 2}
    presets = [{"name": "First", "uuid": "u-1", "values": values},
               {"name": "Hebrew", "note": hebrew, "uuid": "u-2", "values": dict(values, **{"1": 3})},
               {"name": "Arabic", "note": arabic, "uuid": "u-3", "values": dict(values, **{"1": 2})},
               {"name": "שם בעברית", "note": hebrew, "uuid": "u-4", "values": dict(values, **{"1": 1})}]
    folder = os.path.join(home, "Music", "Quorvane")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "QvnUserPresets.json"), "w", encoding="utf-8") as f:
        json.dump({"TS3X": {"favorite": "u-1", "sections": [{"section": "User", "presets": presets}]}}, f,
                  ensure_ascii=False)


def settled_shot(app):
    """A shot equal to the one taken half a second before: the window has stopped changing."""
    shots = [app.shot()]

    def settled():
        shots.append(app.shot())
        return shots[-1].pixels == shots[-2].pixels

    wait_for("the window to stop changing", settled, interval=0.5, alive=app.process)
    return shots[-1]


def shows_artwork(app):
    """More than a cleared surface in the GL window."""
    return app.shot().distinct_colours() > 20


def main():
    binary, goldens, artifacts = sys.argv[1], sys.argv[2], sys.argv[3]
    os.makedirs(artifacts, exist_ok=True)
    present = xsession.window_manager_atoms_present()
    if present:
        print(f"FAIL the X server is not bare: {present} exist", flush=True)
        return 1
    runner = Runner(binary, goldens, artifacts)
    runner.run("default window", runner.default_window)
    if runner.no_editor and not runner.failures:
        print("skipped: " + runner.skips[0])
        return xsession.SKIPPED
    runner.run("damaged settings file", runner.damaged_settings)
    runner.run("settings written at exit", runner.settings_written_at_exit)
    runner.run("home through a link and ..", runner.home_through_a_link)
    runner.run("no name for a damaged copy", runner.no_name_for_a_damaged_copy)
    runner.run("full disk for a damaged copy", runner.full_disk_for_a_damaged_copy)
    runner.run("settings not written at quit", runner.settings_not_written_at_quit)
    runner.run("settings linked before they exist", runner.settings_linked_before_they_exist)
    runner.run("damaged settings behind the user's link", runner.damaged_settings_behind_the_users_link)
    runner.run("settings behind another user's link", runner.settings_behind_another_users_link)
    runner.run("no home", runner.no_home)
    runner.run("settings file that cannot be read", runner.unreadable_settings)
    runner.run("two-line paste", runner.two_line_paste)
    runner.run("French locale", runner.french_locale)
    runner.run("UI scale 200", runner.scaled_window)
    runner.run(f"UI scale {ZOOMED_PERCENT}", runner.zoom_reference)
    runner.run("zoom in", runner.zoom_in)
    runner.run("zoom while another instance holds the preferences", runner.zoom_while_held)
    runner.run("dark theme", runner.dark_theme)
    runner.run("browser keys after a triangle click, light", lambda sandbox, env: runner.browser_triangle(sandbox, env, False))
    runner.run("browser keys after a triangle click, dark", lambda sandbox, env: runner.browser_triangle(sandbox, env, True))
    runner.run("GL below 3.2", runner.old_gl)
    for skip in runner.skips:
        print("skipped: " + skip)
    if runner.failures:
        print(f"{len(runner.failures)} check(s) failed")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
