#!/usr/bin/python3
"""Checks the committed resources.

  check_resources.py reproducible --out DIR   regenerate every resource into DIR, compare bytes
  check_resources.py format [--root DIR]      structural checks of the drawing, the translations
                                              and the fonts (what the editor's readers rely on)
Exit status 0 when everything holds; each failure is printed."""

import argparse
import filecmp
import gzip
import hashlib
import json
import math
import os
import subprocess
import sys

from fontTools.pens.boundsPen import BoundsPen
from fontTools.ttLib import TTFont

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, ".."))
OUTPUTS = ["TKDrawing.json.gz", "i18n/0093_i18n.gz", "fonts/QvnNumbersCompressed.ttf", "fonts/PluginSymbols.otf",
           "fonts/CustomEmbedFont.ttf"]

ROOT_KEYS = {"bg", "bg-adv", "clump-labels", "clump-labels-adv", "param-labels", "param-bgs",
             "param-string-translations", "hud-controls", "flags", "md5"}
TRANSLATED_KEYS = {"clump-labels", "param-labels", "param-string-translations"}
OTHER_LANGUAGES = ["es", "pt", "fr", "it", "ar", "ko", "ja", "zh-Hans", "zh-Hant"]
CHOICE_COUNTS = {0: 2, 1: 7, 2: 4, 3: 2, 4: 5}  # the product's parameters and their values
NAMED_PARAMETERS = [1, 2, 3, 4]
VERB_POINTS = {0: 1, 1: 1, 2: 2, 4: 3, 5: 0}  # no conics: the drawing has no weights
CANVAS = (453, 312)
# A drawn choice menu item is as tall as its drawing's bounds reach, rounded up: at least the menus' standard
# item height.
CHOICE_MENU_ITEM_HEIGHT = 22

# What the editor draws with the numbers font (font kinds 3, 4, 5): labels, values, icons, units.
NUMBERS_CODE_POINTS = ([0x20] + list(range(0x30, 0x3A)) + [ord(c) for c in ".,-+%:/|"] + list(range(0x41, 0x5B))
                       + [0x266D, 0x266F, 0x2714, 0xE104, 0xE110, 0xE111, 0xE113, 0xE114, 0xE118]
                       + list(range(0xE11B, 0xE121)) + [0xE207, 0xE208, 0xE238, 0xE23A, 0xE23B]
                       + list(range(0xE800, 0xE807)) + [0xE808, 0xE809, 0xE80A, 0xE80B, 0xE80C, 0xE80D, 0xE906, 0xE907]
                       + list(range(0xEB00, 0xEB07)) + list(range(0xEC00, 0xEC07)))
ICON_CODE_POINTS = [c for c in NUMBERS_CODE_POINTS if 0xE100 <= c < 0xE800 or 0xE80A <= c <= 0xE907]
FIXED_DATE = 3850070400  # 2026-01-01 in seconds since 1904

failures = []


def fail(message):
    failures.append(message)


def number(v):
    return isinstance(v, (int, float)) and not isinstance(v, bool)


def colour(v):
    return isinstance(v, int) and not isinstance(v, bool) and 0 <= v <= 0xFFFFFFFF


# ---------------------------------------------------------------------------------------------
# Drawing

def check_style(where, style):
    if not isinstance(style, dict):
        return fail("%s: style is not an object" % where)
    for key in style:
        if key not in ("fill", "stroke", "dash", "shadow"):
            fail("%s: unknown style key %r" % (where, key))
    f = style.get("fill")
    if f is not None:
        if not (isinstance(f, list) and len(f) == 2 and f[0] in ("f", "g")):
            fail("%s: fill %r" % (where, f))
        elif f[0] == "f" and not colour(f[1]):
            fail("%s: fill colour %r" % (where, f[1]))
        elif f[0] == "g" and not (isinstance(f[1], list) and len(f[1]) == 2 and all(
                isinstance(s, list) and len(s) == 2 and colour(s[0]) and len(s[1]) == 2 and all(map(number, s[1]))
                for s in f[1])):
            fail("%s: gradient %r" % (where, f[1]))
    s = style.get("stroke")
    if s is not None and not (isinstance(s, list) and len(s) == 2 and colour(s[0]) and number(s[1]) and s[1] > 0):
        fail("%s: stroke %r" % (where, s))
    d = style.get("dash")
    if d is not None:
        ok = (isinstance(d, list) and len(d) == 2 and isinstance(d[0], list) and len(d[0]) >= 2
              and len(d[0]) % 2 == 0 and all(number(x) and x >= 0 for x in d[0]) and sum(d[0]) > 0 and number(d[1]))
        if not ok:
            fail("%s: dash %r (the reader keeps no effect for it)" % (where, d))
    sh = style.get("shadow")
    if sh is not None:
        ok = (isinstance(sh, list) and len(sh) == 4 and number(sh[0]) and number(sh[1]) and isinstance(sh[2], list)
              and len(sh[2]) == 4 and all(map(number, sh[2])) and colour(sh[3]))
        if not ok:
            fail("%s: shadow %r" % (where, sh))


