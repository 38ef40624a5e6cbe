#!/usr/bin/python3
"""Writes the three embedded fonts into resources/fonts:

- QvnNumbersCompressed.ttf (TrueType): DejaVu Sans Bold digits, capitals and signs compressed to 82 %
  width, an "ss01" set of 70 %-width digits, and our icons and unit glyphs in the private-use block;
- PluginSymbols.otf (CFF): three task-button icons at "A", "D" and "G";
- CustomEmbedFont.ttf: a variable stroke face (space, digits, capitals) with wght, wdth and slnt axes.

All use 1000 units per em, OS/2 version 4 with cap height 700 and x height 520, a fixed creation
date, and no names of the fonts they derive from. Output is byte-for-byte reproducible."""

import argparse
import math
import os
import sys
from datetime import datetime, timezone

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from fontTools.designspaceLib import AxisDescriptor, DesignSpaceDocument, SourceDescriptor  # noqa: E402
from fontTools.feaLib.builder import addOpenTypeFeaturesFromString  # noqa: E402
from fontTools.fontBuilder import FontBuilder  # noqa: E402
from fontTools.otlLib.builder import buildStatTable  # noqa: E402
from fontTools import varLib  # noqa: E402
from fontTools.pens.boundsPen import ControlBoundsPen  # noqa: E402
from fontTools.pens.cu2quPen import Cu2QuPen  # noqa: E402
from fontTools.pens.reverseContourPen import ReverseContourPen  # noqa: E402
from fontTools.pens.t2CharStringPen import T2CharStringPen  # noqa: E402
from fontTools.pens.transformPen import TransformPen  # noqa: E402
from fontTools.pens.ttGlyphPen import TTGlyphPen  # noqa: E402
from fontTools.ttLib import TTFont  # noqa: E402

from qvn_path import CLOSE, CUBIC, LINE, MOVE, QUAD, Path, arc_band, capsule  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
DEJAVU = "/usr/share/fonts/truetype/dejavu/"
UPEM, ASCENT, DESCENT, CAP, XHEIGHT = 1000, 800, -200, 700, 520
CREATED = int((datetime(2026, 1, 1, tzinfo=timezone.utc) - datetime(1904, 1, 1, tzinfo=timezone.utc)).total_seconds())
# The notices the DejaVu licence asks every copy to carry; the licence text is LICENSE-DejaVu.txt.
COPYRIGHT = ("Copyright (c) 2003 by Bitstream, Inc. All Rights Reserved. Bitstream Vera is a trademark of "
             "Bitstream, Inc. DejaVu changes are in public domain. Icons, unit glyphs and the stroke face by "
             "Quorvane. Licence: LICENSE-DejaVu.txt beside this font.")
ICON_ADVANCE = 900


# ---------------------------------------------------------------------------------------------
# Outlines: a glyph is a list of (Path, is_hole) in font units, y up.

def replay(path, pen):
    pts, k = path.pts, 0
    for verb in path.verbs:
        if verb == MOVE:
            pen.moveTo(pts[k]); k += 1
        elif verb == LINE:
            pen.lineTo(pts[k]); k += 1
        elif verb == QUAD:
            pen.qCurveTo(pts[k], pts[k + 1]); k += 2
        elif verb == CUBIC:
            pen.curveTo(pts[k], pts[k + 1], pts[k + 2]); k += 3
        elif verb == CLOSE:
            pen.closePath()


def draw_shapes(shapes, pen):
    for path, hole in shapes:
        replay(path, ReverseContourPen(pen) if hole else pen)


