#!/usr/bin/env python3
"""Writes the eighteen animal puppets from one table of looks.

For every animal: assets/animals/<Name>/<Name>.svg (one top-level <g id> per body part, 400 x 400,
feet on (200, 370)), assets/animals/<Name>/rig.json (parts, pivots, clips, transitions) and the
256 x 256 portrait assets/art/Animals/<Name>.svg. The outputs are committed art sources; change
the table or the drawing code and run this again rather than editing them by hand.

    tools/animals/generate.py [--root REPO] [Name ...]
"""

import argparse
import colorsys
import json
import math
import os
import sys

CANVAS = 400
ORIGIN = (200, 370)
STROKE = 3

# --- Colour helpers -----------------------------------------------------------------------------


def rgb(hexcode):
    h = hexcode.lstrip("#")
    return tuple(int(h[i:i + 2], 16) / 255 for i in (0, 2, 4))


def hexs(c):
    return "#%02x%02x%02x" % tuple(max(0, min(255, round(v * 255))) for v in c)


def mix(a, b, t):
    ca, cb = rgb(a), rgb(b)
    return hexs(tuple(x + (y - x) * t for x, y in zip(ca, cb)))


def darken(c, t):
    """Darker and a little more saturated, the way the game's outlines are drawn."""
    h, l, s = colorsys.rgb_to_hls(*rgb(c))
    return hexs(colorsys.hls_to_rgb(h, l * (1 - t), min(1, s * 1.1 + 0.05)))


# --- The animals --------------------------------------------------------------------------------
# Every look the drawing code knows is a key here; a missing key takes the default below.
DEFAULT = {
    "belly": None, "outline": None, "inner_ear": "#ffb3c4", "accent": "#3a2a22",
    "ears": "round", "ear_size": 1.0, "muzzle": "muzzle", "muzzle_colour": None,
    "nose": "#3a2a35", "horns": None, "mane": None, "pattern": None, "tail": "thin",
    "feet": "paw", "hoof": "#4a3428", "head": (200, 165, 72, 64), "body": (200, 285, 64, 58),
    "neck": None, "arms": "arms", "extras": (), "eyes": 1.0, "eye_y": -4, "kick": "Kick",
    "roll": "Roll In Place", "portrait": None,
}

ANIMALS = [
    ("Elephant", {"portrait": (182, 300), "colour": "#93a6c8", "belly": "#b7c5de", "outline": "#4f5f82", "ears": "elephant",
                  "muzzle": "trunk", "tail": "tuft", "feet": "elephant", "extras": ("tusks",),
                  "head": (200, 160, 74, 64)}),
    ("Tiger", {"colour": "#ff9a2e", "belly": "#fff3df", "muzzle_colour": "#fff6e8",
               "nose": "#e0566e", "pattern": "stripes", "tail": "striped", "ears": "round_small",
               "inner_ear": "#fff3df", "roll": "Roll", "extras": ("whiskers",)}),
    ("Crocodile", {"colour": "#56b04e", "belly": "#d6ee9a", "outline": "#24622a", "ears": None,
                   "muzzle": "croc", "pattern": "scutes", "tail": "croc", "feet": "claw",
                   "head": (200, 150, 70, 52), "eye_y": -30, "eyes": 0.95}),
    ("Giraffe", {"portrait": (140, 250), "colour": "#f7c65a", "belly": "#fff0c8", "outline": "#8a5a1c", "accent": "#c46f26",
                 "ears": "leaf", "ear_size": 0.8, "muzzle": "long", "muzzle_colour": "#ffe3a8",
                 "horns": "ossicones", "mane": "giraffe", "pattern": "patches", "tail": "tuft",
                 "feet": "hoof", "head": (200, 100, 52, 48), "body": (200, 292, 58, 52),
                 "neck": (200, 240, 108), "eyes": 0.85}),
    ("Hippo", {"colour": "#a99ad0", "belly": "#cdc2ea", "outline": "#514283", "ears": "tiny",
               "muzzle": "hippo", "muzzle_colour": "#c9b7e6", "tail": "stub",
               "feet": "elephant", "head": (200, 158, 70, 58), "eye_y": -22, "body": (200, 285, 70, 60)}),
    ("Lion", {"colour": "#f5b94a", "belly": "#fde7b5", "accent": "#c9641e", "ears": "round_small",
              "inner_ear": "#fde7b5", "muzzle_colour": "#fff0cf", "nose": "#8a4a2a",
              "mane": "lion", "tail": "tuft", "extras": ("whiskers",)}),
    ("Bear", {"colour": "#9b6a43", "belly": "#d9b48a", "muzzle_colour": "#e3c39c",
              "inner_ear": "#d9b48a", "tail": "stub", "kick": "Kick_01",
              "body": (200, 283, 70, 62)}),
    ("Coyote", {"colour": "#a8998a", "belly": "#f4ece2", "outline": "#4e4238", "ears": "pointed",
                "ear_size": 0.95, "muzzle": "pointed", "muzzle_colour": "#f1e4d2",
                "inner_ear": "#f1e4d2", "tail": "bushy", "accent": "#4e4238", "extras": ("whiskers",),
                "head": (200, 165, 66, 60)}),
    ("Deer", {"portrait": (182, 290), "colour": "#c98a4f", "belly": "#f5e1c4", "ears": "leaf", "muzzle": "long",
              "muzzle_colour": "#f5e1c4", "horns": "antlers", "pattern": "dots", "tail": "puff",
              "feet": "hoof", "kick": "Misc Action", "head": (200, 168, 60, 58)}),
    ("Fox", {"colour": "#ff7a2a", "belly": "#ffffff", "outline": "#8a3510", "ears": "pointed",
             "ear_size": 1.1, "inner_ear": "#3a2a22", "muzzle": "pointed", "muzzle_colour": "#ffffff",
             "tail": "fox", "feet": "sock", "hoof": "#3a2a22", "head": (200, 165, 68, 60),
             "extras": ("whiskers",)}),
    ("Moose", {"portrait": (186, 300), "colour": "#7a5234", "belly": "#b58a62", "outline": "#3a2414", "ears": "leaf",
               "muzzle": "moose", "muzzle_colour": "#9b6e4a", "horns": "palmate", "tail": "stub",
               "feet": "hoof", "hoof": "#2a1c12", "head": (200, 170, 58, 56),
               "body": (200, 285, 70, 60)}),
    ("Rabbit", {"portrait": (168, 300), "colour": "#e2e0ec", "belly": "#ffffff", "outline": "#6e6a86", "ears": "long",
                "inner_ear": "#ffb3c8", "muzzle": "bunny", "muzzle_colour": "#ffffff",
                "nose": "#ff7d9c", "tail": "puff", "head": (200, 180, 66, 60),
                "extras": ("whiskers", "teeth")}),
    ("Bull", {"portrait": (176, 270), "colour": "#8a4b3a", "belly": "#c48a72", "outline": "#3e1d14", "ears": "side",
              "inner_ear": "#e9b4a0", "muzzle": "cow", "muzzle_colour": "#e9b4a0", "nose": "#7a3a2a",
              "horns": "bull", "tail": "tuft", "feet": "hoof", "hoof": "#2a1a14", "roll": "Rolll",
              "extras": ("ring", "brow"), "head": (200, 165, 70, 60)}),
    ("Cow", {"colour": "#fbfbf7", "belly": "#ffffff", "outline": "#4a4a5a", "accent": "#2e2e38",
             "ears": "side", "inner_ear": "#ffb9c6", "muzzle": "cow", "muzzle_colour": "#ffb9c6",
             "nose": "#c0607a", "horns": "cow", "pattern": "cow", "tail": "tuft", "feet": "hoof",
             "hoof": "#3a3a44", "roll": "Roll", "extras": ("bell",)}),
    ("Horse", {"colour": "#b9703f", "belly": "#e0a878", "outline": "#4e2812", "accent": "#3e2416",
               "ears": "pointed", "ear_size": 0.85, "inner_ear": "#e0a878", "muzzle": "horse", "nose": "#6e3a1e",
               "muzzle_colour": "#e7b58c", "mane": "horse", "tail": "horse", "feet": "hoof",
               "hoof": "#2e1c12", "roll": "Roll", "head": (200, 160, 58, 62),
               "extras": ("blaze",)}),
    ("Pig", {"colour": "#ffb0c4", "belly": "#ffd3de", "outline": "#b0506e", "ears": "pig",
             "inner_ear": "#ff8fae", "muzzle": "pig", "muzzle_colour": "#ff93b2", "nose": "#b0506e",
             "tail": "curly", "feet": "hoof", "hoof": "#c06a84", "roll": "Roll",
             "head": (200, 162, 74, 64), "body": (200, 285, 70, 60)}),
    ("Sheep", {"colour": "#fbf8ee", "belly": "#ffffff", "outline": "#77738a", "accent": "#4b4858",
               "ears": "sheep", "inner_ear": "#8e8a9e", "muzzle": "sheep", "tail": "wool",
               "pattern": "wool", "feet": "hoof", "hoof": "#3b3946", "kick": "Kick 0",
               "roll": "Roll", "head": (200, 168, 52, 56), "body": (200, 282, 76, 64), "eyes": 0.9}),
    ("Chicken", {"colour": "#fdfcf4", "belly": "#ffffff", "outline": "#8a6f52", "ears": None,
                 "muzzle": "beak", "nose": "#e8312f", "horns": "comb", "tail": "feathers",
                 "feet": "bird", "hoof": "#f5a623", "arms": "wings", "roll": "Roll",
                 "head": (200, 150, 58, 56), "body": (200, 282, 70, 66)}),
]


