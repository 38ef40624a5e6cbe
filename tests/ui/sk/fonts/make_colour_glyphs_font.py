#!/usr/bin/python3
"""Writes ColourGlyphs.ttf, the face the colour glyph tests draw: one glyph of each way a glyph is drawn
or cannot be drawn. Run again only to change it; the output is the same byte for byte each time.

  A  layered (two layers: a red square, then a dot in the text's colour)
  B  an 8 x 8 PNG bitmap, blue
  C  a damaged PNG bitmap
  D  a paint graph (a layered glyph of the newer kind)
  E  a plain outline (a triangle)
  space, and the missing glyph, both without an outline
"""
import struct
import sys
import zlib
from pathlib import Path

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import newTable
from fontTools.ttLib.tables import sbixGlyph, sbixStrike


def png(width, height, rgba):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    rows = b"".join(b"\0" + bytes(rgba) * width for _ in range(height))
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")


def rectangle(left, bottom, right, top):
    pen = TTGlyphPen(None)
    pen.moveTo((left, bottom))
    pen.lineTo((left, top))
    pen.lineTo((right, top))
    pen.lineTo((right, bottom))
    pen.closePath()
    return pen.glyph()


def triangle():
    pen = TTGlyphPen(None)
    pen.moveTo((100, 0))
    pen.lineTo((400, 700))
    pen.lineTo((700, 0))
    pen.closePath()
    return pen.glyph()


def empty():
    return TTGlyphPen(None).glyph()


def main(output):
    order = [".notdef", "space", "A", "B", "C", "D", "E", "square", "dot"]
    builder = FontBuilder(1000, isTTF=True)
    builder.setupGlyphOrder(order)
    builder.setupCharacterMap({0x20: "space", 0x41: "A", 0x42: "B", 0x43: "C", 0x44: "D", 0x45: "E"})
    glyphs = {name: empty() for name in order}
    glyphs.update({"E": triangle(), "square": rectangle(100, 0, 700, 600), "dot": rectangle(250, 150, 550, 450)})
    builder.setupGlyf(glyphs)
    advances = {".notdef": 600, "space": 300, "A": 800, "B": 800, "C": 800, "D": 800, "E": 800, "square": 800, "dot": 800}
    # Each left side bearing is its outline's left edge, as in any font.
    bearings = {name: getattr(glyphs[name], "xMin", 0) for name in order}
    builder.setupHorizontalMetrics({name: (advance, bearings[name]) for name, advance in advances.items()})
    builder.setupHorizontalHeader(ascent=800, descent=-200)
    builder.setupNameTable({"familyName": "Colour Glyphs Test", "styleName": "Regular"})
    builder.setupOS2(sTypoAscender=800, sTypoDescender=-200, usWinAscent=800, usWinDescent=200)
    builder.setupPost()
    builder.setupCPAL([[(0.88, 0.13, 0.13, 1.0)]])
    builder.setupCOLR({
        "A": [("square", 0), ("dot", 0xFFFF)],
        "D": {"Format": 10, "Paint": {"Format": 2, "PaletteIndex": 0, "Alpha": 1.0}, "Glyph": "square"},
    })
    strike = sbixStrike.Strike(ppem=10, resolution=72)
    strike.glyphs["B"] = sbixGlyph.Glyph(glyphName="B", graphicType="png ", imageData=png(8, 8, (0x20, 0x40, 0xE0, 0xFF)))
    damaged = png(8, 8, (0x20, 0xE0, 0x40, 0xFF))
    strike.glyphs["C"] = sbixGlyph.Glyph(glyphName="C", graphicType="png ", imageData=damaged[:33] + b"\xAA" * 40)
    sbix = newTable("sbix")
    sbix.version = 1
    sbix.flags = 1
    sbix.strikes = {10: strike}
    builder.font["sbix"] = sbix
    builder.font["head"].created = builder.font["head"].modified = 0
    builder.font.recalcTimestamp = False
    builder.save(output)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else str(Path(__file__).with_name("ColourGlyphs.ttf")))
