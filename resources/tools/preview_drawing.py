#!/usr/bin/python3
"""Renders the artwork to a PNG with Cairo, for looking at it while it is authored: the background,
the group labels, and each control's backdrop, name and default choice placed as the editor places
them, with rough stand-ins for what the editor's code draws on top (value boxes, step arrows).
Not the editor's renderer: blur and shake are approximations."""

import argparse
import ctypes
import ctypes.util
import gzip
import json
import math
import os
import random

HERE = os.path.dirname(os.path.abspath(__file__))
c = ctypes.CDLL(ctypes.util.find_library("cairo") or "libcairo.so.2")
vp, d, i = ctypes.c_void_p, ctypes.c_double, ctypes.c_int
for name, res, args in [
        ("cairo_image_surface_create", vp, [i, i, i]), ("cairo_create", vp, [vp]),
        ("cairo_scale", None, [vp, d, d]), ("cairo_translate", None, [vp, d, d]),
        ("cairo_move_to", None, [vp, d, d]), ("cairo_line_to", None, [vp, d, d]),
        ("cairo_curve_to", None, [vp, d, d, d, d, d, d]), ("cairo_close_path", None, [vp]),
        ("cairo_new_path", None, [vp]), ("cairo_set_source_rgba", None, [vp, d, d, d, d]),
        ("cairo_fill", None, [vp]), ("cairo_stroke", None, [vp]), ("cairo_paint", None, [vp]),
        ("cairo_set_line_width", None, [vp, d]), ("cairo_set_miter_limit", None, [vp, d]),
        ("cairo_set_dash", None, [vp, ctypes.POINTER(d), i, d]),
        ("cairo_pattern_create_linear", vp, [d, d, d, d]),
        ("cairo_pattern_add_color_stop_rgba", None, [vp, d, d, d, d, d]),
        ("cairo_pattern_set_extend", None, [vp, i]), ("cairo_pattern_destroy", None, [vp]),
        ("cairo_set_source", None, [vp, vp]), ("cairo_save", None, [vp]), ("cairo_restore", None, [vp]),
        ("cairo_rectangle", None, [vp, d, d, d, d]), ("cairo_clip", None, [vp]),
        ("cairo_surface_write_to_png", i, [vp, ctypes.c_char_p]), ("cairo_surface_flush", None, [vp]),
        ("cairo_surface_mark_dirty", None, [vp]), ("cairo_image_surface_get_data", ctypes.POINTER(ctypes.c_ubyte), [vp]),
        ("cairo_image_surface_get_stride", i, [vp]), ("cairo_mask_surface", None, [vp, vp, d, d]),
        ("cairo_identity_matrix", None, [vp]), ("cairo_surface_destroy", None, [vp]), ("cairo_destroy", None, [vp]),
        ("cairo_push_group", None, [vp]), ("cairo_pop_group_to_source", None, [vp]),
        ("cairo_paint_with_alpha", None, [vp, d])]:
    fn = getattr(c, name)
    fn.restype, fn.argtypes = res, args

FORMAT_ARGB32, FORMAT_A8 = 0, 2


def rgba(argb):
    return ((argb >> 16) & 255) / 255, ((argb >> 8) & 255) / 255, (argb & 255) / 255, (argb >> 24) / 255


def emit(cr, it, shake=None):
    c.cairo_new_path(cr)
    pts, verbs, k = it.get("sk_pts", []), it.get("sk_verbs", []), 0
    last = start = (0, 0)
    polyline = []
    for v in verbs:
        if v == 0:
            last = start = tuple(pts[k]); k += 1
            polyline.append([last])
        elif v == 1:
            last = tuple(pts[k]); k += 1
            polyline[-1].append(last)
        elif v == 2:
            (x1, y1), (x2, y2) = pts[k], pts[k + 1]; k += 2
            x0, y0 = last
            polyline[-1].append(("c", x0 + 2 / 3 * (x1 - x0), y0 + 2 / 3 * (y1 - y0),
                                 x2 + 2 / 3 * (x1 - x2), y2 + 2 / 3 * (y1 - y2), x2, y2))
            last = (x2, y2)
        elif v == 4:
            (x1, y1), (x2, y2), (x3, y3) = pts[k], pts[k + 1], pts[k + 2]; k += 3
            polyline[-1].append(("c", x1, y1, x2, y2, x3, y3))
            last = (x3, y3)
        elif v == 5:
            polyline[-1].append("close")
            last = start
    for contour in polyline:
        if shake:  # straight segments only: roughened by a seeded walk
            seg, dev = shake
            rnd = random.Random(0)
            (x0, y0), (x1, y1) = contour[0], contour[1]
            n = max(1, int(math.dist((x0, y0), (x1, y1)) / seg))
            c.cairo_move_to(cr, x0, y0)
            for s in range(1, n + 1):
                t = s / n
                c.cairo_line_to(cr, x0 + (x1 - x0) * t, y0 + (y1 - y0) * t + (rnd.uniform(-dev, dev) if s < n else 0))
            continue
        c.cairo_move_to(cr, *contour[0])
        for e in contour[1:]:
            if e == "close":
                c.cairo_close_path(cr)
            elif e[0] == "c":
                c.cairo_curve_to(cr, *e[1:])
            else:
                c.cairo_line_to(cr, *e)