def check_item(where, item):
    if not isinstance(item, dict):
        return fail("%s: item is not an object" % where)
    if "default" not in item:
        fail("%s: no \"default\" style" % where)
    for theme in ("default", "dark"):
        if theme in item:
            check_style("%s.%s" % (where, theme), item[theme])
    b = item.get("bounds")
    if not (isinstance(b, list) and len(b) == 4 and all(map(number, b)) and b[2] >= 0 and b[3] >= 0):
        fail("%s: bounds %r" % (where, b))
    if not isinstance(item.get("tag"), str):
        fail("%s: no tag" % where)
    if ("sk_pts" in item) != ("sk_verbs" in item):
        fail("%s: sk_pts and sk_verbs go together" % where)
    verbs, pts = item.get("sk_verbs", []), item.get("sk_pts", [])
    if any(v not in VERB_POINTS for v in verbs):
        fail("%s: verbs other than 0, 1, 2, 4, 5: %r" % (where, sorted(set(verbs))))
    elif verbs and verbs[0] != 0:
        fail("%s: the path does not start with a move" % where)
    elif sum(VERB_POINTS[v] for v in verbs) != len(pts):
        fail("%s: %d points for verbs that take %d" % (where, len(pts), sum(VERB_POINTS[v] for v in verbs)))
    if not all(isinstance(p, list) and len(p) == 2 and all(map(number, p)) for p in pts):
        fail("%s: a point is not [x, y]" % where)
    if "shake" in item and not (len(item["shake"]) == 2 and all(map(number, item["shake"]))):
        fail("%s: shake %r" % (where, item["shake"]))
    if "blur" in item and not (len(item["blur"]) == 1 and number(item["blur"][0]) and item["blur"][0] > 0):
        fail("%s: blur %r" % (where, item["blur"]))
    hide = item.get("hideIfParametersVisible", [])
    if not all(isinstance(i, int) and i in CHOICE_COUNTS for i in hide):
        fail("%s: hideIfParametersVisible %r" % (where, hide))


def items_of(value):
    return [value[k] for k in sorted(value)] if isinstance(value, dict) else value


def check_list(where, value, expect_items=True):
    if not isinstance(value, (list, dict)):
        return fail("%s: not an item list" % where)
    items = items_of(value)
    if expect_items and not items:
        fail("%s: empty" % where)
    for n, item in enumerate(items):
        check_item("%s[%d]" % (where, n), item)
    return items


def union(items):
    boxes = [i["bounds"] for i in items if i["bounds"][2] > 0 and i["bounds"][3] > 0]
    return (min(b[0] for b in boxes), min(b[1] for b in boxes),
            max(b[0] + b[2] for b in boxes), max(b[1] + b[3] for b in boxes))


def read_gzip_json(path, stored_name):
    data = open(path, "rb").read()
    if data[:4] != b"\x1f\x8b\x08\x08" or data[4:8] != b"\0\0\0\0":
        fail("%s: not a gzip stream with a stored name and time 0" % path)
    name_end = data.index(b"\0", 10)
    if data[10:name_end].decode() != stored_name:
        fail("%s: stored name %r" % (path, data[10:name_end]))
    text = gzip.decompress(data)
    if b"\0" in text:
        fail("%s: the JSON holds a NUL byte (the reader stops there)" % path)
    return json.loads(text), text