class DejaVuSource:
    """Glyphs of one DejaVu face, scaled so that its capitals are our cap height: the editor centres
    digits and capitals by the cap height in OS/2."""

    def __init__(self, filename):
        self.font = TTFont(DEJAVU + filename, lazy=True)
        self.glyph_set = self.font.getGlyphSet()
        self.cmap = self.font.getBestCmap()
        self.scale = CAP / self.font["glyf"][self.cmap[ord("H")]].yMax

    def advance(self, char):
        return self.font["hmtx"][self.cmap[ord(char)]][0] * self.scale

    def draw(self, char, pen, sx=1.0, sy=1.0, dx=0.0, dy=0.0):
        s = self.scale
        self.glyph_set[self.cmap[ord(char)]].draw(TransformPen(pen, (s * sx, 0, 0, s * sy, dx, dy)))


def mirrored(shapes, advance=ICON_ADVANCE):
    return [(p.mapped(lambda x, y: (advance - x, y)), not hole) for p, hole in shapes]


def rotated(path, deg, cx, cy):
    a = math.radians(deg)
    ca, sa = math.cos(a), math.sin(a)
    return path.mapped(lambda x, y: (cx + (x - cx) * ca - (y - cy) * sa, cy + (x - cx) * sa + (y - cy) * ca))


def ring(cx, cy, outer, inner):
    return [(Path().circle(cx, cy, outer), False), (Path().circle(cx, cy, inner), True)]


def rrect_ring(x, y, w, h, r, width):
    return [(Path().rrect(x, y, w, h, r), False),
            (Path().rrect(x + width, y + width, w - 2 * width, h - 2 * width, max(r - width, 0)), True)]


def disc(cx, cy, r):
    return [(Path().circle(cx, cy, r), False)]


def bar(x0, y0, x1, y1, width):
    return [(capsule(x0, y0, x1, y1, width), False)]


def poly(*points):
    return [(Path().polygon(*points), False)]


# ---------------------------------------------------------------------------------------------
# Icons of the numbers font (font units, y up, advance 900, ink in [50, 850] x [0, 700])

def gear():
    outline = []
    for k in range(8):
        a = k * 45
        for r, da in ((265, -15), (340, -8), (340, 8), (265, 15)):
            t = math.radians(a + da)
            outline.append((450 + r * math.cos(t), 350 + r * math.sin(t)))
    return [(Path().polygon(*outline), False), (Path().circle(450, 350, 105), True)]


def curved_arrow(start_deg, end_deg, cx=450, cy=280, r=230, width=80):
    """An arc band ending in an arrow head at end_deg, pointing along the arc."""
    shapes = [(arc_band(cx, cy, r, width, start_deg, end_deg), False)]
    t = math.radians(end_deg)
    ex, ey = cx + r * math.cos(t), cy + r * math.sin(t)
    direction = 1 if end_deg > start_deg else -1
    tx, ty = -math.sin(t) * direction, math.cos(t) * direction
    nx, ny = math.cos(t), math.sin(t)
    head = [(ex + nx * 120, ey + ny * 120), (ex + tx * 150, ey + ty * 150), (ex - nx * 120, ey - ny * 120)]
    return shapes + [(Path().polygon(*head), False)]


def star():
    pts = []
    for k in range(10):
        r = 350 if k % 2 == 0 else 145
        t = math.radians(90 + k * 36)
        pts.append((450 + r * math.cos(t), 330 + r * math.sin(t)))
    return [(Path().polygon(*reversed(pts)), False)]


def globe():
    meridian = Path().circle(450, 350, 330).mapped(lambda x, y: (450 + (x - 450) * 0.42, y))
    meridian_hole = Path().circle(450, 350, 280).mapped(lambda x, y: (450 + (x - 450) * 0.30, y))
    return (ring(450, 350, 345, 285) + [(meridian, False), (meridian_hole, True)]
            + [(Path().rect(120, 325, 660, 50), False)])


def link():
    shapes = []
    for dx in (-130, 130):
        for path, hole in rrect_ring(450 + dx - 190, 255, 380, 190, 95, 60):
            shapes.append((rotated(path, 45, 450, 350), hole))
    return shapes