class Animal:
    def __init__(self, name, looks):
        self.name = name
        self.k = dict(DEFAULT)
        self.k.update(looks)
        k = self.k
        c = k["colour"]
        self.outline = k["outline"] or darken(c, 0.55)
        self.belly = k["belly"] or mix(c, "#ffffff", 0.55)
        self.muzzle = k["muzzle_colour"] or self.belly
        self.defs = {}
        self.parts = []  # (name, parent, pivot, svg body)

    # A soft radial fill: light top-left, the colour, a darker rim (the game's art shading).
    def fill(self, colour):
        key = "g" + colour.lstrip("#")
        if key not in self.defs:
            self.defs[key] = (
                '<radialGradient id="%s" cx="0.4" cy="0.32" r="0.78">'
                '<stop offset="0" stop-color="%s"/><stop offset="0.6" stop-color="%s"/>'
                '<stop offset="1" stop-color="%s"/></radialGradient>'
                % (key, mix(colour, "#ffffff", 0.38), colour, darken(colour, 0.16)))
        return "url(#%s)" % key

    def ink(self, width=STROKE):
        return 'stroke="%s" stroke-width="%g" stroke-linejoin="round" stroke-linecap="round"' % (
            self.outline, width)

    def add(self, name, parent, pivot, svg):
        self.parts.append((name, parent, (round(pivot[0], 1), round(pivot[1], 1)), svg))

    def add_pair(self, name_l, name_r, parent, pivot, svg):
        """A left part and its mirror image across the middle of the canvas."""
        self.add(name_l, parent, pivot, svg)
        self.add(name_r, parent, (CANVAS - pivot[0], pivot[1]),
                 '<g transform="matrix(-1 0 0 1 %d 0)">%s</g>' % (CANVAS, svg))


def ellipse(cx, cy, rx, ry, extra):
    return '<ellipse cx="%g" cy="%g" rx="%g" ry="%g" %s/>' % (cx, cy, rx, ry, extra)


def path(d, extra):
    return '<path d="%s" %s/>' % (d, extra)


# --- Drawing ------------------------------------------------------------------------------------