def check_language_lists(doc, where, languages, required):
    for lang in languages:
        if lang not in doc.get("clump-labels", {}):
            fail("%s: no clump-labels for %s" % (where, lang))
            continue
        check_list("%s.clump-labels.%s" % (where, lang), doc["clump-labels"][lang])
        for p in NAMED_PARAMETERS:
            lists = doc.get("param-labels", {}).get(str(p), {})
            if lang in lists:
                check_list("%s.param-labels.%d.%s" % (where, p, lang), lists[lang])
            else:
                fail("%s: no name of parameter %d in %s" % (where, p, lang))
        for p, count in CHOICE_COUNTS.items():
            for v in range(count):
                node = doc.get("param-string-translations", {}).get(str(p), {}).get(str(v), {})
                if lang not in node:
                    if required(p):
                        fail("%s: no drawing of value %d of parameter %d in %s" % (where, v, p, lang))
                    continue
                items = check_list("%s.param-string-translations.%d.%d.%s" % (where, p, v, lang), node[lang])
                if items and union(items)[:2] != (0, 0):
                    fail("%s: value drawing %d/%d/%s does not start at (0, 0)" % (where, p, v, lang))
                if items and math.ceil(union(items)[3]) < CHOICE_MENU_ITEM_HEIGHT:
                    fail("%s: value drawing %d/%d/%s is lower than a menu item (%s)"
                         % (where, p, v, lang, CHOICE_MENU_ITEM_HEIGHT))


def check_drawing():
    doc, _ = read_gzip_json(os.path.join(ROOT, "TKDrawing.json.gz"), "TKDrawing.json")
    if set(doc) != ROOT_KEYS:
        fail("drawing: root keys %r" % sorted(doc))
    with_empty_md5 = dict(doc, md5="")
    digest = hashlib.md5(json.dumps(with_empty_md5, sort_keys=True, separators=(",", ":"),
                                    ensure_ascii=False).encode()).hexdigest()
    if doc.get("md5") != digest:
        fail("drawing: md5 %r is not the MD5 of the document written with an empty md5" % doc.get("md5"))
    for key in ("bg", "bg-adv"):
        items = check_list("drawing." + key, doc[key], key == "bg")
        for n, item in enumerate(items):
            x, y, w, h = item["bounds"]
            if x < -1 or y < -1 or x + w > CANVAS[0] + 1 or y + h > CANVAS[1] + 1:
                fail("drawing.%s[%d]: bounds %r leave the canvas" % (key, n, item["bounds"]))
    check_list("drawing.flags.arm", doc["flags"]["arm"])
    for p in range(5):
        check_list("drawing.param-bgs.%d" % p, doc["param-bgs"][str(p)], p != 0)
    check_language_lists(doc, "drawing", ["en"], lambda p: True)
    languages = set(doc["clump-labels"]) | {lang for v in doc["param-labels"].values() for lang in v}
    if languages != {"en"}:
        fail("drawing: languages other than en: %r" % sorted(languages - {"en"}))


def check_translations():
    doc, _ = read_gzip_json(os.path.join(ROOT, "i18n", "0093_i18n.gz"), "0093_i18n.json")
    if not isinstance(doc, dict) or set(doc) != TRANSLATED_KEYS:
        return fail("translations: root keys %r" % (sorted(doc) if isinstance(doc, dict) else type(doc)))
    check_language_lists(doc, "translations", OTHER_LANGUAGES, lambda p: p != 0)
    if "en" in doc["clump-labels"]:
        fail("translations: carries English, which the drawing owns")


# ---------------------------------------------------------------------------------------------
# Fonts

def check_common(font, name, tables):
    if sorted(t for t in font.keys() if t != "GlyphOrder") != sorted(tables):
        fail("%s: tables %r, expected %r" % (name, sorted(font.keys()), sorted(tables)))
    if font["head"].unitsPerEm != 1000 or font["head"].created != FIXED_DATE or font["head"].modified != FIXED_DATE:
        fail("%s: head (units per em 1000, fixed dates)" % name)
    os2 = font["OS/2"]
    if os2.version < 4 or os2.sCapHeight != 700:
        fail("%s: OS/2 version %d with cap height %s" % (name, os2.version, getattr(os2, "sCapHeight", None)))
    names = " ".join(str(n) for n in font["name"].names if n.nameID in (1, 2, 3, 4, 6, 16, 17, 21, 22, 25))
    if "Bitstream" in names or "Vera" in names:
        fail("%s: a derived font must not use the names Bitstream or Vera" % name)
    if font.getBestCmap() is None or not any(t.format == 4 and t.platformID == 3 for t in font["cmap"].tables):
        fail("%s: no Windows Unicode BMP cmap (format 4)" % name)


def check_coverage(font, name, code_points):
    missing = [c for c in code_points if c not in font.getBestCmap()]
    if missing:
        fail("%s: cmap lacks %s" % (name, ", ".join("U+%04X" % c for c in missing)))