def midi_socket():
    shapes = ring(450, 350, 345, 285)
    for deg in (180, 135, 90, 45, 0):
        t = math.radians(deg)
        shapes += disc(450 + 175 * math.cos(t), 330 + 175 * math.sin(t), 42)
    return shapes + [(Path().rect(405, 95, 90, 60), False)]


def chevron(points, width=95):
    (x0, y0), (x1, y1), (x2, y2) = points
    return bar(x0, y0, x1, y1, width) + bar(x1, y1, x2, y2, width)


ICONS = {
    0xE104: ("gear", gear()),
    0xE110: ("undo", curved_arrow(10, 165)),
    0xE111: ("redo", mirrored(curved_arrow(10, 165))),
    0xE113: ("triangleDown", poly((230, 520), (670, 520), (450, 180))),
    0xE114: ("triangleRight", poly((300, 570), (300, 130), (640, 350))),
    0xE118: ("sliders", bar(130, 560, 770, 560, 46) + bar(130, 350, 770, 350, 46) + bar(130, 140, 770, 140, 46)
             + disc(320, 560, 80) + disc(600, 350, 80) + disc(420, 140, 80)),
    0xE11B: ("book", poly((90, 610), (425, 670), (425, 90), (90, 30)) + poly((475, 670), (810, 610), (810, 30), (475, 90))),
    0xE11C: ("globe", globe()),
    0xE11D: ("link", link()),
    0xE11E: ("info", ring(450, 350, 345, 285) + disc(450, 520, 48) + [(Path().rect(408, 150, 84, 270), False)]),
    0xE11F: ("reset", curved_arrow(-60, 215, cy=350, r=250, width=75)),
    0xE120: ("midi", midi_socket()),
    0xE207: ("copyRight", bar(120, 350, 600, 350, 90) + poly((540, 560), (810, 350), (540, 140))),
    0xE208: ("copyLeft", mirrored(bar(120, 350, 600, 350, 90) + poly((540, 560), (810, 350), (540, 140)))),
    0xE238: ("subMenu", chevron(((340, 620), (600, 350), (340, 80)))),
    0xE23A: ("zoomOut", [(Path().rect(130, 305, 640, 90), False)]),
    0xE23B: ("zoomIn", [(Path().rect(130, 305, 640, 90), False), (Path().rect(405, 30, 90, 640), False)]),
    0xE80A: ("previous", mirrored(chevron(((320, 640), (600, 350), (320, 60)), 110))),
    0xE80B: ("next", chevron(((320, 640), (600, 350), (320, 60)), 110)),
    0xE80C: ("stepDown", poly((590, 560), (590, 140), (310, 350))),
    0xE80D: ("stepUp", poly((310, 560), (310, 140), (590, 350))),
    0xE906: ("close", bar(190, 90, 710, 610, 95) + bar(190, 610, 710, 90, 95)),
    0xE907: ("star", star()),
}

# Units: (style 0, style 1 narrower, style 2 smaller) code points and their text.
UNITS = [("dB/Oct", 0xE800, 0xEB00, 0xEC00), ("kHz", 0xE801, 0xEB01, 0xEC01), ("Hz", 0xE802, 0xEB02, 0xEC02),
         ("dB", 0xE803, 0xEB03, 0xEC03), ("%", 0xE804, 0xEB04, 0xEC04), ("s", 0xE805, 0xEB05, 0xEC05),
         ("ms", 0xE806, 0xEB06, 0xEC06), ("BPM", 0xE808, None, None), ("x", 0xE809, None, None)]
COMPRESSED = "0123456789.,-+%:/|ABCDEFGHIJKLMNOPQRSTUVWXYZ"
GLYPH_NAMES = {".": "period", ",": "comma", "-": "hyphen", "+": "plus", "%": "percent", ":": "colon",
               "/": "slash", "|": "bar", "\u266D": "flat", "\u266F": "sharp", "\u2714": "check"}
DIGIT_NAMES = ["zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"]