def draw(a):
    k = a.k
    hx, hy, hrx, hry = k["head"]
    bx, by, brx, bry = k["body"]
    body_fill = a.fill(k["colour"])
    ink = a.ink()

    # Tail, behind everything, hanging from the right hip.
    tail_base = (bx + brx * 0.62, by + bry * 0.45)
    a.add("tail", "body", tail_base, draw_tail(a, tail_base))

    # Hind legs: the feet stand on the ground line.
    foot_y = ORIGIN[1]
    a.add_pair("leg_bl", "leg_br", "", (168, by + bry * 0.55), draw_leg(a, 168, by + bry * 0.55, foot_y))

    # Body with its belly and coat pattern.
    body = []
    if k["pattern"] == "wool":
        body.append(wool_blob(a, bx, by, brx, bry, 11))
    else:
        body.append(ellipse(bx, by, brx, bry, 'fill="%s" %s' % (body_fill, ink)))
    if k["pattern"] != "wool":
        body.append(ellipse(bx, by + bry * 0.18, brx * 0.62, bry * 0.68,
                            'fill="%s"' % a.fill(a.belly)))
    body.append(pattern_body(a, bx, by, brx, bry))
    if "bell" in k["extras"]:
        body.append(path("M%g %g Q200 %g %g %g" % (bx - 34, by - bry + 12, by - bry + 30, bx + 34,
                                                   by - bry + 12),
                         'fill="none" stroke="#d2413a" stroke-width="7" stroke-linecap="round"'))
        body.append(path("M188 %g L212 %g L218 %g L182 %g Z" % (by - bry + 24, by - bry + 24,
                                                               by - bry + 50, by - bry + 50),
                         'fill="%s" stroke="#a06a0a" stroke-width="2.5" stroke-linejoin="round"'
                         % a.fill("#ffc928")))
        body.append(ellipse(200, by - bry + 50, 5, 4, 'fill="#7a4c06"'))
    a.add("body", "", (bx, by + bry * 0.8), "".join(body))

    # The giraffe's neck.
    if k["neck"]:
        nx, ny, nlen = k["neck"]
        top = ny - nlen
        neck = [path("M%g %g C%g %g %g %g %g %g L%g %g C%g %g %g %g %g %g Z" % (
            nx - 30, ny + 20, nx - 28, ny - 20, nx - 20, top + 20, nx - 18, top,
            nx + 18, top, nx + 20, top + 20, nx + 28, ny - 20, nx + 30, ny + 20),
            'fill="%s" %s' % (body_fill, ink))]
        neck.append(path("M%g %g L%g %g L%g %g L%g %g Z" % (nx - 10, ny + 10, nx - 8, top + 10,
                                                             nx + 8, top + 10, nx + 10, ny + 10),
                         'fill="%s" fill-opacity="0.7"' % a.fill(a.belly)))
        for (dx, dy, r) in ((-14, 20, 9), (12, 40, 8), (-12, 66, 8), (14, 86, 9), (-10, 104, 7)):
            neck.append(patch(a, nx + dx * 0.9, top + dy, r))
        # The mane runs down the back of the neck: a fringe along its right side.
        neck.append(path("M%g %g " % (nx + 17, top + 4) + " ".join(
            "Q%g %g %g %g" % (nx + 30, top + 10 + i * 16, nx + 20 + i * 0.4, top + 18 + i * 16)
            for i in range(6)), 'fill="none" stroke="%s" stroke-width="6" stroke-linecap="round"'
            % k["accent"]))
        a.add("neck", "body", (nx, ny), "".join(neck))
        head_parent = "neck"
    else:
        head_parent = "body"

    # The lion's mane, behind the head.
    if k["mane"] == "lion":
        spikes = []
        n = 18
        for i in range(n):
            t = 2 * math.pi * i / n
            t2 = 2 * math.pi * (i + 0.5) / n
            r1, r2 = 1.0, 1.42
            spikes.append((hx + math.cos(t) * hrx * r1 * 1.08, hy + math.sin(t) * hry * r1 * 1.08))
            spikes.append((hx + math.cos(t2) * hrx * r2, hy + 8 + math.sin(t2) * hry * r2))
        d = "M" + " ".join("%.1f %.1f" % p for p in spikes) + " Z"
        mane = path(d, 'fill="%s" %s' % (a.fill(k["accent"]), ink))
        inner = ellipse(hx, hy + 6, hrx * 1.15, hry * 1.15, 'fill="%s"' % a.fill(mix(k["accent"], k["colour"], 0.35)))
        a.add("mane", "head", (hx, hy + hry), mane + inner)

    # Horns and antlers sit behind the head so their roots hide under it.
    draw_horns(a, hx, hy, hrx, hry)

    # Ears.
    if k["ears"]:
        base, svg = draw_ear(a, hx, hy, hrx, hry)
        a.add_pair("ear_l", "ear_r", "head", base, svg)

    # Head.
    head = []
    if k["muzzle"] == "croc":
        head.append(ellipse(hx, hy - 10, hrx, hry, 'fill="%s" %s' % (body_fill, ink)))
        for side in (-1, 1):
            head.append(ellipse(hx + side * 30, hy - hry + 6, 24, 22, 'fill="%s" %s' % (body_fill, ink)))
    elif k["muzzle"] == "sheep":
        head.append(path("M%g %g C%g %g %g %g %g %g C%g %g %g %g %g %g Z" % (
            hx - hrx, hy - 10, hx - hrx, hy + hry * 0.9, hx - 24, hy + hry + 4, hx, hy + hry + 4,
            hx + 24, hy + hry + 4, hx + hrx, hy + hry * 0.9, hx + hrx, hy - 10),
            'fill="%s" %s' % (a.fill(k["accent"]), ink)))
        head.append(ellipse(hx, hy - 10, hrx, hry * 0.62, 'fill="%s" %s' % (a.fill(k["accent"]), ink)))
    elif k["muzzle"] in ("horse", "moose"):
        head.append(ellipse(hx, hy - 8, hrx, hry * 0.85, 'fill="%s" %s' % (body_fill, ink)))
    else:
        head.append(ellipse(hx, hy, hrx, hry, 'fill="%s" %s' % (body_fill, ink)))
    head.append(pattern_head(a, hx, hy, hrx, hry))
    if k["mane"] == "horse":
        # Forelock: three locks between the ears.
        for dx, ang in ((-9, 18), (0, 0), (9, -18)):
            head.append(ellipse(hx + dx, hy - hry * 0.8, 9, 20, 'transform="rotate(%g %g %g)" fill="%s" %s'
                                % (ang, hx + dx, hy - hry * 0.8 - 10, a.fill(k["accent"]), a.ink(2.5))))
    if "blaze" in k["extras"]:
        head.append(path("M%g %g L%g %g L%g %g L%g %g Z" % (hx - 7, hy - hry * 0.35, hx + 7, hy - hry * 0.35,
                                                             hx + 4, hy + 20, hx - 4, hy + 20), 'fill="#ffffff"'))
    if k["pattern"] == "wool":
        head.append(wool_blob(a, hx, hy - hry * 0.72, hrx * 0.95, hry * 0.42, 7))
    if k["muzzle"] not in ("croc",):
        for side in (-1, 1):
            head.append(ellipse(hx + side * hrx * 0.62, hy + hry * 0.3, 11, 6.5,
                                'fill="#ff8fa8" fill-opacity="0.55"'))
    head.append(ellipse(hx - hrx * 0.38, hy - hry * 0.62, hrx * 0.24, hry * 0.11,
                        'transform="rotate(-25 %g %g)" fill="#ffffff" fill-opacity="0.35"'
                        % (hx - hrx * 0.38, hy - hry * 0.62)))
    if "brow" in k["extras"]:
        head.append(path("M%g %g Q%g %g %g %g" % (hx - 40, hy - hry * 0.72, hx, hy - hry * 1.02,
                                                   hx + 40, hy - hry * 0.72),
                         'fill="none" stroke="%s" stroke-width="8" stroke-linecap="round"'
                         % darken(k["colour"], 0.4)))
    a.add("head", head_parent, (hx, hy + hry * 0.85), "".join(head))

    # Snout, trunk or beak.
    name, pivot, svg = draw_muzzle(a, hx, hy, hrx, hry)
    a.add(name, "head", pivot, svg)

    # Eyes (parts of their own so they can blink).
    er = 9.5 * k["eyes"]
    ex = 28 if k["muzzle"] != "croc" else 30
    ey = hy + k["eye_y"]
    if k["muzzle"] == "croc":
        ey = hy - hry + 4
    eye = ellipse(hx - ex, ey, er * 1.05, er * 1.2, 'fill="#ffffff" %s' % a.ink(2.5))
    eye += ellipse(hx - ex + 1.5, ey + 1.5, er * 0.72, er * 0.86, 'fill="#2b2f45"')
    eye += ellipse(hx - ex + 4, ey - 2.5, er * 0.28, er * 0.3, 'fill="#ffffff"')
    a.add_pair("eye_l", "eye_r", "head", (hx - ex, ey), eye)

    # Chicken comb and wattle ride on the head in front of it.
    if k["horns"] == "comb":
        comb = path("M%g %g C%g %g %g %g %g %g C%g %g %g %g %g %g C%g %g %g %g %g %g "
                    "C%g %g %g %g %g %g Z" % (
                        hx - 24, hy - hry + 8, hx - 34, hy - hry - 20, hx - 12, hy - hry - 26, hx - 8, hy - hry - 8,
                        hx - 6, hy - hry - 36, hx + 14, hy - hry - 36, hx + 8, hy - hry - 8,
                        hx + 16, hy - hry - 26, hx + 36, hy - hry - 16, hx + 24, hy - hry + 8,
                        hx + 8, hy - hry + 2, hx - 8, hy - hry + 2, hx - 24, hy - hry + 8),
                    'fill="%s" stroke="#9a1c1c" stroke-width="%g" stroke-linejoin="round"'
                    % (a.fill("#ee3a34"), STROKE))
        a.add("comb", "head", (hx, hy - hry + 4), comb)

    # Front legs (arms) or wings, in front of the body.
    shoulder = (bx - brx * 0.78, by - bry * 0.55)
    if k["arms"] == "wings":
        sx, sy = bx - brx * 0.85, by - bry * 0.4
        wing = path("M%g %g C%g %g %g %g %g %g C%g %g %g %g %g %g C%g %g %g %g %g %g Z" % (
            sx + 10, sy, sx - 24, sy + 6, sx - 30, sy + 50, sx - 18, sy + 78,
            sx - 10, sy + 68, sx - 6, sy + 76, sx + 2, sy + 66,
            sx + 8, sy + 70, sx + 18, sy + 40, sx + 10, sy),
            'fill="%s" %s' % (body_fill, ink))
        wing += path("M%g %g Q%g %g %g %g" % (sx - 14, sy + 30, sx - 8, sy + 44, sx - 14, sy + 62),
                     'fill="none" stroke="%s" stroke-width="2" stroke-linecap="round"' % a.outline)
        a.add_pair("wing_l", "wing_r", "body", (sx + 4, sy + 4), wing)
    else:
        a.add_pair("leg_fl", "leg_fr", "body", shoulder, draw_arm(a, shoulder))


def patch(a, x, y, r):
    """A rounded blotch (giraffe and cow coats)."""
    pts = []
    for i in range(7):
        t = 2 * math.pi * i / 7 + x * 0.1
        rr = r * (1 + 0.22 * math.sin(i * 2.3 + y))
        pts.append((x + math.cos(t) * rr, y + math.sin(t) * rr * 0.9))
    d = "M%.1f %.1f" % pts[0]
    for i in range(7):
        p0, p1 = pts[i], pts[(i + 1) % 7]
        d += " Q%.1f %.1f %.1f %.1f" % (p0[0] + (p1[0] - p0[0]) * 0.5 + (p0[1] - p1[1]) * 0.25,
                                        p0[1] + (p1[1] - p0[1]) * 0.5 + (p1[0] - p0[0]) * 0.25,
                                        p1[0], p1[1])
    return path(d + " Z", 'fill="%s"' % a.k["accent"])


