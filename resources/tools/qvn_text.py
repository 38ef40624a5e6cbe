"""Text to outlines for the artwork: HarfBuzz shapes, ICU orders bidirectional runs, fontTools
reads the glyph outlines. HarfBuzz and ICU are the system libraries the editor itself uses, called
through ctypes (Debian has no Python binding of HarfBuzz that fontTools could use)."""

import ctypes
import ctypes.util
from functools import lru_cache

from fontTools.pens.basePen import BasePen
from fontTools.ttLib import TTFont

_hb = ctypes.CDLL(ctypes.util.find_library("harfbuzz") or "libharfbuzz.so.0")
_hb.hb_blob_create_from_file.restype = ctypes.c_void_p
_hb.hb_blob_create_from_file.argtypes = [ctypes.c_char_p]
_hb.hb_face_create.restype = ctypes.c_void_p
_hb.hb_face_create.argtypes = [ctypes.c_void_p, ctypes.c_uint]
_hb.hb_face_get_upem.restype = ctypes.c_uint
_hb.hb_face_get_upem.argtypes = [ctypes.c_void_p]
_hb.hb_font_create.restype = ctypes.c_void_p
_hb.hb_font_create.argtypes = [ctypes.c_void_p]
_hb.hb_buffer_create.restype = ctypes.c_void_p
_hb.hb_buffer_destroy.argtypes = [ctypes.c_void_p]
_hb.hb_buffer_add_utf8.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int, ctypes.c_uint, ctypes.c_int]
_hb.hb_buffer_set_direction.argtypes = [ctypes.c_void_p, ctypes.c_int]
_hb.hb_language_from_string.restype = ctypes.c_void_p
_hb.hb_language_from_string.argtypes = [ctypes.c_char_p, ctypes.c_int]
_hb.hb_buffer_set_language.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
_hb.hb_buffer_guess_segment_properties.argtypes = [ctypes.c_void_p]
_hb.hb_shape.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_void_p, ctypes.c_uint]


class _GlyphInfo(ctypes.Structure):
    _fields_ = [("codepoint", ctypes.c_uint32), ("mask", ctypes.c_uint32), ("cluster", ctypes.c_uint32),
                ("var1", ctypes.c_uint32), ("var2", ctypes.c_uint32)]


class _GlyphPosition(ctypes.Structure):
    _fields_ = [("x_advance", ctypes.c_int32), ("y_advance", ctypes.c_int32), ("x_offset", ctypes.c_int32),
                ("y_offset", ctypes.c_int32), ("var", ctypes.c_uint32)]


_hb.hb_buffer_get_glyph_infos.restype = ctypes.POINTER(_GlyphInfo)
_hb.hb_buffer_get_glyph_infos.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_uint)]
_hb.hb_buffer_get_glyph_positions.restype = ctypes.POINTER(_GlyphPosition)
_hb.hb_buffer_get_glyph_positions.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_uint)]

HB_DIRECTION_LTR, HB_DIRECTION_RTL = 4, 5

_icu_name = ctypes.util.find_library("icuuc") or "libicuuc.so.72"
_icu = ctypes.CDLL(_icu_name)
# ICU exports its C API with the major version appended to every name.
_icu_suffix = "_" + _icu_name.rsplit(".so.", 1)[1].split(".")[0] if ".so." in _icu_name else ""


def _icu_fn(name, restype, argtypes):
    fn = getattr(_icu, name + _icu_suffix)
    fn.restype, fn.argtypes = restype, argtypes
    return fn


_ubidi_open = _icu_fn("ubidi_openSized", ctypes.c_void_p,
                      [ctypes.c_int32, ctypes.c_int32, ctypes.POINTER(ctypes.c_int)])
_ubidi_set_para = _icu_fn("ubidi_setPara", None,
                          [ctypes.c_void_p, ctypes.POINTER(ctypes.c_uint16), ctypes.c_int32, ctypes.c_uint8,
                           ctypes.c_void_p, ctypes.POINTER(ctypes.c_int)])
_ubidi_count_runs = _icu_fn("ubidi_countRuns", ctypes.c_int32, [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int)])
_ubidi_get_visual_run = _icu_fn("ubidi_getVisualRun", ctypes.c_int,
                                [ctypes.c_void_p, ctypes.c_int32, ctypes.POINTER(ctypes.c_int32),
                                 ctypes.POINTER(ctypes.c_int32)])
_ubidi_close = _icu_fn("ubidi_close", None, [ctypes.c_void_p])

UBIDI_DEFAULT_LTR = 0xFE