def blurred(surface_w, surface_h, scale, draw, radius_pts):
    """A8 mask of draw(), box-blurred three times (about a Gaussian of sigma radius/3)."""
    mask = c.cairo_image_surface_create(FORMAT_A8, surface_w, surface_h)
    cr = c.cairo_create(mask)
    c.cairo_scale(cr, scale, scale)
    draw(cr)
    c.cairo_destroy(cr)
    c.cairo_surface_flush(mask)
    stride = c.cairo_image_surface_get_stride(mask)
    data = c.cairo_image_surface_get_data(mask)
    buf = [[data[y * stride + x] for x in range(surface_w)] for y in range(surface_h)]
    r = max(1, int(radius_pts * scale / 3 * 0.87))
    for _ in range(3):
        for row in buf:  # horizontal
            acc, out = 0, [0] * surface_w
            for x in range(-r, surface_w + r):
                if x + r < surface_w:
                    acc += row[x + r]
                if x - r - 1 >= 0:
                    acc -= row[x - r - 1]
                if 0 <= x < surface_w:
                    out[x] = acc // (2 * r + 1)
            row[:] = out
        for x in range(surface_w):  # vertical
            acc, col = 0, [buf[y][x] for y in range(surface_h)]
            for y in range(-r, surface_h + r):
                if y + r < surface_h:
                    acc += col[y + r]
                if y - r - 1 >= 0:
                    acc -= col[y - r - 1]
                if 0 <= y < surface_h:
                    buf[y][x] = acc // (2 * r + 1)
    for y in range(surface_h):
        for x in range(surface_w):
            data[y * stride + x] = buf[y][x]
    c.cairo_surface_mark_dirty(mask)
    return mask


def set_fill_source(cr, fill):
    if fill[0] == "f":
        c.cairo_set_source_rgba(cr, *rgba(fill[1]))
        return None
    (c0, (x0, y0)), (c1, (x1, y1)) = fill[1]
    pat = c.cairo_pattern_create_linear(x0, y0, x1, y1)
    c.cairo_pattern_add_color_stop_rgba(pat, 0, *rgba(c0))
    c.cairo_pattern_add_color_stop_rgba(pat, 1, *rgba(c1))
    c.cairo_pattern_set_extend(pat, 3)
    c.cairo_set_source(cr, pat)
    return pat


def draw_items(cr, items, theme, params, canvas):
    scale, w, h = canvas
    if isinstance(items, dict):
        items = [items[k] for k in sorted(items)]
    for it in items:
        hide = it.get("hideIfParametersVisible", [])
        if hide and not (params and all(p in params for p in hide)):
            continue
        st = it.get(theme, it["default"])
        dash = st.get("dash")
        shake = it.get("shake")
        if "shadow" in st:
            radius, opacity, (sx, sy, sw, sh), colour = st["shadow"]
            colour = (colour & 0xFFFFFF) | (round(max(0, min(1, opacity)) * 255) << 24)
            c.cairo_save(cr)
            c.cairo_rectangle(cr, sx, sy, sw, sh)
            c.cairo_clip(cr)
            mask = blurred(w, h, scale, lambda m: (emit(m, it), c.cairo_fill(m)), int(radius) * 0.5 * 0.57735 * 3)
            c.cairo_set_source_rgba(cr, *rgba(colour))
            c.cairo_identity_matrix(cr)
            c.cairo_mask_surface(cr, mask, 0, 0)
            c.cairo_surface_destroy(mask)
            c.cairo_restore(cr)
        elif "fill" in st and not (st["fill"][0] == "f" and st["fill"][1] == 0):
            if "blur" in it and st["fill"][0] == "f":
                mask = blurred(w, h, scale, lambda m: (emit(m, it), c.cairo_fill(m)), it["blur"][0])
                c.cairo_save(cr)
                c.cairo_set_source_rgba(cr, *rgba(st["fill"][1]))
                c.cairo_identity_matrix(cr)
                c.cairo_mask_surface(cr, mask, 0, 0)
                c.cairo_restore(cr)
                c.cairo_surface_destroy(mask)
            else:
                emit(cr, it, shake)
                pat = set_fill_source(cr, st["fill"])
                c.cairo_fill(cr)
                if pat:
                    c.cairo_pattern_destroy(pat)
        if "stroke" in st:
            emit(cr, it, shake)
            c.cairo_set_source_rgba(cr, *rgba(st["stroke"][0]))
            c.cairo_set_line_width(cr, st["stroke"][1])
            c.cairo_set_miter_limit(cr, 4)
            if dash and not shake:
                arr = (d * len(dash[0]))(*dash[0])
                c.cairo_set_dash(cr, arr, len(dash[0]), dash[1])
            c.cairo_stroke(cr)
            c.cairo_set_dash(cr, None, 0, 0)