def glyph_name(char):
    if char.isdigit():
        return DIGIT_NAMES[int(char)]
    return GLYPH_NAMES.get(char, char)


# ---------------------------------------------------------------------------------------------
# Font assembly

def tt_glyph(draw):
    pen = TTGlyphPen(None)
    draw(Cu2QuPen(pen, max_err=1.0))
    return pen.glyph()


def notdef(pen):
    draw_shapes(rrect_ring(50, 0, 500, 700, 0, 60), pen)


def finish(fb, family, ps_name, glyph_bounds, version="Version 1.000", weight=400):
    """Header, names, OS/2 (weight: its weight class) and post, with the fixed date; returns the font."""
    fb.setupHorizontalHeader(ascent=ASCENT, descent=DESCENT)
    fb.setupNameTable({"familyName": family, "styleName": "Regular", "uniqueFontIdentifier": ps_name,
                       "fullName": family, "psName": ps_name, "version": version, "copyright": COPYRIGHT})
    y_max = max([b[3] for b in glyph_bounds if b] + [ASCENT])
    y_min = min([b[1] for b in glyph_bounds if b] + [DESCENT])
    fb.setupOS2(version=4, achVendID="QVN ", fsType=0, sTypoAscender=ASCENT, sTypoDescender=DESCENT,
                sTypoLineGap=0, usWinAscent=math.ceil(y_max), usWinDescent=math.ceil(-y_min),
                sxHeight=XHEIGHT, sCapHeight=CAP, usDefaultChar=0, usBreakChar=32, usMaxContext=1,
                usWeightClass=weight)
    head = fb.font["head"]
    head.created = head.modified = CREATED
    fb.font.recalcTimestamp = False
    return fb.font


def build_numbers():
    bold = DejaVuSource("DejaVuSans-Bold.ttf")
    condensed = DejaVuSource("DejaVuSansCondensed-Bold.ttf")
    order, glyphs, metrics, cmap = [".notdef", "space"], {}, {}, {32: "space"}
    glyphs[".notdef"], metrics[".notdef"] = tt_glyph(notdef), 600
    glyphs["space"], metrics["space"] = tt_glyph(lambda pen: None), 260

    def add(name, advance, draw, code=None):
        order.append(name)
        glyphs[name], metrics[name] = tt_glyph(draw), round(advance)
        if code is not None:
            cmap[code] = name

    for char in COMPRESSED:
        add(glyph_name(char), bold.advance(char) * 0.82, lambda pen, c=char: bold.draw(c, pen, 0.82), ord(char))
    for char in "\u266D\u266F\u2714":
        add(glyph_name(char), bold.advance(char) * 0.82, lambda pen, c=char: bold.draw(c, pen, 0.82), ord(char))
    for digit in DIGIT_NAMES:  # the "ss01" narrow digits, 70 % of the compressed width
        char = str(DIGIT_NAMES.index(digit))
        add(digit + ".ss01", bold.advance(char) * 0.82 * 0.7, lambda pen, c=char: bold.draw(c, pen, 0.82 * 0.7))
    for code, (name, shapes) in sorted(ICONS.items()):
        add(name, ICON_ADVANCE, lambda pen, s=shapes: draw_shapes(s, pen), code)
    for text, *codes in UNITS:
        for style, code in enumerate(codes):
            if code is None:
                continue
            sx, sy = ((1.0, 1.0), (0.78, 1.0), (0.8, 0.8))[style]
            width = sum(condensed.advance(c) for c in text) * sx

            def draw(pen, text=text, sx=sx, sy=sy):
                x = 50
                for c in text:
                    condensed.draw(c, pen, sx, sy, x, 0)
                    x += condensed.advance(c) * sx
            add("unit.%s.%d" % (text.replace("/", "_").replace("%", "percent"), style), width + 100, draw, code)

    fb = FontBuilder(UPEM, isTTF=True)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap(cmap)
    fb.setupGlyf(glyphs)
    glyf = fb.font["glyf"]
    bounds = []
    hmtx = {}
    for name in order:
        g = glyf[name]
        has_ink = g.numberOfContours != 0
        hmtx[name] = (metrics[name], g.xMin if has_ink else 0)
        bounds.append((g.xMin, g.yMin, g.xMax, g.yMax) if has_ink else None)
    fb.setupHorizontalMetrics(hmtx)
    fb.setupPost()
    # Bold, as the DejaVu glyphs it is drawn from: a face standing in for a character it lacks is then bold too.
    font = finish(fb, "TKQ Numbers", "TKQNumbers-Regular", bounds, weight=700)
    digits = " ".join(DIGIT_NAMES)
    addOpenTypeFeaturesFromString(font, "languagesystem DFLT dflt;\nlanguagesystem latn dflt;\n"
                                        "feature ss01 { sub [%s] by [%s]; } ss01;\n"
                                  % (digits, " ".join(d + ".ss01" for d in DIGIT_NAMES)))
    return font


