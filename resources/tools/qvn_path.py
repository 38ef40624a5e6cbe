"""Paths in the drawing's form: points and Skia verbs (0 move, 1 line, 2 quad, 4 cubic, 5 close;
never 3, the drawing has no conic weights), with tight bounds."""

import math

from fontTools.misc.bezierTools import calcCubicBounds, calcQuadraticBounds

MOVE, LINE, QUAD, CUBIC, CLOSE = 0, 1, 2, 4, 5
KAPPA = 0.5522847498


class Path:
    def __init__(self):
        self.pts, self.verbs = [], []
        self._bounds = None
        self._last = None

    def _add(self, verb, *coords):
        pts = [(coords[i], coords[i + 1]) for i in range(0, len(coords), 2)]
        if verb in (QUAD, CUBIC):
            calc = calcQuadraticBounds if verb == QUAD else calcCubicBounds
            self._grow(calc(self._last, *pts))
        else:
            for x, y in pts:
                self._grow((x, y, x, y))
        self.pts.extend(pts)
        self.verbs.append(verb)
        if pts:
            self._last = pts[-1]
        return self

    def _grow(self, box):
        b = self._bounds
        self._bounds = box if b is None else (min(b[0], box[0]), min(b[1], box[1]), max(b[2], box[2]), max(b[3], box[3]))

    def move_to(self, x, y):
        self._start = (x, y)
        return self._add(MOVE, x, y)

    def line_to(self, x, y):
        return self._add(LINE, x, y)

    def quad_to(self, x1, y1, x2, y2):
        return self._add(QUAD, x1, y1, x2, y2)

    def cubic_to(self, x1, y1, x2, y2, x3, y3):
        return self._add(CUBIC, x1, y1, x2, y2, x3, y3)

    def close(self):
        self.verbs.append(CLOSE)
        self._last = self._start
        return self

    # Shapes, each its own closed contour (clockwise on screen).
    def rect(self, x, y, w, h):
        return self.move_to(x, y).line_to(x + w, y).line_to(x + w, y + h).line_to(x, y + h).close()

    def rrect(self, x, y, w, h, r):
        r = min(r, w / 2, h / 2)
        k = r * (1 - KAPPA)
        self.move_to(x + r, y).line_to(x + w - r, y)
        self.cubic_to(x + w - k, y, x + w, y + k, x + w, y + r).line_to(x + w, y + h - r)
        self.cubic_to(x + w, y + h - k, x + w - k, y + h, x + w - r, y + h).line_to(x + r, y + h)
        self.cubic_to(x + k, y + h, x, y + h - k, x, y + h - r).line_to(x, y + r)
        return self.cubic_to(x, y + k, x + k, y, x + r, y).close()

    def circle(self, cx, cy, r, reverse=False):
        return self.arc(cx, cy, r, -90, 270 if not reverse else -450, move=True).close()

    def arc(self, cx, cy, r, start_deg, end_deg, move=False):
        """Circular arc in degrees (0 = +x, clockwise on screen), as cubics of at most 90 degrees."""
        steps = max(1, math.ceil(abs(end_deg - start_deg) / 90 - 1e-9))
        a0 = math.radians(start_deg)
        da = math.radians(end_deg - start_deg) / steps
        k = 4 / 3 * math.tan(da / 4)
        p = (cx + r * math.cos(a0), cy + r * math.sin(a0))
        if move:
            self.move_to(*p)
        elif self._last is None or math.dist(self._last, p) > 1e-6:
            self.line_to(*p)
        for i in range(steps):
            a1 = a0 + da
            c0, s0, c1, s1 = math.cos(a0), math.sin(a0), math.cos(a1), math.sin(a1)
            self.cubic_to(cx + r * (c0 - k * s0), cy + r * (s0 + k * c0),
                          cx + r * (c1 + k * s1), cy + r * (s1 - k * c1),
                          cx + r * c1, cy + r * s1)
            a0 = a1
        return self

    def bounds(self):
        """[x, y, w, h] of the ink, before any stroke."""
        if self._bounds is None:
            return [0, 0, 0, 0]
        x0, y0, x1, y1 = self._bounds
        return [x0, y0, x1 - x0, y1 - y0]

    def translated(self, dx, dy):
        out = Path()
        out.pts = [(x + dx, y + dy) for x, y in self.pts]
        out.verbs = list(self.verbs)
        if self._bounds:
            x0, y0, x1, y1 = self._bounds
            out._bounds = (x0 + dx, y0 + dy, x1 + dx, y1 + dy)
        return out

    def mapped(self, fn):
        """The path with every point mapped by fn (x, y) -> (x, y); for affine maps only."""
        out = Path()
        out.pts = [fn(x, y) for x, y in self.pts]
        out.verbs = list(self.verbs)
        xs, ys = [p[0] for p in out.pts], [p[1] for p in out.pts]
        out._bounds = (min(xs), min(ys), max(xs), max(ys)) if xs else None
        return out

    def polygon(self, *points):
        self.move_to(*points[0])
        for p in points[1:]:
            self.line_to(*p)
        return self.close()


def arc_band(cx, cy, r, width, start_deg, end_deg, round_caps=True, path=None):
    """The outline of an arc stroked with the given width, with round caps, as one filled contour."""
    p = path or Path()
    ro, ri = r + width / 2, r - width / 2
    p.arc(cx, cy, ro, start_deg, end_deg, move=True)
    ex, ey = cx + r * math.cos(math.radians(end_deg)), cy + r * math.sin(math.radians(end_deg))
    if round_caps:
        p.arc(ex, ey, width / 2, end_deg, end_deg + 180)
    p.arc(cx, cy, ri, end_deg, start_deg)
    sx, sy = cx + r * math.cos(math.radians(start_deg)), cy + r * math.sin(math.radians(start_deg))
    if round_caps:
        p.arc(sx, sy, width / 2, start_deg + 180, start_deg + 360)
    return p.close()


def capsule(x0, y0, x1, y1, width, path=None):
    """A straight stroke from (x0, y0) to (x1, y1) with round caps, as one filled contour."""
    p = path or Path()
    angle = math.degrees(math.atan2(y1 - y0, x1 - x0))
    h = width / 2
    nx, ny = -math.sin(math.radians(angle)) * h, math.cos(math.radians(angle)) * h
    p.move_to(x0 - nx, y0 - ny).line_to(x1 - nx, y1 - ny)
    p.arc(x1, y1, h, angle - 90, angle + 90)
    p.line_to(x0 + nx, y0 + ny)
    p.arc(x0, y0, h, angle + 90, angle + 270)
    return p.close()


def fmt(v):
    """Coordinates rounded to 0.001, written as integers when whole."""
    r = round(v, 3)
    if r == 0:
        return 0
    return int(r) if r == int(r) else r