def union_size(items):
    xs = [(b[0], b[1], b[0] + b[2], b[1] + b[3]) for b in (it["bounds"] for it in items) if b[2] > 0 and b[3] > 0]
    return max(x[2] for x in xs) - min(x[0] for x in xs), max(x[3] for x in xs) - min(x[1] for x in xs)


CONTROLS = {  # parameter: control bounds, value area (control-local), default value
    1: ((0, 0), (95, 18, 100, 29), 6), 2: ((0, 65), (95, 18, 100, 29), 2),
    4: ((0, 130), (95, 18, 100, 29), 0), 3: ((0, 195), (95, 18, 100, 29), 1),
    0: ((396, 155), (3, 3, 46, 46), 1)}


def render(doc, theme, language, scale, out, values=None):
    w, h = math.ceil(453 * scale), math.ceil(312 * scale)
    surface = c.cairo_image_surface_create(FORMAT_ARGB32, w, h)
    cr = c.cairo_create(surface)
    c.cairo_scale(cr, scale, scale)
    canvas = (scale, w, h)
    params = {0, 1, 2, 3, 4}
    draw_items(cr, doc["bg"], theme, params, canvas)
    draw_items(cr, doc["clump-labels"].get(language, []), theme, params, canvas)
    accent = (49 / 255, 95 / 255, 132 / 255) if theme == "default" else (145 / 255, 183 / 255, 214 / 255)
    for p, ((cx, cy), (vx, vy, vw, vh), value) in CONTROLS.items():
        value = (values or {}).get(p, value)
        c.cairo_save(cr)
        c.cairo_translate(cr, cx, cy)
        draw_items(cr, doc["param-bgs"].get(str(p), []), theme, set(), canvas)
        draw_items(cr, doc["param-labels"].get(str(p), {}).get(language, []), theme, set(), canvas)
        if p:  # value box outline and step arrows, as the control draws them
            c.cairo_new_path(cr)
            c.cairo_rectangle(cr, vx + 0.5, vy + 0.5, vw - 1, vh - 1)
            c.cairo_set_source_rgba(cr, *accent, 0.5)
            c.cairo_set_line_width(cr, 1)
            c.cairo_stroke(cr)
            for ax, sgn in ((vx - 8, -1), (vx + vw + 8, 1)):
                c.cairo_move_to(cr, ax + 2 * sgn, vy + vh / 2)
                c.cairo_line_to(cr, ax - 2 * sgn, vy + vh / 2 - 3.5)
                c.cairo_line_to(cr, ax - 2 * sgn, vy + vh / 2 + 3.5)
                c.cairo_close_path(cr)
                c.cairo_set_source_rgba(cr, *accent, 0.4)
                c.cairo_fill(cr)
        node = doc["param-string-translations"][str(p)][str(value)]
        layer = node.get(language, node["en"])
        bw, bh = union_size(layer)
        c.cairo_translate(cr, (vw - bw) / 2 + vx, (vh - bh) / 2 + vy)
        draw_items(cr, layer, theme, set(), canvas)
        c.cairo_restore(cr)
    c.cairo_surface_write_to_png(surface, out.encode())
    c.cairo_destroy(cr)
    c.cairo_surface_destroy(surface)


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--drawing", default=os.path.join(HERE, "..", "TKDrawing.json.gz"))
    ap.add_argument("--translations", default=os.path.join(HERE, "..", "i18n", "0093_i18n.gz"))
    ap.add_argument("--theme", default="default", choices=["default", "dark"])
    ap.add_argument("--language", default="en")
    ap.add_argument("--scale", type=float, default=2.0)
    ap.add_argument("--value", action="append", default=[], help="parameter=value, e.g. 0=0")
    ap.add_argument("out")
    a = ap.parse_args()
    doc = json.loads(gzip.open(a.drawing).read())
    if a.language != "en":
        from build_drawing import merge
        merge(doc, json.loads(gzip.open(a.translations).read()))
    values = {int(k): int(v) for k, v in (s.split("=") for s in a.value)}
    render(doc, a.theme, a.language, a.scale, a.out, values)


if __name__ == "__main__":
    main()