# ---------------------------------------------------------------------------------------------
# PluginSymbols.otf: the task-button icons, white on the dark strip

def symbols_icons():
    sans = DejaVuSource("DejaVuSans-Bold.ttf")
    frame = rrect_ring(120, 60, 520, 520, 110, 70)
    # "A": a link arrow leaving a rounded square through its open top-right corner.
    square = [(Path().polygon((120, 60), (640, 60), (640, 330), (570, 330), (570, 130), (190, 130), (190, 510),
                              (390, 510), (390, 580), (120, 580)), False)]
    arrow = bar(360, 300, 690, 630, 80) + poly((480, 660), (780, 660), (780, 360))
    # "G": a beta badge, the letter cut out of a disc (DejaVu's contours turn against our circles).

    def badge(pen):
        draw_shapes(disc(450, 350, 340), pen)
        s = 0.55
        sans.draw("\u03B2", pen, s, s, 450 - sans.advance("\u03B2") * s / 2, 350 - 380 * s)
    return {"A": (lambda pen: draw_shapes(square + arrow, pen)),
            "D": (lambda pen: draw_shapes(frame + disc(250, 320, 62) + disc(380, 320, 62) + disc(510, 320, 62), pen)),
            "G": badge}


def build_symbols():
    icons = symbols_icons()
    order = [".notdef", "space", "A", "D", "G"]
    advances = {".notdef": 600, "space": 260, "A": ICON_ADVANCE, "D": 760, "G": ICON_ADVANCE}
    draws = {".notdef": notdef, "space": lambda pen: None, **icons}
    charstrings, hmtx, bounds = {}, {}, []
    for name in order:
        pen = T2CharStringPen(advances[name], None)
        draws[name](pen)
        cs = pen.getCharString()
        bp = ControlBoundsPen(None)
        draws[name](bp)
        charstrings[name] = cs
        hmtx[name] = (advances[name], round(bp.bounds[0]) if bp.bounds else 0)
        bounds.append(bp.bounds)
    fb = FontBuilder(UPEM, isTTF=False)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap({32: "space", ord("A"): "A", ord("D"): "D", ord("G"): "G"})
    fb.setupCFF("TKQPluginSymbols-Regular", {"FullName": "TKQ Plugin Symbols", "Notice": COPYRIGHT},
                charstrings, {})
    fb.setupHorizontalMetrics(hmtx)
    fb.setupPost(keepGlyphNames=False)
    return finish(fb, "TKQ Plugin Symbols", "TKQPluginSymbols-Regular", bounds)


# ---------------------------------------------------------------------------------------------
# CustomEmbedFont.ttf: a stroke face; every master has the same points, so it varies smoothly.

