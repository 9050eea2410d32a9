#!/usr/bin/env python3
"""Draws every animal in one telling moment of each of its clips, for reviewing the rigs.

    tools/animals/pose-sheet.py [out.png] [Name ...]

Poses the source SVG's part groups the way the game's puppets are posed (each part turns and
scales about its pivot, inside its parent; the root about the rig's origin) and renders one row
per animal with rsvg-convert. Default output: docs/screenshots/animals/poses.png.
"""

import json
import math
import os
import re
import subprocess
import sys
import tempfile

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
# The moment shown per clip, as a fraction of its length: the peak of each movement.
MOMENTS = [("Idle", 0.5), ("Fall", 0.5), ("Land", 0.23), ("Success", 0.5), ("Kick", 0.44),
           ("Roll", 0.25)]


def sample(keys, t, smooth):
    if t <= keys[0][0]:
        return keys[0][1]
    for (t0, v0), (t1, v1) in zip(keys, keys[1:]):
        if t <= t1:
            u = 0 if t1 == t0 else (t - t0) / (t1 - t0)
            if smooth:
                u = u * u * (3 - 2 * u)
            return v0 + (v1 - v0) * u
    return keys[-1][1]


def mul(m, n):
    a, b, c, d, e, f = m
    a2, b2, c2, d2, e2, f2 = n
    return (a * a2 + c * b2, b * a2 + d * b2, a * c2 + c * d2, b * c2 + d * d2,
            a * e2 + c * f2 + e, b * e2 + d * f2 + f)


def local(pivot, ch):
    px, py = pivot
    r = math.radians(ch.get("rot", 0))
    sx, sy = ch.get("sx", 1), ch.get("sy", 1)
    cos, sin = math.cos(r), math.sin(r)
    m = (1, 0, 0, 1, px + ch.get("x", 0), py + ch.get("y", 0))
    m = mul(m, (cos, sin, -sin, cos, 0, 0))
    m = mul(m, (sx, 0, 0, sy, 0, 0))
    return mul(m, (1, 0, 0, 1, -px, -py))


def pose(rig, clip, t):
    channels = {}
    for tr in clip["tracks"]:
        channels.setdefault(tr["part"], {})[tr["channel"]] = sample(
            tr["keys"], t, tr.get("ease") == "smooth")
    world = {"": local(rig["origin"], channels.get("root", {}))}
    parts = {p["name"]: p for p in rig["parts"]}

    # Draw order is not parent order (the tail is drawn before the body it hangs from).
    def place(name):
        if name not in world:
            p = parts[name]
            world[name] = mul(place(p["parent"]), local(p["pivot"], channels.get(name, {})))
        return world[name]

    for name in parts:
        place(name)
    return world


def main():
    args = sys.argv[1:]
    out = os.path.join(ROOT, "docs", "screenshots", "animals", "poses.png")
    if args and args[0].endswith(".png"):
        out = args.pop(0)
    base = os.path.join(ROOT, "assets", "animals")
    names = args or sorted(os.listdir(base))
    cell = 150
    rows = []
    for row, name in enumerate(names):
        with open(os.path.join(base, name, "rig.json"), encoding="utf-8") as f:
            rig = json.load(f)
        with open(os.path.join(base, name, name + ".svg"), encoding="utf-8") as f:
            svg = f.read()
        defs = re.search(r"<defs>.*?</defs>", svg, re.S).group(0)
        groups = dict(re.findall(r'^  <g id="(\w+)">(.*)</g>$', svg, re.M))
        rows.append(defs.replace('id="', 'id="%s_' % name).replace("url(#", "url(#%s_" % name))
        for col, (word, moment) in enumerate(MOMENTS):
            clip = next(c for c in rig["clips"] if word in c["name"] or
                        (word == "Kick" and "Misc Action" in c["name"]))
            world = pose(rig, clip, clip["length"] * moment)
            cell_svg = []
            for p in rig["parts"]:
                m = world[p["name"]]
                body = groups[p["name"]].replace("url(#", "url(#%s_" % name)
                cell_svg.append('<g transform="matrix(%s)">%s</g>' % (
                    " ".join("%.4f" % v for v in m), body))
            rows.append('<g transform="translate(%d %d) scale(%g)">%s</g>' % (
                col * cell, row * cell, cell / 400, "".join(cell_svg)))
            if row == 0:
                rows.append('<text x="%d" y="%d" font-family="Quicksand" font-size="14" '
                            'fill="#fff" text-anchor="middle">%s</text>' % (col * cell + cell / 2, 14,
                                                                           word))
    width, height = len(MOMENTS) * cell, len(names) * cell
    doc = ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d">'
           '<rect width="100%%" height="100%%" fill="#6fa8dc"/>%s</svg>' % (width, height, "".join(rows)))
    with tempfile.NamedTemporaryFile("w", suffix=".svg", delete=False) as f:
        f.write(doc)
        tmp = f.name
    try:
        os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
        subprocess.run(["rsvg-convert", tmp, "-o", out], check=True)
    finally:
        os.unlink(tmp)
    print(out)


if __name__ == "__main__":
    main()