def check_numbers():
    name = "QvnNumbersCompressed.ttf"
    font = TTFont(os.path.join(ROOT, "fonts", name))
    check_common(font, name, ["GSUB", "OS/2", "cmap", "glyf", "head", "hhea", "hmtx", "loca", "maxp", "name", "post"])
    check_coverage(font, name, NUMBERS_CODE_POINTS)
    cmap, hmtx = font.getBestCmap(), font["hmtx"]
    digits = [cmap[c] for c in range(0x30, 0x3A)]
    if len({hmtx[g][0] for g in digits}) != 1:
        fail("%s: digits are not tabular" % name)
    glyf = font["glyf"]
    if glyf[cmap[ord("H")]].yMax != font["OS/2"].sCapHeight:
        fail("%s: the capitals are not as high as the cap height the editor centres them by" % name)
    gsub = font["GSUB"].table
    ss01 = [f.Feature for f in gsub.FeatureList.FeatureRecord if f.FeatureTag == "ss01"]
    mapping = {}
    for feature in ss01:
        for index in feature.LookupListIndex:
            for sub in gsub.LookupList.Lookup[index].SubTable:
                mapping.update(sub.mapping)
    for g in digits:
        if g not in mapping or abs(hmtx[mapping[g]][0] / hmtx[g][0] - 0.7) > 0.01:
            fail("%s: ss01 does not map %s to a 70 %%-width digit" % (name, g))
    glyphs = font.getGlyphSet()
    for c in ICON_CODE_POINTS:
        if c not in cmap:
            continue
        pen = BoundsPen(glyphs)
        glyphs[cmap[c]].draw(pen)
        x0, y0, x1, y1 = pen.bounds
        if x0 < 50 or x1 > hmtx[cmap[c]][0] - 50 or y0 < 0 or y1 > 700:
            fail("%s: icon U+%04X has ink outside [50, advance - 50] x [0, 700]" % (name, c))


def check_symbols():
    name = "PluginSymbols.otf"
    font = TTFont(os.path.join(ROOT, "fonts", name))
    if font.sfntVersion != "OTTO":
        fail("%s: not CFF-flavoured (OTTO)" % name)
    check_common(font, name, ["CFF ", "OS/2", "cmap", "head", "hhea", "hmtx", "maxp", "name", "post"])
    check_coverage(font, name, [0x20, ord("A"), ord("D"), ord("G")])
    if font["maxp"].tableVersion != 0x5000 or font["post"].formatType != 3.0:
        fail("%s: maxp 0.5 and post 3 expected" % name)


def check_custom():
    name = "CustomEmbedFont.ttf"
    font = TTFont(os.path.join(ROOT, "fonts", name))
    check_common(font, name, ["HVAR", "MVAR", "OS/2", "STAT", "cmap", "fvar", "glyf", "gvar", "head", "hhea",
                              "hmtx", "loca", "maxp", "name", "post"])
    check_coverage(font, name, [0x20] + list(range(0x30, 0x3A)) + list(range(0x41, 0x5B)))
    axes = {a.axisTag: (a.minValue, a.defaultValue, a.maxValue) for a in font["fvar"].axes}
    if axes != {"wght": (100, 400, 900), "wdth": (50, 100, 100), "slnt": (-10, 0, 0)}:
        fail("%s: axes %r" % (name, axes))


# ---------------------------------------------------------------------------------------------

def reproducible(out):
    for script, folder in (("build_drawing.py", out), ("build_fonts.py", os.path.join(out, "fonts"))):
        subprocess.run([sys.executable, os.path.join(HERE, script), "--out", folder], check=True)
    for rel in OUTPUTS:
        if not filecmp.cmp(os.path.join(ROOT, rel), os.path.join(out, rel), shallow=False):
            fail("%s: regenerated bytes differ from the committed file (run scripts/make-resources.sh "
                 "and look at the change)" % rel)


def main():
    global ROOT
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("what", choices=["reproducible", "format"])
    parser.add_argument("--out", help="folder for the regenerated resources")
    parser.add_argument("--root", default=ROOT, help="resources folder to check (default: the committed one)")
    args = parser.parse_args()
    ROOT = args.root
    if args.what == "reproducible":
        reproducible(args.out)
    else:
        for check in (check_drawing, check_translations, check_numbers, check_symbols, check_custom):
            check()
    for message in failures:
        print("FAIL", message)
    print("%d failure(s)" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