# Skeletons: strokes (x0, y0, x1, y1) on a grid 0..w wide, 0..700 high.
STROKE_GLYPHS = {
    "A": (440, [(0, 0, 180, 700), (180, 700, 260, 700), (260, 700, 440, 0), (80, 250, 360, 250)]),
    "B": (400, [(0, 0, 0, 700), (0, 700, 320, 700), (320, 700, 400, 620), (400, 620, 400, 440), (400, 440, 320, 360),
                (0, 360, 320, 360), (320, 360, 400, 280), (400, 280, 400, 80), (400, 80, 320, 0), (320, 0, 0, 0)]),
    "C": (400, [(400, 700, 80, 700), (80, 700, 0, 620), (0, 620, 0, 80), (0, 80, 80, 0), (80, 0, 400, 0)]),
    "D": (400, [(0, 0, 0, 700), (0, 700, 280, 700), (280, 700, 400, 580), (400, 580, 400, 120), (400, 120, 280, 0),
                (280, 0, 0, 0)]),
    "E": (380, [(0, 0, 0, 700), (0, 700, 380, 700), (0, 360, 320, 360), (0, 0, 380, 0)]),
    "F": (380, [(0, 0, 0, 700), (0, 700, 380, 700), (0, 360, 320, 360)]),
    "G": (420, [(420, 700, 80, 700), (80, 700, 0, 620), (0, 620, 0, 80), (0, 80, 80, 0), (80, 0, 420, 0),
                (420, 0, 420, 320), (420, 320, 240, 320)]),
    "H": (400, [(0, 0, 0, 700), (400, 0, 400, 700), (0, 360, 400, 360)]),
    "I": (0, [(0, 0, 0, 700)]),
    "J": (360, [(360, 700, 360, 80), (360, 80, 280, 0), (280, 0, 80, 0), (80, 0, 0, 80)]),
    "K": (400, [(0, 0, 0, 700), (400, 700, 0, 300), (140, 430, 400, 0)]),
    "L": (360, [(0, 700, 0, 0), (0, 0, 360, 0)]),
    "M": (500, [(0, 0, 0, 700), (0, 700, 250, 300), (250, 300, 500, 700), (500, 700, 500, 0)]),
    "N": (420, [(0, 0, 0, 700), (0, 700, 420, 0), (420, 0, 420, 700)]),
    "O": (420, [(80, 700, 340, 700), (340, 700, 420, 620), (420, 620, 420, 80), (420, 80, 340, 0), (340, 0, 80, 0),
                (80, 0, 0, 80), (0, 80, 0, 620), (0, 620, 80, 700)]),
    "P": (400, [(0, 0, 0, 700), (0, 700, 320, 700), (320, 700, 400, 620), (400, 620, 400, 420), (400, 420, 320, 340),
                (320, 340, 0, 340)]),
    "Q": (420, [(80, 700, 340, 700), (340, 700, 420, 620), (420, 620, 420, 80), (420, 80, 340, 0), (340, 0, 80, 0),
                (80, 0, 0, 80), (0, 80, 0, 620), (0, 620, 80, 700), (260, 160, 440, -40)]),
    "R": (400, [(0, 0, 0, 700), (0, 700, 320, 700), (320, 700, 400, 620), (400, 620, 400, 420), (400, 420, 320, 340),
                (320, 340, 0, 340), (240, 340, 400, 0)]),
    "S": (400, [(400, 700, 80, 700), (80, 700, 0, 620), (0, 620, 0, 440), (0, 440, 80, 360), (80, 360, 320, 360),
                (320, 360, 400, 280), (400, 280, 400, 80), (400, 80, 320, 0), (320, 0, 0, 0)]),
    "T": (400, [(0, 700, 400, 700), (200, 700, 200, 0)]),
    "U": (400, [(0, 700, 0, 80), (0, 80, 80, 0), (80, 0, 320, 0), (320, 0, 400, 80), (400, 80, 400, 700)]),
    "V": (440, [(0, 700, 220, 0), (220, 0, 440, 700)]),
    "W": (560, [(0, 700, 120, 0), (120, 0, 280, 460), (280, 460, 440, 0), (440, 0, 560, 700)]),
    "X": (420, [(0, 700, 420, 0), (0, 0, 420, 700)]),
    "Y": (420, [(0, 700, 210, 360), (420, 700, 210, 360), (210, 360, 210, 0)]),
    "Z": (400, [(0, 700, 400, 700), (400, 700, 0, 0), (0, 0, 400, 0)]),
    "0": (400, [(80, 700, 320, 700), (320, 700, 400, 620), (400, 620, 400, 80), (400, 80, 320, 0), (320, 0, 80, 0),
                (80, 0, 0, 80), (0, 80, 0, 620), (0, 620, 80, 700), (80, 120, 320, 580)]),
    "1": (400, [(60, 560, 220, 700), (220, 700, 220, 0), (40, 0, 400, 0)]),
    "2": (400, [(0, 620, 80, 700), (80, 700, 320, 700), (320, 700, 400, 620), (400, 620, 400, 440),
                (400, 440, 0, 80), (0, 80, 0, 0), (0, 0, 400, 0)]),
    "3": (400, [(0, 700, 320, 700), (320, 700, 400, 620), (400, 620, 400, 440), (400, 440, 320, 360),
                (320, 360, 120, 360), (320, 360, 400, 280), (400, 280, 400, 80), (400, 80, 320, 0), (320, 0, 0, 0)]),
    "4": (400, [(300, 0, 300, 700), (300, 700, 0, 240), (0, 240, 400, 240)]),
    "5": (400, [(400, 700, 0, 700), (0, 700, 0, 400), (0, 400, 320, 400), (320, 400, 400, 320), (400, 320, 400, 80),
                (400, 80, 320, 0), (320, 0, 0, 0)]),
    "6": (400, [(360, 700, 80, 700), (80, 700, 0, 620), (0, 620, 0, 80), (0, 80, 80, 0), (80, 0, 320, 0),
                (320, 0, 400, 80), (400, 80, 400, 320), (400, 320, 320, 400), (320, 400, 0, 400)]),
    "7": (400, [(0, 700, 400, 700), (400, 700, 120, 0)]),
    "8": (400, [(80, 700, 320, 700), (320, 700, 400, 620), (400, 620, 400, 440), (400, 440, 320, 360),
                (320, 360, 80, 360), (80, 360, 0, 440), (0, 440, 0, 620), (0, 620, 80, 700), (320, 360, 400, 280),
                (400, 280, 400, 80), (400, 80, 320, 0), (320, 0, 80, 0), (80, 0, 0, 80), (0, 80, 0, 280),
                (0, 280, 80, 360)]),
    "9": (400, [(40, 0, 320, 0), (320, 0, 400, 80), (400, 80, 400, 620), (400, 620, 320, 700), (320, 700, 80, 700),
                (80, 700, 0, 620), (0, 620, 0, 380), (0, 380, 80, 300), (80, 300, 400, 300)]),
}

