#!/usr/bin/python3
"""Writes the editor's artwork, TKDrawing.json.gz, and its translations, 0093_i18n.gz.

The artwork is declared below in canvas points of the 453 x 312 editor; texts come from
resources/i18n/labels.tsv and are turned into outlines, so the drawing needs no font at run time.
Output is byte-for-byte reproducible: sorted keys, coordinates rounded to 0.001, gzip time 0."""

import argparse
import csv
import gzip
import hashlib
import io
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from qvn_path import Path, arc_band, capsule, fmt  # noqa: E402
from qvn_text import draw_text, face  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
LABELS = os.path.join(HERE, "..", "i18n", "labels.tsv")
DEJAVU = "/usr/share/fonts/truetype/dejavu/"
WQY = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"

# Condensed bold covers Latin and Arabic; Hangul, kana and Han come from WenQuanYi Micro Hei.
LABEL_FACES = (DEJAVU + "DejaVuSansCondensed-Bold.ttf", WQY)
WORDMARK_FACES = (DEJAVU + "DejaVuSans-BoldOblique.ttf",)
SMALL_FACES = (DEJAVU + "DejaVuSansCondensed.ttf",)

# The choice menus' standard item height: a choice drawing's box is that tall, so its menu item is.
CHOICE_MENU_ITEM_HEIGHT = 22

LANGUAGES = ("en", "es", "pt", "fr", "it", "ar", "ko", "ja", "zh-Hans", "zh-Hant")
PARAMETERS = range(5)


# ---------------------------------------------------------------------------------------------
# Items

def fill(argb):
    return {"fill": ["f", argb]}


def gradient(c0, p0, c1, p1):
    return {"fill": ["g", [[c0, list(p0)], [c1, list(p1)]]]}


def stroke(argb, width):
    return {"stroke": [argb, width]}


def style(*parts):
    out = {}
    for part in parts:
        out.update(part)
    return out


def item(tag, path, default, dark=None, bounds=None, **extra):
    widths = [s["stroke"][1] for s in (default, dark) if s and "stroke" in s]
    if bounds is None:
        x, y, w, h = path.bounds()
        grow = max(widths) / 2 if widths else 0
        bounds = [x - grow, y - grow, w + 2 * grow, h + 2 * grow]
    out = {"tag": tag, "default": default, "bounds": [fmt(v) for v in bounds],
           "sk_pts": [[fmt(x), fmt(y)] for x, y in path.pts], "sk_verbs": list(path.verbs)}
    if dark is not None:
        out["dark"] = dark
    out.update(extra)
    return out


def line(x0, y0, x1, y1):
    return Path().move_to(x0, y0).line_to(x1, y1)


def is_latin(text):
    return all(ord(c) < 0x250 for c in text)


def text_path(text, faces, size, language, max_width=None, tracking=None):
    """Outlines of text with its origin at (0, 0); shrunk to max_width when wider."""
    if tracking is None or not is_latin(text):
        tracking = 0.0
    loaded = [face(f, 0) for f in faces]
    path = Path()
    advance, chosen = draw_text(path, text, loaded, size, 0, 0, language, tracking)
    advance -= tracking
    if max_width and advance > max_width:
        return text_path(text, faces, size * max_width / advance, language, None, tracking * max_width / advance)
    return path, advance, chosen.cap_height * size / chosen.upem


def placed_text(text, faces, size, language, anchor_x, align, cap_centre_y=None, baseline=None,
                max_width=None, tracking=None):
    """Text aligned at anchor_x (0 left, 1 centre, 2 right), on a baseline or with its capitals
    (Latin) or its ink (other scripts) centred on cap_centre_y."""
    path, advance, cap = text_path(text, faces, size, language, max_width, tracking)
    dx = anchor_x - advance * align / 2
    if baseline is not None:
        dy = baseline
    elif is_latin(text):
        dy = cap_centre_y + cap / 2
    else:
        _, y, _, h = path.bounds()
        dy = cap_centre_y - (y + h / 2)
    return path.translated(dx, dy)