def wool_blob(a, cx, cy, rx, ry, n):
    """A cloud of wool curls around an ellipse."""
    out = [ellipse(cx, cy, rx * 0.92, ry * 0.92, 'fill="%s" %s' % (a.fill(a.k["colour"]), a.ink()))]
    curls = []
    for i in range(n):
        t = 2 * math.pi * i / n
        x, y = cx + math.cos(t) * rx * 0.86, cy + math.sin(t) * ry * 0.86
        r = min(rx, ry) * 0.34
        curls.append(ellipse(x, y, r, r, 'fill="%s" %s' % (a.fill(a.k["colour"]), a.ink())))
    out += curls
    out.append(ellipse(cx, cy, rx * 0.86, ry * 0.86, 'fill="%s"' % a.fill(a.k["colour"])))
    for i in range(n // 2):
        t = 2 * math.pi * i / (n // 2) + 0.4
        x, y = cx + math.cos(t) * rx * 0.45, cy + math.sin(t) * ry * 0.45
        out.append(path("M%g %g a7 7 0 1 1 10 6" % (x - 5, y), 'fill="none" stroke="%s" '
                        'stroke-opacity="0.45" stroke-width="2" stroke-linecap="round"' % a.outline))
    return "".join(out)


def pattern_body(a, bx, by, brx, bry):
    k = a.k
    p = k["pattern"]
    out = []
    if p == "stripes":
        for side in (-1, 1):
            for i, dy in enumerate((-34, -8, 18)):
                x0 = bx + side * brx
                y0 = by + dy
                out.append(path("M%g %g Q%g %g %g %g Q%g %g %g %g Z" % (
                    x0, y0 - 6, x0 - side * 26, y0 + 2, x0 - side * 34, y0 + 8,
                    x0 - side * 20, y0 + 8, x0 + side * 1, y0 + 10), 'fill="%s"' % k["accent"]))
    elif p == "patches":
        for (dx, dy, r) in ((-36, -22, 12), (30, -28, 11), (-42, 14, 10), (38, 12, 12), (0, -40, 9)):
            out.append(patch(a, bx + dx, by + dy, r))
    elif p == "cow":
        out.append(patch(a, bx - 40, by - 18, 18))
        out.append(patch(a, bx + 42, by + 10, 16))
        out.append(patch(a, bx + 20, by - 40, 10))
    elif p == "dots":
        for (dx, dy) in ((-28, -36), (28, -36), (-14, -46), (14, -46), (-30, -20), (30, -20)):
            out.append(ellipse(bx + dx, by + dy, 5, 4, 'fill="#ffffff" fill-opacity="0.85"'))
    elif p == "scutes":
        for (dx, dy) in ((-30, -14), (0, -22), (30, -14), (-36, 16), (36, 16)):
            out.append(ellipse(bx + dx, by + dy, 9, 6, 'fill="%s" fill-opacity="0.55"' % darken(k["colour"], 0.3)))
    return "".join(out)


def pattern_head(a, hx, hy, hrx, hry):
    k = a.k
    p = k["pattern"]
    out = []
    if p == "stripes":
        for dx in (-14, 0, 14):
            out.append(path("M%g %g L%g %g L%g %g Z" % (hx + dx - 6, hy - hry + 2, hx + dx + 6, hy - hry + 2,
                                                         hx + dx, hy - hry + 26), 'fill="%s"' % k["accent"]))
        for side in (-1, 1):
            x0 = hx + side * hrx
            for dy in (-8, 10):
                out.append(path("M%g %g Q%g %g %g %g Q%g %g %g %g Z" % (
                    x0, hy + dy - 6, x0 - side * 18, hy + dy, x0 - side * 26, hy + dy + 4,
                    x0 - side * 14, hy + dy + 6, x0 + side * 1, hy + dy + 6), 'fill="%s"' % k["accent"]))
    elif p == "patches":
        out.append(patch(a, hx - hrx * 0.55, hy - hry * 0.45, 8))
        out.append(patch(a, hx + hrx * 0.6, hy - hry * 0.2, 7))
    elif p == "cow":
        out.append(patch(a, hx + hrx * 0.42, hy - hry * 0.12, 19))
    elif p == "scutes":
        for dx in (-16, 0, 16):
            out.append(ellipse(hx + dx, hy - 20, 6, 4, 'fill="%s" fill-opacity="0.5"' % darken(k["colour"], 0.3)))
    return "".join(out)


def draw_tail(a, base):
    k = a.k
    x, y = base
    ink = a.ink()
    fill = a.fill(k["colour"])
    t = k["tail"]
    if t in ("thin", "tuft", "striped"):
        width = 9 if t == "striped" else 6
        d = "M%g %g C%g %g %g %g %g %g" % (x, y, x + 40, y + 10, x + 50, y - 40, x + 62, y - 64)
        out = path(d, 'fill="none" stroke="%s" stroke-width="%g" stroke-linecap="round"' % (a.outline, width + 6))
        out += path(d, 'fill="none" stroke="%s" stroke-width="%g" stroke-linecap="round"' % (k["colour"], width))
        if t == "striped":
            for (px, py) in ((x + 34, y + 2), (x + 48, y - 24), (x + 57, y - 50)):
                out += ellipse(px, py, 7, 3, 'transform="rotate(-40 %g %g)" fill="%s"' % (px, py, k["accent"]))
        else:
            tuft = k["accent"] if k["mane"] == "lion" else darken(k["colour"], 0.35)
            out += path("M%g %g C%g %g %g %g %g %g C%g %g %g %g %g %g Z" % (
                x + 62, y - 60, x + 50, y - 76, x + 60, y - 92, x + 66, y - 96,
                x + 74, y - 90, x + 80, y - 74, x + 62, y - 60), 'fill="%s" %s' % (a.fill(tuft), ink))
        return out
    if t == "bushy" or t == "fox":
        d = "M%g %g C%g %g %g %g %g %g C%g %g %g %g %g %g C%g %g %g %g %g %g Z" % (
            x - 4, y + 4, x + 30, y + 20, x + 76, y - 10, x + 80, y - 70,
            x + 84, y - 92, x + 66, y - 104, x + 60, y - 96,
            x + 28, y - 56, x + 4, y - 30, x - 4, y + 4)
        out = path(d, 'fill="%s" %s' % (fill, ink))
        tip = "#ffffff" if t == "fox" else k["accent"]
        out += path("M%g %g C%g %g %g %g %g %g C%g %g %g %g %g %g Z" % (
            x + 79, y - 76, x + 84, y - 94, x + 68, y - 106, x + 60, y - 96,
            x + 62, y - 86, x + 66, y - 78, x + 79, y - 76), 'fill="%s" %s' % (a.fill(tip), ink))
        return out
    if t == "croc":
        d = "M%g %g C%g %g %g %g %g %g C%g %g %g %g %g %g Z" % (
            x - 10, y - 14, x + 56, y - 12, x + 100, y + 6, x + 126, y + 40,
            x + 76, y + 40, x + 34, y + 28, x - 10, y + 20)
        out = path(d, 'fill="%s" %s' % (fill, ink))
        for i in range(4):
            px, py = x + 16 + i * 26, y - 12 + i * 12
            out += path("M%g %g L%g %g L%g %g Z" % (px - 6, py + 1, px + 2, py - 12, px + 8, py + 4),
                        'fill="%s" %s' % (a.fill(darken(k["colour"], 0.2)), a.ink(2)))
        return out
    if t == "curly":
        d = "M%g %g c14 -4 22 -16 14 -24 c-8 -8 -20 2 -12 10 c8 8 24 0 26 -14" % (x, y)
        out = path(d, 'fill="none" stroke="%s" stroke-width="11" stroke-linecap="round"' % a.outline)
        out += path(d, 'fill="none" stroke="%s" stroke-width="5" stroke-linecap="round"' % k["colour"])
        return out
    if t == "horse":
        d = "M%g %g C%g %g %g %g %g %g C%g %g %g %g %g %g C%g %g %g %g %g %g Z" % (
            x - 4, y - 10, x + 40, y - 20, x + 58, y + 20, x + 52, y + 76,
            x + 40, y + 60, x + 30, y + 70, x + 26, y + 60,
            x + 30, y + 30, x + 14, y + 10, x - 4, y + 8)
        return path(d, 'fill="%s" %s' % (a.fill(k["accent"]), ink))
    if t == "feathers":
        out = ""
        for i, (ang, col) in enumerate(((-70, "#5a6fb8"), (-45, "#3f8f5a"), (-20, "#d4542e"))):
            out += ellipse(x + 34, y - 6, 46, 13, 'transform="rotate(%g %g %g)" fill="%s" %s'
                           % (ang, x, y, a.fill(col), ink))
        return out
    # Short tails: a ball of fur or wool.
    if t == "wool":
        return ellipse(x + 8, y, 18, 16, 'fill="%s" %s' % (a.fill(k["colour"]), ink))
    colour = "#ffffff" if t == "puff" else k["colour"]
    return ellipse(x + 8, y, 14 if t == "puff" else 10, 13 if t == "puff" else 9,
                   'fill="%s" %s' % (a.fill(colour), ink))


def draw_leg(a, cx, top, foot_y):
    k = a.k
    ink = a.ink()
    fill = a.fill(k["colour"] if k["pattern"] != "wool" else k["accent"])
    f = k["feet"]
    w = 17 if f not in ("elephant",) else 22
    if f == "bird":
        leg = path("M%g %g L%g %g" % (cx, top, cx, foot_y - 8),
                   'stroke="%s" stroke-width="11" stroke-linecap="round"' % a.outline)
        leg += path("M%g %g L%g %g" % (cx, top, cx, foot_y - 8),
                    'stroke="%s" stroke-width="5" stroke-linecap="round"' % k["hoof"])
        for dx in (-16, 0, 16):
            toe = "M%g %g L%g %g" % (cx, foot_y - 8, cx + dx, foot_y - 1)
            leg += path(toe, 'stroke="%s" stroke-width="10" stroke-linecap="round"' % a.outline)
            leg += path(toe, 'stroke="%s" stroke-width="4.5" stroke-linecap="round"' % k["hoof"])
        return leg
    leg = '<rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="%s" %s/>' % (
        cx - w, top, w * 2, foot_y - top - 4, w * 0.9, fill, ink)
    if k["pattern"] == "stripes":
        for dy in (12, 26):
            leg += path("M%g %g l13 4 l-13 4 Z" % (cx - w, top + dy), 'fill="%s"' % k["accent"])
            leg += path("M%g %g l-13 4 l13 4 Z" % (cx + w, top + dy), 'fill="%s"' % k["accent"])
    if f in ("hoof", "sock"):
        leg += path("M%g %g L%g %g Q%g %g %g %g Q%g %g %g %g Z" % (
            cx - w - 1, foot_y - 22, cx + w + 1, foot_y - 22, cx + w + 4, foot_y, cx, foot_y,
            cx - w - 4, foot_y, cx - w - 1, foot_y - 22), 'fill="%s" %s' % (a.fill(k["hoof"]), ink))
        if f == "hoof":
            leg += path("M%g %g L%g %g" % (cx, foot_y - 14, cx, foot_y - 2),
                        'stroke="%s" stroke-width="2.5" stroke-linecap="round"' % a.outline)
    else:
        leg += ellipse(cx - 3, foot_y - 10, w + 8, 11, 'fill="%s" %s' % (fill, ink))
        if f == "elephant":
            for dx in (-14, 0, 14):
                leg += ellipse(cx - 3 + dx, foot_y - 7, 5, 4, 'fill="#f2f0ea" %s' % a.ink(1.5))
        elif f == "claw":
            for dx in (-14, -2, 10):
                leg += path("M%g %g l3 8 l3 -8" % (cx - 3 + dx, foot_y - 3),
                            'fill="#ffffff" %s' % a.ink(1.5))
        else:
            for dx in (-8, 4):
                leg += path("M%g %g l0 -7" % (cx - 3 + dx, foot_y - 2),
                            'stroke="%s" stroke-width="2" stroke-linecap="round"' % a.outline)
    return leg


def draw_arm(a, shoulder):
    k = a.k
    sx, sy = shoulder
    ink = a.ink()
    fill = a.fill(k["colour"] if k["pattern"] != "wool" else k["accent"])
    length = 58
    w = 14 if k["feet"] != "elephant" else 17
    inner = '<rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="%s" %s/>' % (
        sx - w, sy - w, w * 2, length + w, w, fill, ink)
    end = sy + length
    if k["feet"] in ("hoof", "sock"):
        inner += path("M%g %g L%g %g Q%g %g %g %g Q%g %g %g %g Z" % (
            sx - w - 1, end - 16, sx + w + 1, end - 16, sx + w + 2, end + 2, sx, end + 2,
            sx - w - 2, end + 2, sx - w - 1, end - 16), 'fill="%s" %s' % (a.fill(k["hoof"]), ink))
    else:
        inner += ellipse(sx, end - 2, w + 3, w + 1, 'fill="%s" %s' % (fill, ink))
        if k["feet"] == "elephant":
            for dx in (-8, 0, 8):
                inner += ellipse(sx + dx, end + 6, 3.5, 3, 'fill="#f2f0ea" %s' % a.ink(1.2))
    if k["pattern"] == "stripes":
        for dy in (14, 30):
            inner += path("M%g %g l12 4 l-12 4 Z" % (sx - w, sy + dy), 'fill="%s"' % k["accent"])
    return '<g transform="rotate(14 %g %g)">%s</g>' % (sx, sy, inner)


def draw_ear(a, hx, hy, hrx, hry):
    """Returns the left ear's base point and drawing."""
    k = a.k
    s = k["ear_size"]
    ink = a.ink()
    fill = a.fill(k["colour"])
    inner = a.fill(k["inner_ear"])
    e = k["ears"]
    if e == "elephant":
        cx, cy = hx - hrx - 18, hy + 2
        out = ellipse(cx, cy, 50, 60, 'fill="%s" %s' % (fill, ink))
        out += ellipse(cx + 6, cy + 2, 33, 42, 'fill="%s"' % inner)
        return (hx - hrx + 20, hy), out
    if e in ("round", "round_small", "tiny"):
        r = {"round": 22, "round_small": 19, "tiny": 12}[e] * s
        cx, cy = hx - hrx * 0.68, hy - hry * 0.78
        out = ellipse(cx, cy, r, r, 'fill="%s" %s' % (fill, ink))
        out += ellipse(cx + 2, cy + 2, r * 0.56, r * 0.56, 'fill="%s"' % inner)
        return (cx + 6, cy + 8), out
    if e == "pointed":
        bx0, by0 = hx - hrx * 0.78, hy - hry * 0.35
        tipx, tipy = hx - hrx * 0.72 - 8 * s, hy - hry - 46 * s
        bx1, by1 = hx - hrx * 0.12, hy - hry * 0.85
        out = path("M%g %g Q%g %g %g %g Q%g %g %g %g Z" % (bx0, by0, tipx - 8, tipy + 30, tipx, tipy,
                                                            tipx + 26, tipy + 20, bx1, by1),
                   'fill="%s" %s' % (fill, ink))
        out += path("M%g %g Q%g %g %g %g Q%g %g %g %g Z" % (
            bx0 + 12, by0 - 14, tipx, tipy + 34, tipx + 4, tipy + 14, tipx + 20, tipy + 28, bx1 - 10, by1 + 2),
            'fill="%s"' % inner)
        return ((bx0 + bx1) / 2, (by0 + by1) / 2 + 6), out
    if e == "long":
        cx, cy = hx - 26, hy - hry - 50
        out = ellipse(cx, cy, 20, 56, 'transform="rotate(-10 %g %g)" fill="%s" %s' % (cx, cy + 60, fill, ink))
        out += ellipse(cx, cy + 4, 10, 42, 'transform="rotate(-10 %g %g)" fill="%s"' % (cx, cy + 60, inner))
        return (cx + 2, hy - hry + 8), out
    if e == "leaf" or e == "side" or e == "sheep" or e == "pig":
        if e == "pig":
            bx0, by0 = hx - hrx * 0.75, hy - hry * 0.55
            out = path("M%g %g L%g %g Q%g %g %g %g Z" % (bx0, by0 + 6, bx0 - 6, by0 - 44, bx0 + 44, by0 - 24,
                                                        bx0 + 22, by0 - 12), 'fill="%s" %s' % (fill, ink))
            out += path("M%g %g L%g %g Q%g %g %g %g Z" % (bx0 + 4, by0 - 4, bx0 + 0, by0 - 34, bx0 + 30, by0 - 22,
                                                         bx0 + 20, by0 - 14), 'fill="%s"' % inner)
            return (bx0 + 12, by0 - 6), out
        length = {"leaf": 40, "side": 34, "sheep": 30}[e] * s
        angle = {"leaf": -28, "side": -8, "sheep": 16}[e]
        bx0, by0 = hx - hrx * 0.82, hy - hry * (0.5 if e == "leaf" else 0.35)
        ex = bx0 - length
        colour = k["accent"] if e == "sheep" else k["colour"]
        g = ellipse(ex + length * 0.45, by0, length * 0.62, length * 0.3, 'fill="%s" %s' % (a.fill(colour), ink))
        g += ellipse(ex + length * 0.5, by0 + 1, length * 0.42, length * 0.15, 'fill="%s"' % inner)
        return (bx0 + 6, by0), '<g transform="rotate(%g %g %g)">%s</g>' % (angle, bx0, by0, g)
    raise ValueError("unknown ears " + e)


def draw_horns(a, hx, hy, hrx, hry):
    k = a.k
    h = k["horns"]
    ink = a.ink()
    if h == "ossicones":
        out = path("M%g %g L%g %g" % (hx - 16, hy - hry + 10, hx - 20, hy - hry - 26),
                   'stroke="%s" stroke-width="14" stroke-linecap="round"' % a.outline)
        out += path("M%g %g L%g %g" % (hx - 16, hy - hry + 10, hx - 20, hy - hry - 26),
                    'stroke="%s" stroke-width="8" stroke-linecap="round"' % k["colour"])
        out += ellipse(hx - 20, hy - hry - 28, 10, 10, 'fill="%s" %s' % (a.fill(k["accent"]), ink))
        a.add_pair("horn_l", "horn_r", "head", (hx - 16, hy - hry + 10), out)
    elif h == "antlers":
        colour = "#e9d3a8"
        stroke = 'stroke="%s" stroke-width="%%g" stroke-linecap="round" stroke-linejoin="round" fill="none"' % a.outline
        inner = 'stroke="%s" stroke-width="%%g" stroke-linecap="round" stroke-linejoin="round" fill="none"' % colour
        x0, y0 = hx - 18, hy - hry + 8
        d = "M%g %g L%g %g L%g %g M%g %g L%g %g M%g %g L%g %g" % (
            x0, y0, x0 - 14, y0 - 44, x0 - 8, y0 - 80, x0 - 14, y0 - 44, x0 - 40, y0 - 62,
            x0 - 11, y0 - 26, x0 + 8, y0 - 48)
        out = path(d, stroke % 12) + path(d, inner % 6)
        a.add_pair("antler_l", "antler_r", "head", (x0, y0), out)
    elif h == "palmate":
        x0, y0 = hx - hrx * 0.62, hy - hry * 0.72
        d = ("M%g %g C%g %g %g %g %g %g C%g %g %g %g %g %g L%g %g L%g %g L%g %g L%g %g L%g %g L%g %g "
             "C%g %g %g %g %g %g Z" % (
                 x0 + 8, y0 + 4, x0 - 14, y0 - 6, x0 - 30, y0 - 6, x0 - 46, y0 - 6,
                 x0 - 80, y0 - 10, x0 - 96, y0 - 30, x0 - 104, y0 - 58,
                 x0 - 86, y0 - 50, x0 - 84, y0 - 76, x0 - 66, y0 - 58, x0 - 58, y0 - 84, x0 - 44, y0 - 56,
                 x0 - 30, y0 - 74, x0 - 24, y0 - 36, x0 - 12, y0 - 24, x0 + 4, y0 - 14))
        out = path(d, 'fill="%s" %s' % (a.fill("#ead3a4"), ink))
        a.add_pair("antler_l", "antler_r", "head", (x0 + 4, y0), out)
    elif h in ("bull", "cow"):
        big = h == "bull"
        x0, y0 = hx - hrx * 0.55, hy - hry * 0.7
        if big:
            d = "M%g %g C%g %g %g %g %g %g C%g %g %g %g %g %g C%g %g %g %g %g %g Z" % (
                x0 + 14, y0 + 6, x0 - 30, y0 + 6, x0 - 56, y0 - 6, x0 - 60, y0 - 50,
                x0 - 44, y0 - 30, x0 - 28, y0 - 22, x0 + 6, y0 - 18,
                x0 + 12, y0 - 12, x0 + 14, y0 - 4, x0 + 14, y0 + 6)
        else:
            d = "M%g %g C%g %g %g %g %g %g C%g %g %g %g %g %g Z" % (
                x0 + 10, y0 + 4, x0 - 10, y0 + 2, x0 - 22, y0 - 8, x0 - 22, y0 - 32,
                x0 - 8, y0 - 20, x0 + 4, y0 - 18, x0 + 10, y0 + 4)
        out = path(d, 'fill="%s" %s' % (a.fill("#fbf3dc"), ink))
        a.add_pair("horn_l", "horn_r", "head", (x0 + 6, y0), out)


def draw_muzzle(a, hx, hy, hrx, hry):
    """Returns (part name, pivot, drawing) of the snout."""
    k = a.k
    m = k["muzzle"]
    ink = a.ink()
    mf = a.fill(a.muzzle)
    nose = k["nose"]
    mouth = 'fill="none" stroke="%s" stroke-width="3" stroke-linecap="round"' % a.outline
    if m == "trunk":
        top = hy + 6
        d = "M%g %g C%g %g %g %g %g %g C%g %g %g %g %g %g C%g %g %g %g %g %g C%g %g %g %g %g %g Z" % (
            hx - 20, top, hx - 22, top + 50, hx - 18, top + 80, hx + 4, top + 100,
            hx + 18, top + 108, hx + 34, top + 96, hx + 26, top + 88,
            hx + 16, top + 80, hx + 18, top + 70, hx + 20, top + 50,
            hx + 22, top + 30, hx + 20, top + 10, hx + 20, top)
        out = path(d, 'fill="%s" %s' % (a.fill(k["colour"]), ink))
        for i in range(3):
            y = top + 30 + i * 14
            out += path("M%g %g q10 4 20 0" % (hx - 14, y), 'fill="none" stroke="%s" stroke-width="2" '
                        'stroke-linecap="round" stroke-opacity="0.6"' % a.outline)
        if "tusks" in k["extras"]:
            for side in (-1, 1):
                out += path("M%g %g q%g 18 %g 26 q%g -2 %g -24 Z" % (
                    hx + side * 26, top + 22, side * 2, side * 12, -side * 4, -side * 2),
                    'fill="%s" %s' % (a.fill("#fffaf0"), a.ink(2)))
        mouthp = path("M%g %g q12 10 22 2" % (hx + 22, top + 36), mouth)
        return "trunk", (hx, top + 4), mouthp + out
    if m == "beak":
        y = hy + 6
        out = path("M%g %g Q%g %g %g %g Q%g %g %g %g Z" % (hx - 20, y, hx, y - 12, hx + 20, y,
                                                            hx, y + 30, hx - 20, y),
                   'fill="%s" stroke="#b07410" stroke-width="%g" stroke-linejoin="round"'
                   % (a.fill("#ffc21a"), STROKE))
        out += path("M%g %g Q%g %g %g %g" % (hx - 18, y + 3, hx, y + 8, hx + 18, y + 3),
                    'fill="none" stroke="#b07410" stroke-width="2" stroke-linecap="round"')
        wattle = path("M%g %g C%g %g %g %g %g %g C%g %g %g %g %g %g Z" % (
            hx - 4, y + 22, hx - 16, y + 34, hx - 10, y + 52, hx, y + 48,
            hx + 10, y + 52, hx + 16, y + 34, hx + 4, y + 22),
            'fill="%s" stroke="#9a1c1c" stroke-width="2.5" stroke-linejoin="round"' % a.fill("#ee3a34"))
        return "beak", (hx, y), wattle + out
    if m == "croc":
        top = hy - 6
        d = "M%g %g C%g %g %g %g %g %g C%g %g %g %g %g %g C%g %g %g %g %g %g C%g %g %g %g %g %g Z" % (
            hx - 42, top, hx - 48, top + 34, hx - 36, top + 74, hx - 28, top + 88,
            hx - 16, top + 100, hx + 16, top + 100, hx + 28, top + 88,
            hx + 36, top + 74, hx + 48, top + 34, hx + 42, top,
            hx + 20, top - 10, hx - 20, top - 10, hx - 46, top)
        out = path(d, 'fill="%s" %s' % (a.fill(k["colour"]), ink))
        # Teeth along both jaws, then the mouth line over them.
        for side in (-1, 1):
            for i in range(4):
                y = top + 22 + i * 17
                x = hx + side * (45 - i * 2.6 - (i > 2) * 5)
                out += path("M%g %g L%g %g L%g %g Z" % (x, y, x + side * 9, y + 6, x, y + 12),
                            'fill="#ffffff" %s' % a.ink(1.5))
        out += path("M%g %g C%g %g %g %g %g %g C%g %g %g %g %g %g" % (
            hx - 44, top + 14, hx - 42, top + 70, hx - 20, top + 92, hx, top + 94,
            hx + 20, top + 92, hx + 42, top + 70, hx + 44, top + 14), mouth)
        for side in (-1, 1):
            out += ellipse(hx + side * 10, top + 82, 4, 3, 'fill="%s"' % a.outline)
        out += ellipse(hx - 18, top + 24, 12, 26, 'fill="#ffffff" fill-opacity="0.22"')
        for (dx, dy) in ((-20, 42), (14, 36), (-4, 60), (18, 62)):
            out += ellipse(hx + dx, top + dy, 6, 4, 'fill="%s" fill-opacity="0.45"' % darken(k["colour"], 0.3))
        return "snout", (hx, top), out
    if m == "hippo":
        cy = hy + hry * 0.42
        out = ellipse(hx, cy, hrx * 0.92, hry * 0.62, 'fill="%s" %s' % (mf, ink))
        for side in (-1, 1):
            out += ellipse(hx + side * 22, cy - 14, 7, 9, 'fill="%s"' % a.outline)
            out += path("M%g %g l%g 14 l%g -2 Z" % (hx + side * 16, cy + 18, side * 2, side * 10),
                        'fill="#ffffff" %s' % a.ink(1.5))
        out += path("M%g %g Q%g %g %g %g" % (hx - 38, cy + 14, hx, cy + 28, hx + 38, cy + 14), mouth)
        return "snout", (hx, cy - 20), out
    if m == "pig":
        cy = hy + hry * 0.32
        out = path("M%g %g Q%g %g %g %g" % (hx - 16, cy + 34, hx, cy + 44, hx + 16, cy + 34), mouth)
        out += ellipse(hx, cy, 30, 22, 'fill="%s" %s' % (mf, ink))
        for side in (-1, 1):
            out += ellipse(hx + side * 10, cy, 5, 8, 'fill="%s"' % nose)
        out += ellipse(hx - 8, cy - 12, 10, 4, 'fill="#ffffff" fill-opacity="0.4"')
        return "snout", (hx, cy - 10), out
    if m == "cow":
        cy = hy + hry * 0.45
        out = ellipse(hx, cy, hrx * 0.78, hry * 0.44, 'fill="%s" %s' % (mf, ink))
        for side in (-1, 1):
            out += ellipse(hx + side * 18, cy - 4, 6, 8, 'fill="%s"' % nose)
        out += path("M%g %g Q%g %g %g %g" % (hx - 14, cy + 14, hx, cy + 20, hx + 14, cy + 14), mouth)
        if "ring" in k["extras"]:
            out += ellipse(hx, cy + 10, 14, 12, 'fill="none" stroke="#a06a0a" stroke-width="7"')
            out += ellipse(hx, cy + 10, 14, 12, 'fill="none" stroke="#ffd24a" stroke-width="4"')
        return "snout", (hx, cy - 16), out
    if m in ("horse", "moose", "long"):
        big = {"horse": (0.72, 0.62, 0.62), "moose": (0.86, 0.7, 0.72), "long": (0.58, 0.5, 0.55)}[m]
        cy = hy + hry * big[2]
        out = ellipse(hx, cy, hrx * big[0], hry * big[1], 'fill="%s" %s' % (mf, ink))
        for side in (-1, 1):
            out += ellipse(hx + side * hrx * big[0] * 0.42, cy - 2, 5, 7, 'fill="%s"' % darken(a.muzzle, 0.5))
        out += path("M%g %g Q%g %g %g %g" % (hx - 14, cy + hry * big[1] * 0.55, hx,
                                              cy + hry * big[1] * 0.75, hx + 14, cy + hry * big[1] * 0.55), mouth)
        if m == "moose":
            out += path("M%g %g C%g %g %g %g %g %g C%g %g %g %g %g %g Z" % (
                hx - 10, cy + hry * 0.62, hx - 14, cy + hry * 0.62 + 30, hx - 4, cy + hry * 0.62 + 42,
                hx, cy + hry * 0.62 + 44, hx + 4, cy + hry * 0.62 + 42, hx + 14, cy + hry * 0.62 + 30,
                hx + 10, cy + hry * 0.62), 'fill="%s" %s' % (a.fill(k["colour"]), ink))
        return "snout", (hx, cy - 20), out
    # Round muzzles: a pale pad with a nose on top.
    pointed = m == "pointed"
    cy = hy + hry * (0.38 if not pointed else 0.42)
    w = 30 if not pointed else 24
    if pointed:
        # Fox and coyote: a pale mask over the cheeks narrowing to the nose.
        out = path("M%g %g Q%g %g %g %g Q%g %g %g %g Q%g %g %g %g Q%g %g %g %g Z" % (
            hx - hrx + 3, hy + 2, hx - 34, hy + hry + 6, hx, hy + hry * 0.86,
            hx + 34, hy + hry + 6, hx + hrx - 3, hy + 2,
            hx + 22, hy + hry * 0.02, hx, hy + hry * 0.22, hx - 22, hy + hry * 0.02, hx - hrx + 3, hy + 2),
            'fill="%s" %s' % (mf, ink))
        cy = hy + hry * 0.5
    else:
        out = ellipse(hx, cy, w * 1.25, 22, 'fill="%s" %s' % (mf, ink))
    out += path("M%g %g Q%g %g %g %g Q%g %g %g %g Z" % (hx - 11, cy - 10, hx, cy - 16, hx + 11, cy - 10,
                                                         hx, cy + 4, hx - 11, cy - 10),
                'fill="%s" stroke="%s" stroke-width="2" stroke-linejoin="round"' % (nose, a.outline))
    out += path("M%g %g L%g %g M%g %g Q%g %g %g %g M%g %g Q%g %g %g %g" % (
        hx, cy, hx, cy + 6, hx, cy + 6, hx - 7, cy + 13, hx - 13, cy + 8,
        hx, cy + 6, hx + 7, cy + 13, hx + 13, cy + 8), mouth)
    if "teeth" in k["extras"]:
        out += '<rect x="%g" y="%g" width="14" height="10" rx="2" fill="#ffffff" %s/>' % (hx - 7, cy + 9, a.ink(1.5))
        out += path("M%g %g l0 9" % (hx, cy + 10), 'stroke="%s" stroke-width="1.2"' % a.outline)
    if "whiskers" in k["extras"]:
        for side in (-1, 1):
            for dy in (-4, 4):
                out += path("M%g %g l%g %g" % (hx + side * (w + 4), cy + dy, side * 22, dy * 0.8),
                            'stroke="%s" stroke-width="1.8" stroke-linecap="round" stroke-opacity="0.7"'
                            % a.outline)
    return "snout", (hx, cy - 10), out


# --- The rig ------------------------------------------------------------------------------------


def track(part, channel, keys, smooth=True):
    t = {"part": part, "channel": channel, "keys": [[round(s, 3), round(v, 3)] for s, v in keys]}
    if smooth:
        t["ease"] = "smooth"
    return t


def clips(a):
    names = {p[0] for p in a.parts}
    name = a.name
    k = a.k
    arms = ("leg_fl", "leg_fr") if "leg_fl" in names else ("wing_l", "wing_r")
    ears = [n for n in ("ear_l", "ear_r") if n in names]
    snout = next(n for n in ("trunk", "beak", "snout") if n in names)
    head = "head"
    # Ears flop the same way on each side: left ear turns with negative angles to go out.
    out = []

    idle = [
        track("body", "sy", [(0, 1), (0.8, 1.03), (1.6, 1)]),
        track(head, "y", [(0, 0), (0.8, 2.5), (1.6, 0)]),
        track(head, "rot", [(0, 0), (0.4, 2), (1.2, -2), (1.6, 0)]),
        track("tail", "rot", [(0, 0), (0.4, 10), (1.2, -8), (1.6, 0)]),
        track(arms[0], "rot", [(0, 0), (0.8, 3), (1.6, 0)]),
        track(arms[1], "rot", [(0, 0), (0.8, -3), (1.6, 0)]),
        track(snout, "rot", [(0, 0), (0.6, -4), (1.4, 4), (1.6, 0)]),
    ]
    for i, ear in enumerate(ears):
        sign = -1 if ear == "ear_l" else 1
        idle.append(track(ear, "rot", [(0, 0), (0.5 + 0.2 * i, sign * 6), (1.1 + 0.2 * i, -sign * 2), (1.6, 0)]))
    for eye in ("eye_l", "eye_r"):
        idle.append(track(eye, "sy", [(0, 1), (1.2, 1), (1.26, 0.1), (1.32, 1), (1.6, 1)], smooth=False))
    out.append({"name": "%s Idle" % name, "length": 1.6, "loop": True, "tracks": idle})

    fall = [
        track("root", "sy", [(0, 1.08), (0.25, 1.12), (0.5, 1.08)]),
        track("root", "sx", [(0, 0.95), (0.25, 0.93), (0.5, 0.95)]),
        track(arms[0], "rot", [(0, 100), (0.25, 140), (0.5, 100)]),
        track(arms[1], "rot", [(0, -140), (0.25, -100), (0.5, -140)]),
        track("leg_bl", "rot", [(0, 18), (0.25, -12), (0.5, 18)]),
        track("leg_br", "rot", [(0, 12), (0.25, -18), (0.5, 12)]),
        track(head, "rot", [(0, -4), (0.25, 4), (0.5, -4)]),
        track("tail", "rot", [(0, -30), (0.25, -45), (0.5, -30)]),
    ]
    for ear in ears:
        sign = -1 if ear == "ear_l" else 1
        fall.append(track(ear, "rot", [(0, sign * 18), (0.25, sign * 26), (0.5, sign * 18)]))
        fall.append(track(ear, "sy", [(0, 1.1), (0.5, 1.1)]))
    for eye in ("eye_l", "eye_r"):
        fall.append(track(eye, "sy", [(0, 1.2), (0.5, 1.2)]))
    out.append({"name": "%s Fall" % name, "length": 0.5, "loop": True, "tracks": fall})

    land = [
        track("root", "sx", [(0, 1), (0.08, 1.2), (0.35, 1)]),
        track("root", "sy", [(0, 1), (0.08, 0.8), (0.35, 1)]),
        track(arms[0], "rot", [(0, 40), (0.08, 30), (0.35, 0)]),
        track(arms[1], "rot", [(0, -40), (0.08, -30), (0.35, 0)]),
    ]
    for ear in ears:
        sign = -1 if ear == "ear_l" else 1
        land.append(track(ear, "rot", [(0, sign * 10), (0.1, -sign * 12), (0.35, 0)]))
    out.append({"name": "%s Land" % name, "length": 0.35, "loop": False, "tracks": land})

    # A hop per loop: crouch, jump with arms up, land, crouch again.
    success = [
        track("root", "y", [(0, 0), (0.1, 0), (0.4, -42), (0.7, 0), (0.8, 0)]),
        track("root", "sy", [(0, 0.88), (0.12, 1.06), (0.4, 1.02), (0.68, 1.04), (0.8, 0.88)]),
        track("root", "sx", [(0, 1.1), (0.12, 0.96), (0.68, 0.97), (0.8, 1.1)]),
        track(arms[0], "rot", [(0, 115), (0.2, 145), (0.4, 115), (0.6, 145), (0.8, 115)]),
        track(arms[1], "rot", [(0, -115), (0.2, -145), (0.4, -115), (0.6, -145), (0.8, -115)]),
        track("leg_bl", "rot", [(0, 0), (0.4, 14), (0.8, 0)]),
        track("leg_br", "rot", [(0, 0), (0.4, -14), (0.8, 0)]),
        track(head, "rot", [(0, 0), (0.2, -5), (0.6, 5), (0.8, 0)]),
        track("tail", "rot", [(0, 0), (0.4, -25), (0.8, 0)]),
    ]
    for ear in ears:
        sign = -1 if ear == "ear_l" else 1
        success.append(track(ear, "rot", [(0, 0), (0.4, sign * 20), (0.8, 0)]))
    for eye in ("eye_l", "eye_r"):
        success.append(track(eye, "sy", [(0, 0.55), (0.8, 0.55)]))
    out.append({"name": "%s Success" % name, "length": 0.8, "loop": True, "tracks": success})

    # The shot: lean away, then the right hind leg kicks out.
    kick = [
        track("root", "rot", [(0, 0), (0.12, -7), (0.22, 6), (0.5, 0)]),
        track("leg_br", "rot", [(0, 0), (0.12, 10), (0.22, -75), (0.32, -60), (0.5, 0)]),
        track("leg_bl", "rot", [(0, 0), (0.12, 4), (0.22, -6), (0.5, 0)]),
        track(arms[0], "rot", [(0, 0), (0.22, 45), (0.5, 0)]),
        track(arms[1], "rot", [(0, 0), (0.22, -30), (0.5, 0)]),
        track(head, "rot", [(0, 0), (0.12, 6), (0.22, -6), (0.5, 0)]),
    ]
    out.append({"name": "%s %s" % (name, k["kick"]), "length": 0.5, "loop": False, "tracks": kick})

    # The win roll: a full turn every 0.6 s about the middle of the body (the root turns about the
    # feet, so its offset moves the middle back to where it was), limbs tucked in.
    cx, cy = a.k["body"][0], a.k["body"][1] - 20
    vx, vy = cx - ORIGIN[0], cy - ORIGIN[1]
    rot, ox, oy = [], [], []
    steps = 12
    for i in range(steps + 1):
        t = 0.6 * i / steps
        th = math.radians(360 * i / steps)
        rx = vx * math.cos(th) - vy * math.sin(th)
        ry = vx * math.sin(th) + vy * math.cos(th)
        rot.append((t, 360 * i / steps))
        ox.append((t, vx - rx))
        oy.append((t, vy - ry))
    roll = [
        track("root", "rot", rot, smooth=False),
        track("root", "x", ox, smooth=False),
        track("root", "y", oy, smooth=False),
        track(arms[0], "rot", [(0, -40), (0.6, -40)]),
        track(arms[1], "rot", [(0, 40), (0.6, 40)]),
        track("leg_bl", "rot", [(0, 35), (0.6, 35)]),
        track("leg_br", "rot", [(0, -35), (0.6, -35)]),
    ]
    for ear in ears:
        sign = -1 if ear == "ear_l" else 1
        roll.append(track(ear, "rot", [(0, -sign * 20), (0.6, -sign * 20)]))
    out.append({"name": "%s %s" % (name, k["roll"]), "length": 0.6, "loop": True, "tracks": roll})
    return out


def rig(a):
    cl = clips(a)
    n = a.name
    return {
        "format": 1,
        "animal": n,
        "origin": list(ORIGIN),
        "parts": [{"name": p[0], "parent": p[1], "pivot": list(p[2])} for p in a.parts],
        "clips": cl,
        "transitions": [
            {"from": "%s Fall" % n, "to": "%s Land" % n, "flag": "Land", "value": True, "blend": 0.08},
            {"from": "%s Land" % n, "to": "%s Success" % n, "atEnd": True, "blend": 0.1},
            {"from": "%s %s" % (n, a.k["kick"]), "to": "%s Idle" % n, "atEnd": True, "blend": 0.12},
            {"from": "*", "to": "%s Success" % n, "flag": "Celebrate", "value": True, "blend": 0.15},
            {"from": "*", "to": "%s Idle" % n, "flag": "Idle", "value": True, "blend": 0.2},
        ],
        "entry": "%s Idle" % n,
    }


# --- Files --------------------------------------------------------------------------------------


def svg_document(a, width, height, viewbox, comment, shadow):
    defs = "".join(a.defs[k] for k in sorted(a.defs))
    lines = ['<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="%s">'
             % (width, height, viewbox),
             "  <!-- %s -->" % comment,
             "  <defs>%s</defs>" % defs]
    if shadow:
        lines.append('  <ellipse cx="200" cy="370" rx="96" ry="11" fill="#000" fill-opacity="0.18"/>')
    for name, _, _, body in a.parts:
        lines.append('  <g id="%s">%s</g>' % (name, body) if not shadow else "  <g>%s</g>" % body)
    lines.append("</svg>")
    return "\n".join(lines) + "\n"


def build(name, looks):
    a = Animal(name, looks)
    draw(a)
    # Draw order: the drawing code adds parts roughly back to front; a few are moved so the
    # face sits on the head and the arms in front of the body.
    order = ["tail", "leg_bl", "leg_br", "body", "neck", "mane", "horn_l", "horn_r", "antler_l",
             "antler_r", "ear_l", "ear_r", "head", "snout", "trunk", "beak", "eye_l", "eye_r", "comb",
             "leg_fl", "leg_fr", "wing_l", "wing_r"]
    a.parts.sort(key=lambda p: order.index(p[0]))
    return a


def write(path_, text):
    # Unchanged files keep their time stamps, so the build re-renders only the animals that changed.
    try:
        with open(path_, encoding="utf-8") as f:
            if f.read() == text:
                return
    except OSError:
        pass
    os.makedirs(os.path.dirname(path_), exist_ok=True)
    with open(path_, "w", encoding="utf-8") as f:
        f.write(text)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
    ap.add_argument("names", nargs="*")
    args = ap.parse_args()
    known = [n for n, _ in ANIMALS]
    for n in args.names:
        if n not in known:
            sys.exit("unknown animal %s (known: %s)" % (n, ", ".join(known)))
    for name, looks in ANIMALS:
        if args.names and name not in args.names:
            continue
        a = build(name, looks)
        base = os.path.join(args.root, "assets", "animals", name)
        write(os.path.join(base, name + ".svg"),
              svg_document(a, CANVAS, CANVAS, "0 0 400 400",
                           "The %s puppet: one group per body part, back to front; feet on (200, 370)." % name,
                           False))
        write(os.path.join(base, "rig.json"), json.dumps(rig(a), indent=1) + "\n")
        # The portrait: head and shoulders, a window of `size` units centred on (200, cy).
        cy, size = a.k["portrait"] or (a.k["head"][1] + 22, 250)
        window = "%g %g %g %g" % (200 - size / 2, cy - size / 2, size, size)
        write(os.path.join(args.root, "assets", "art", "Animals", name + ".svg"),
              svg_document(a, 256, 256, window, "The %s's portrait." % name, False))


if __name__ == "__main__":
    main()