# (wght, wdth, slnt) -> stroke thickness, horizontal scale, slant in degrees
MASTERS = [("Regular", 400, 100, 0), ("Thin", 100, 100, 0), ("Black", 900, 100, 0),
           ("Narrow", 400, 50, 0), ("Slanted", 400, 100, -10)]
SIDE = 60


def thickness(wght):
    return 20 + (wght - 100) * (180 / 800)


def stroke_outline(x0, y0, x1, y1, t):
    """A straight stroke with square ends: always four points, so masters stay compatible."""
    length = math.hypot(x1 - x0, y1 - y0)
    ux, uy = (x1 - x0) / length, (y1 - y0) / length
    h = t / 2
    nx, ny = -uy * h, ux * h
    ax, ay, bx, by = x0 - ux * h, y0 - uy * h, x1 + ux * h, y1 + uy * h
    return [(ax + nx, ay + ny), (bx + nx, by + ny), (bx - nx, by - ny), (ax - nx, ay - ny)]


def build_custom_master(wght, wdth, slnt):
    t, sx, skew = thickness(wght), wdth / 100, math.tan(math.radians(-slnt))
    order = [".notdef", "space"] + sorted(STROKE_GLYPHS)
    glyphs, hmtx = {}, {}
    glyphs[".notdef"], glyphs["space"] = tt_glyph(notdef), tt_glyph(lambda pen: None)
    hmtx[".notdef"], hmtx["space"] = (600, 50), (round(250 * sx), 0)
    for name, (width, strokes) in STROKE_GLYPHS.items():
        left = SIDE + t / 2

        def draw(pen, strokes=strokes, left=left):
            for x0, y0, x1, y1 in strokes:
                pts = stroke_outline(left + x0 * sx, y0, left + x1 * sx, y1, t)
                pts = [(x + y * skew, y) for x, y in pts]
                pen.moveTo(pts[0])
                for p in pts[1:]:
                    pen.lineTo(p)
                pen.closePath()
        pen = TTGlyphPen(None)
        draw(pen)
        glyphs[name] = pen.glyph()
        hmtx[name] = (round(width * sx + t + 2 * SIDE), 0)
    fb = FontBuilder(UPEM, isTTF=True)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap({32: "space", **{ord(n): n for n in STROKE_GLYPHS}})
    fb.setupGlyf(glyphs)
    glyf = fb.font["glyf"]
    for name in STROKE_GLYPHS:
        hmtx[name] = (hmtx[name][0], glyf[name].xMin)
    fb.setupHorizontalMetrics(hmtx)
    fb.setupPost()
    bounds = [(glyf[n].xMin, glyf[n].yMin, glyf[n].xMax, glyf[n].yMax) for n in STROKE_GLYPHS]
    font = finish(fb, "TKQ Custom", "TKQCustom-Regular", bounds)
    font["OS/2"].sxHeight = round(XHEIGHT - 40 + t / 2)  # heavier strokes sit higher: an MVAR entry
    return font