def boxed_text(text, faces, size, language, max_width, height):
    """Text and the box it is centred by, starting at (0, 0) and about height tall: the controls
    centre a value drawing by its bounds, and a drawn menu item is as tall as its drawing's bounds
    reach. Latin text is centred by its capitals, from cap height to baseline, so accents do not
    move it off the baseline of its neighbours; other scripts by their ink."""
    path, _, cap = text_path(text, faces, size, language, max_width, tracking=0.2)
    x, y, w, h = path.bounds()
    ink_top, ink_height = (-cap, cap) if is_latin(text) else (y, h)
    # In thousandths, the precision of the written coordinates: the box is at most 0.001 shorter than
    # height, so that the text sits at a whole thousandth below its top and a control centres it
    # exactly where it centres the ink's own box.
    ink = round(ink_height * 1000)
    box = max(round(height * 1000), ink)
    box -= (box - ink) % 2
    return path.translated(-x, (box - ink) // 2 / 1000 - ink_top), [0, 0, w, box / 1000]


# ---------------------------------------------------------------------------------------------
# The background, "bg"

def background():
    items = []
    # Controls column and Bit Scope area.
    items.append(item("panel", Path().rect(0, 0, 211, 260), fill(0xFFE6E9ED), fill(0xFF23272B)))
    items.append(item("scope-area", Path().rect(211, 0, 180, 260),
                      gradient(0xFFF8F9FB, (0, 0), 0xFFEDF0F3, (0, 260)),
                      gradient(0xFF1D2024, (0, 0), 0xFF17191C, (0, 260))))
    items.append(item("scope-divider", Path().rect(211, 0, 1, 260), fill(0x1A000000), fill(0x1AFFFFFF)))
    for y in (65, 130, 195):
        items.append(item("row-separator", line(8, y + 0.5, 203, y + 0.5),
                          stroke(0x1F000000, 1), stroke(0x1FFFFFFF, 1)))

    # Main toolbar band.
    items.append(item("toolbar", Path().rect(0, 260, 391, 30), fill(0xFFD9DEE3), fill(0xFF2B3036)))
    items.append(item("toolbar-edge", line(0, 260.5, 391, 260.5), stroke(0x26000000, 1), stroke(0x26FFFFFF, 1)))
    items.append(item("preset-well", Path().rrect(87.5, 263.5, 212, 23, 3),
                      style(fill(0xFFF2F4F6), stroke(0x33000000, 1)),
                      style(fill(0xFF1F2327), stroke(0x33FFFFFF, 1))))
    items.append(item("ab-frame", Path().rrect(329.5, 262.5, 59, 25, 3),
                      style(stroke(0x33000000, 1), {"dash": [[2, 2], 0]}),
                      style(stroke(0x33FFFFFF, 1), {"dash": [[2, 2], 0]})))

    # Banner: the wordmark has no dark style, it is the same in both themes.
    items.append(item("banner", Path().rect(0, 290, 391, 22), fill(0xFF1D2935), fill(0xFF111519)))
    items.append(item("wordmark", placed_text("Tessaline", WORDMARK_FACES, 10, "en", 8, 0, baseline=305,
                                              tracking=0.2), fill(0xE6FFFFFF)))
    items.append(item("version", placed_text("3.15.0", SMALL_FACES, 7, "en", 334, 2, baseline=304),
                      fill(0x66FFFFFF)))

    # Right strip, dark in both themes: its controls draw in white. The shadow item casts the strip's
    # shadow onto the panel (clipped to it); the strip's body is a second item.
    strip = Path().rect(391, 0, 62, 312)
    items.append(item("strip-shadow", strip, {"shadow": [10, 0.35, [0, 0, 391, 312], 0xFF000000]}))
    items.append(item("strip", strip, gradient(0xFF243342, (0, 0), 0xFF18222C, (0, 312)),
                      gradient(0xFF141A20, (0, 0), 0xFF0E1216, (0, 312))))
    items.append(item("settings-cell", Path().rect(391, 0, 62, 62), fill(0x0FFFFFFF)))
    items.append(item("settings-separator", line(391, 62.5, 453, 62.5), stroke(0x26FFFFFF, 1)))
    items.append(item("curve-plate", Path().rrect(395.5, 69.5, 53, 53, 5),
                      style(fill(0xFF121A22), stroke(0x26FFFFFF, 1))))
    items.append(item("noise-squiggle", line(401, 137, 443, 137), stroke(0x59FFFFFF, 1), shake=[3, 1.2]))
    items.append(item("power-glow", Path().circle(422, 181, 26), fill(0x4D3FA7E0), blur=[16],
                      hideIfParametersVisible=[0]))
    items.append(item("power-ring", Path().circle(422, 181, 25), stroke(0x33FFFFFF, 1)))
    return items


def strip_label(text, language, size, baseline):
    return item("strip-label", placed_text(text, LABEL_FACES, size, language, 422, 1, baseline=baseline,
                                           max_width=52, tracking=0.5), fill(0x99FFFFFF))


def clump_labels(labels, language):
    out = []
    for side, x, align in (("L", 214, 0), ("R", 388.5, 2)):
        path = placed_text(labels["clump/" + side][language], LABEL_FACES, 7, language, x, align, cap_centre_y=7.5)
        out.append(item("scope-side", path, fill(0x59000000), fill(0x73FFFFFF)))
    out.append(strip_label(labels["clump/NOISE SHAPE"][language], language, 6.5, 133))
    out.append(strip_label(labels["clump/POWER"][language], language, 7, 219))
    return out


# ---------------------------------------------------------------------------------------------
# Controls: names, backdrops and choice drawings (control-local coordinates)

def param_label(text, language):
    path = placed_text(text, LABEL_FACES, 8, language, 80, 2, cap_centre_y=32.5, max_width=72, tracking=0.3)
    return [item("param-label", path, fill(0xFF1F3F5A), fill(0xFFC9D8E5))]


def param_backdrop():
    return [item("value-well", Path().rrect(95, 18, 100, 29, 4), fill(0x0F1F3F5A), fill(0x14FFFFFF))]


def choice_drawing(text, language):
    path, box = boxed_text(text, LABEL_FACES, 11, language, 90, CHOICE_MENU_ITEM_HEIGHT)
    return [item("choice", path, fill(0xFF203D55), fill(0xFFE3EEF7), bounds=box)]


def power_symbol(cx, cy):
    """The power sign: an arc open at the top and a bar through the gap, round ends, filled."""
    path = arc_band(cx, cy, 8.5, 2.5, -50, 230)
    return capsule(cx, cy - 11, cx, cy - 2.5, 2.5, path)


def power_drawing(on):
    box = [0, 0, 42, 42]
    if not on:
        return [item("power-off-ring", Path().circle(21, 21, 19), stroke(0x59FFFFFF, 1.5), bounds=box),
                item("power-off-symbol", power_symbol(21, 22), fill(0x73FFFFFF), bounds=box)]
    return [item("power-on-disc", Path().circle(21, 21, 20), gradient(0xFF4FB3EA, (0, 1), 0xFF1E6FA8, (0, 41)),
                 bounds=box),
            item("power-on-symbol", power_symbol(21, 22), fill(0xFFFFFFFF), bounds=box)]


# ---------------------------------------------------------------------------------------------
# Documents

def read_labels(path=LABELS):
    with open(path, encoding="utf-8", newline="") as f:
        rows = [r for r in csv.reader((line for line in f if not line.startswith("#")), delimiter="\t")]
    header, rows = rows[0], rows[1:]
    if tuple(header[1:]) != LANGUAGES:
        raise ValueError("labels.tsv columns must be key, " + ", ".join(LANGUAGES))
    return {r[0]: dict(zip(header[1:], r[1:])) for r in rows}


def language_part(labels, language):
    """Every language-dependent list for one language."""
    params = {str(p): labels["param/%d" % p][language] for p in PARAMETERS if "param/%d" % p in labels}
    values = {}
    for key, texts in labels.items():
        if key.startswith("value/"):
            _, p, v = key.split("/")
            values.setdefault(p, {})[v] = {language: choice_drawing(texts[language], language)}
    return {"clump-labels": {language: clump_labels(labels, language)},
            "param-labels": {p: {language: param_label(t, language)} for p, t in params.items()},
            "param-string-translations": values}


def merge(into, part):
    for key, value in part.items():
        if isinstance(value, dict) and isinstance(into.get(key), dict):
            merge(into[key], value)
        else:
            into[key] = value
    return into


def drawing_document(labels):
    doc = {"bg": background(), "bg-adv": [], "clump-labels-adv": {"en": []}, "hud-controls": {},
           "param-bgs": {str(p): (param_backdrop() if p else []) for p in PARAMETERS},
           "param-labels": {"0": {"en": []}},
           "flags": {"arm": {"0": item("arm", Path().circle(4, 4, 3.5), stroke(0xFF000000, 1))}}}
    merge(doc, language_part(labels, "en"))
    doc["param-string-translations"]["0"] = {"0": {"en": power_drawing(False)}, "1": {"en": power_drawing(True)}}
    doc["md5"] = ""
    doc["md5"] = hashlib.md5(dump(doc)).hexdigest()
    return doc


def translations_document(labels):
    doc = {}
    for language in LANGUAGES[1:]:
        merge(doc, language_part(labels, language))
    return doc


def dump(doc):
    return json.dumps(doc, sort_keys=True, separators=(",", ":"), ensure_ascii=False).encode("utf-8")


def gzipped(data, name):
    out = io.BytesIO()
    with gzip.GzipFile(filename=name, mode="wb", fileobj=out, mtime=0, compresslevel=9) as z:
        z.write(data)
    return out.getvalue()


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--out", default=os.path.join(HERE, ".."), help="folder for TKDrawing.json.gz")
    parser.add_argument("--i18n-out", help="folder for 0093_i18n.gz (default: <out>/i18n)")
    parser.add_argument("--json", action="store_true", help="also write the uncompressed JSON")
    args = parser.parse_args()
    labels = read_labels()
    i18n_out = args.i18n_out or os.path.join(args.out, "i18n")
    os.makedirs(args.out, exist_ok=True)
    os.makedirs(i18n_out, exist_ok=True)
    for folder, name, doc in ((args.out, "TKDrawing", drawing_document(labels)),
                              (i18n_out, "0093_i18n", translations_document(labels))):
        data = dump(doc)
        with open(os.path.join(folder, name + (".json.gz" if name == "TKDrawing" else ".gz")), "wb") as f:
            f.write(gzipped(data, name + ".json"))
        if args.json:
            with open(os.path.join(folder, name + ".json"), "wb") as f:
                f.write(data)


if __name__ == "__main__":
    main()