def visual_runs(text):
    """[(substring, is_rtl)] in visual order, left to right (first strong character sets the paragraph)."""
    if any(ord(c) > 0xFFFF for c in text):
        raise ValueError("only BMP text is laid out here: %r" % text)
    if not text:
        return []
    err = ctypes.c_int(0)
    bidi = _ubidi_open(len(text), 0, ctypes.byref(err))
    units = (ctypes.c_uint16 * len(text))(*[ord(c) for c in text])
    _ubidi_set_para(bidi, units, len(text), UBIDI_DEFAULT_LTR, None, ctypes.byref(err))
    count = _ubidi_count_runs(bidi, ctypes.byref(err))
    if err.value > 0:
        _ubidi_close(bidi)
        raise RuntimeError("ICU bidi failed with error %d for %r" % (err.value, text))
    runs = []
    for i in range(count):
        start, length = ctypes.c_int32(0), ctypes.c_int32(0)
        direction = _ubidi_get_visual_run(bidi, i, ctypes.byref(start), ctypes.byref(length))
        runs.append((text[start.value:start.value + length.value], direction == 1))
    _ubidi_close(bidi)
    return runs


class Face:
    """One font file (a collection member by index), shaped by HarfBuzz, outlined by fontTools."""

    def __init__(self, path, index=0):
        self.path = path
        self.hb_face = _hb.hb_face_create(_hb.hb_blob_create_from_file(path.encode()), index)
        self.hb_font = _hb.hb_font_create(self.hb_face)
        self.upem = _hb.hb_face_get_upem(self.hb_face)
        self.tt = TTFont(path, fontNumber=index, lazy=True)
        self.cmap = self.tt.getBestCmap()
        self.glyph_order = self.tt.getGlyphOrder()
        self.glyph_set = self.tt.getGlyphSet()
        os2 = self.tt["OS/2"]
        cap = getattr(os2, "sCapHeight", 0) if os2.version >= 2 else 0
        self.cap_height = cap or self._ink_top("H")

    def covers(self, text):
        return all(ord(c) in self.cmap for c in text if not c.isspace())

    def _ink_top(self, char):
        from fontTools.pens.boundsPen import BoundsPen
        pen = BoundsPen(self.glyph_set)
        self.glyph_set[self.cmap[ord(char)]].draw(pen)
        return pen.bounds[3]

    def shape(self, text, rtl, language):
        """[(glyph name, x, y)] in font units, and the run's advance."""
        buf = _hb.hb_buffer_create()
        data = text.encode("utf-8")
        _hb.hb_buffer_add_utf8(buf, data, len(data), 0, -1)
        _hb.hb_buffer_set_direction(buf, HB_DIRECTION_RTL if rtl else HB_DIRECTION_LTR)
        _hb.hb_buffer_set_language(buf, _hb.hb_language_from_string(language.encode(), -1))
        _hb.hb_buffer_guess_segment_properties(buf)
        _hb.hb_shape(self.hb_font, buf, None, 0)
        n = ctypes.c_uint(0)
        infos = _hb.hb_buffer_get_glyph_infos(buf, ctypes.byref(n))
        positions = _hb.hb_buffer_get_glyph_positions(buf, ctypes.byref(n))
        glyphs, x = [], 0
        for i in range(n.value):
            p = positions[i]
            glyphs.append((self.glyph_order[infos[i].codepoint], x + p.x_offset, p.y_offset))
            x += p.x_advance
        _hb.hb_buffer_destroy(buf)
        return glyphs, x


@lru_cache(maxsize=None)
def face(path, index=0):
    return Face(path, index)


class _OutlinePen(BasePen):
    """Glyph outline to path commands, scaled, placed and flipped to y-down canvas space."""

    def __init__(self, glyph_set, sink, ox, oy, scale, tracking_x):
        super().__init__(glyph_set)
        self.sink, self.ox, self.oy, self.s, self.tx = sink, ox, oy, scale, tracking_x

    def _p(self, pt):
        return (self.ox + (pt[0] + self.tx) * self.s, self.oy - pt[1] * self.s)

    def _moveTo(self, pt):
        self.sink.move_to(*self._p(pt))

    def _lineTo(self, pt):
        self.sink.line_to(*self._p(pt))

    def _qCurveToOne(self, p1, p2):
        self.sink.quad_to(*self._p(p1), *self._p(p2))

    def _curveToOne(self, p1, p2, p3):
        self.sink.cubic_to(*self._p(p1), *self._p(p2), *self._p(p3))

    def _closePath(self):
        self.sink.close()

    def _endPath(self):
        pass


def draw_text(sink, text, faces, size, x, baseline, language="en", tracking=0.0):
    """Appends the outlines of text to sink with its origin at (x, baseline); returns the advance in
    points. The first face that covers every character is used for the whole text."""
    chosen = next((f for f in faces if f.covers(text)), None)
    if chosen is None:
        raise ValueError("no face covers %r" % text)
    scale = size / chosen.upem
    track_units = tracking / scale
    pen_x = 0.0
    for run, rtl in visual_runs(text):
        glyphs, advance = chosen.shape(run, rtl, language)
        for i, (name, gx, gy) in enumerate(glyphs):
            pen = _OutlinePen(chosen.glyph_set, sink, x, baseline - gy * scale, scale, pen_x + gx + i * track_units)
            chosen.glyph_set[name].draw(pen)
        pen_x += advance + len(glyphs) * track_units
    return pen_x * scale, chosen