def build_custom():
    doc = DesignSpaceDocument()
    for tag, name, lo, default, hi in (("wght", "Weight", 100, 400, 900), ("wdth", "Width", 50, 100, 100),
                                       ("slnt", "Slant", -10, 0, 0)):
        axis = AxisDescriptor()
        axis.tag, axis.name, axis.minimum, axis.default, axis.maximum = tag, name, lo, default, hi
        doc.addAxis(axis)
    for style, wght, wdth, slnt in MASTERS:
        source = SourceDescriptor()
        source.font = build_custom_master(wght, wdth, slnt)
        source.name, source.familyName, source.styleName = "master." + style, "TKQ Custom", style
        source.location = {"Weight": wght, "Width": wdth, "Slant": slnt}
        doc.addSource(source)
    font, _, _ = varLib.build(doc)
    buildStatTable(font, [
        {"tag": "wght", "name": "Weight", "values": [{"value": 100, "name": "Thin"}, {"value": 400, "name": "Regular", "flags": 2},
                                                     {"value": 900, "name": "Black"}]},
        {"tag": "wdth", "name": "Width", "values": [{"value": 50, "name": "Narrow"}, {"value": 100, "name": "Normal", "flags": 2}]},
        {"tag": "slnt", "name": "Slant", "values": [{"value": -10, "name": "Slanted"}, {"value": 0, "name": "Upright", "flags": 2}]},
    ])
    font["head"].created = font["head"].modified = CREATED
    font.recalcTimestamp = False
    return font


def save(font, path):
    font.recalcTimestamp = False
    font.save(path, reorderTables=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--out", default=os.path.join(HERE, "..", "fonts"))
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    save(build_numbers(), os.path.join(args.out, "QvnNumbersCompressed.ttf"))
    save(build_symbols(), os.path.join(args.out, "PluginSymbols.otf"))
    save(build_custom(), os.path.join(args.out, "CustomEmbedFont.ttf"))


if __name__ == "__main__":
    main()
