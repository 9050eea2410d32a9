#!/usr/bin/env python3
"""Checks every built animal folder against what the game asks of it.

    tools/animals/check.py --root REPO --generated BUILD/generated

For each assets/animals/<Name>/: the built animals/<lower>/rig.json parses; every part has an
"image" and a "rect" on the canvas, and its picture exists at 1x and at twice that size at 2x;
the parts are exactly the SVG's top-level groups, in the same order; every part a clip or the
rig names exists; transitions and the entry name real clips; and every clip the game plays for
that animal is there. With --generator, the committed sources must also be what the generator
writes today (an edit of the table or the drawing code was run and committed). Prints every fault
and exits 1 if there was any.
"""

import argparse
import json
import os
import filecmp
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

ANIMALS = ["Elephant", "Tiger", "Crocodile", "Giraffe", "Hippo", "Lion", "Bear", "Coyote", "Deer",
           "Fox", "Moose", "Rabbit", "Bull", "Cow", "Horse", "Pig", "Sheep", "Chicken"]

# The kick played on every shot and the win roll, by the names the game's code uses.
KICK = {"Sheep": "Sheep Kick 0", "Deer": "Deer Misc Action", "Bear": "Bear Kick_01"}
ROLLING = {"Tiger", "Cow", "Horse", "Pig", "Sheep", "Chicken"}
CHANNELS = {"x", "y", "rot", "sx", "sy"}


def required_clips(name):
    roll = "Bull Rolll" if name == "Bull" else (
        "%s Roll" % name if name in ROLLING else "%s Roll In Place" % name)
    return ["%s Idle" % name, "%s Fall" % name, "%s Land" % name, "%s Success" % name,
            KICK.get(name, "%s Kick" % name), roll]


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if len(head) < 24 or head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", head[16:24])


def svg_groups(svg):
    root = ET.parse(svg).getroot()
    return [g.get("id") for g in root if g.tag.endswith("}g") or g.tag == "g"]


def check_animal(name, src, built, faults):
    def fault(text):
        faults.append("%s: %s" % (name, text))

    rig_path = os.path.join(built, "rig.json")
    try:
        with open(rig_path, encoding="utf-8") as f:
            rig = json.load(f)
    except (OSError, ValueError) as e:
        fault("built rig %s: %s" % (rig_path, e))
        return
    if rig.get("animal") != name:
        fault("rig names the animal %r" % rig.get("animal"))
    parts = rig.get("parts")
    if not isinstance(parts, list) or not parts:
        fault("rig has no parts")
        return
    names = [p.get("name") for p in parts]
    if len(set(names)) != len(names):
        fault("a part is listed twice")
    try:
        groups = svg_groups(os.path.join(src, name + ".svg"))
        if groups != names:
            fault("parts %s are not the SVG's groups %s" % (names, groups))
    except (OSError, ET.ParseError) as e:
        fault("SVG: %s" % e)
    for p in parts:
        part = p.get("name")
        if p.get("parent") not in [""] + names or p.get("parent") == part:
            fault("part %s has an unknown parent %r" % (part, p.get("parent")))
        rect = p.get("rect")
        if (not isinstance(rect, list) or len(rect) != 4 or
                not all(isinstance(v, int) for v in rect) or rect[2] <= 0 or rect[3] <= 0 or
                rect[0] < 0 or rect[1] < 0 or rect[0] + rect[2] > 400 or rect[1] + rect[3] > 400):
            fault("part %s has a bad rect %r" % (part, rect))
            continue
        image = p.get("image")
        if not isinstance(image, str) or "/" in image or image.startswith("."):
            fault("part %s has a bad image name %r" % (part, image))
            continue
        for density in (1, 2):
            path = os.path.join(built, "%dx" % density, image)
            size = png_size(path) if os.path.exists(path) else None
            want = (rect[2] * density, rect[3] * density)
            if size != want:
                fault("%dx/%s is %s, its rect wants %s" % (density, image, size or "missing", want))

    # Parents must come before nothing in particular, but they must not loop.
    parent = {p.get("name"): p.get("parent") for p in parts}
    for part in names:
        seen, at = set(), part
        while at:
            if at in seen:
                fault("part %s is its own ancestor" % part)
                break
            seen.add(at)
            at = parent.get(at, "")

    clips = rig.get("clips") or []
    clip_names = {c.get("name") for c in clips}
    for c in clips:
        if not isinstance(c.get("length"), (int, float)) or c["length"] <= 0:
            fault("clip %s has no length" % c.get("name"))
        moved = set()
        for t in c.get("tracks") or []:
            if (t.get("part"), t.get("channel")) in moved:
                fault("clip %s moves %s.%s twice" % (c.get("name"), t.get("part"), t.get("channel")))
            moved.add((t.get("part"), t.get("channel")))
            if t.get("part") != "root" and t.get("part") not in names:
                fault("clip %s animates a missing part %r" % (c.get("name"), t.get("part")))
            if t.get("channel") not in CHANNELS:
                fault("clip %s has an unknown channel %r" % (c.get("name"), t.get("channel")))
            keys = t.get("keys") or []
            times = [k[0] for k in keys]
            if not keys or times != sorted(times) or times[-1] > c.get("length", 0) + 1e-6:
                fault("clip %s, %s.%s: keys out of order or past the end" % (
                    c.get("name"), t.get("part"), t.get("channel")))
    for want in required_clips(name):
        if want not in clip_names:
            fault("the game asks for clip %r, which is missing" % want)
    for tr in rig.get("transitions") or []:
        for end in ("from", "to"):
            if tr.get(end) != "*" and tr.get(end) not in clip_names:
                fault("transition %s %r is not a clip" % (end, tr.get(end)))
    if rig.get("entry") not in clip_names:
        fault("entry %r is not a clip" % rig.get("entry"))


def check_generated(root, generator, faults):
    """Runs the generator into a scratch tree and compares its files with the committed ones."""
    with tempfile.TemporaryDirectory() as tmp:
        run = subprocess.run([sys.executable, generator, "--root", tmp], capture_output=True, text=True)
        if run.returncode != 0:
            faults.append("generator failed: " + run.stderr.strip())
            return
        for folder, _, files in os.walk(tmp):
            for f in files:
                rel = os.path.relpath(os.path.join(folder, f), tmp)
                committed = os.path.join(root, rel)
                if not os.path.exists(committed) or not filecmp.cmp(committed, os.path.join(folder, f),
                                                                    shallow=False):
                    faults.append("%s is not what %s writes: run it and commit the result" % (
                        rel, os.path.relpath(generator, root)))


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--root", required=True)
    ap.add_argument("--generated", required=True)
    ap.add_argument("--generator", help="the generator whose output the sources must be")
    args = ap.parse_args()
    faults = []
    if args.generator:
        check_generated(args.root, args.generator, faults)
    sources = os.path.join(args.root, "assets", "animals")
    present = sorted(os.listdir(sources)) if os.path.isdir(sources) else []
    for name in ANIMALS:
        if name not in present:
            faults.append("%s: no assets/animals/%s" % (name, name))
        if not os.path.exists(os.path.join(args.root, "assets", "art", "Animals", name + ".svg")):
            faults.append("%s: no portrait assets/art/Animals/%s.svg" % (name, name))
    for name in present:
        if name not in ANIMALS:
            faults.append("%s: not one of the game's animals" % name)
            continue
        check_animal(name, os.path.join(sources, name),
                     os.path.join(args.generated, "animals", name.lower()), faults)
    for f in faults:
        print(f)
    if faults:
        return 1
    print("%d animals checked" % len(present))
    return 0


if __name__ == "__main__":
    sys.exit(main())
