#!/usr/bin/env python3
"""The animal check passes on the real build and names each fault planted in a copy of it.

    tools/animals/check_test.py --root REPO --generated BUILD/generated
"""

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
CHECK = os.path.join(HERE, "check.py")
GENERATOR = os.path.join(HERE, "generate.py")


def edit_rig(tree, animal, change):
    path = os.path.join(tree, "generated", "animals", animal.lower(), "rig.json")
    with open(path, encoding="utf-8") as f:
        rig = json.load(f)
    change(rig)
    with open(path, "w", encoding="utf-8") as f:
        json.dump(rig, f)


def remove(tree, rel):
    os.remove(os.path.join(tree, rel))


def append(tree, rel, text):
    with open(os.path.join(tree, rel), "a", encoding="utf-8") as f:
        f.write(text)


def clip(rig, name):
    return next(c for c in rig["clips"] if c["name"] == name)


# (what is broken, how, words the report must hold)
CASES = [
    ("a 2x picture is missing",
     lambda t: remove(t, "generated/animals/tiger/2x/tail.png"), "Tiger: 2x/tail.png is missing"),
    ("a 1x picture does not match its rect",
     lambda t: edit_rig(t, "Pig", lambda r: r["parts"][0]["rect"].__setitem__(2, 3)), "Pig: 1x/"),
    ("the sheep's kick has the common name",
     lambda t: edit_rig(t, "Sheep", lambda r: clip(r, "Sheep Kick 0").__setitem__("name", "Sheep Kick")),
     "Sheep: the game asks for clip 'Sheep Kick 0'"),
    ("the bull's roll is spelled right",
     lambda t: edit_rig(t, "Bull", lambda r: clip(r, "Bull Rolll").__setitem__("name", "Bull Roll")),
     "Bull: the game asks for clip 'Bull Rolll'"),
    ("a clip moves a part the rig lacks",
     lambda t: edit_rig(t, "Deer", lambda r: clip(r, "Deer Idle")["tracks"][0].__setitem__("part", "wing")),
     "Deer: clip Deer Idle animates a missing part 'wing'"),
    ("a clip moves one channel twice",
     lambda t: edit_rig(t, "Hippo", lambda r: clip(r, "Hippo Land")["tracks"].append(
         clip(r, "Hippo Land")["tracks"][0])), "Hippo: clip Hippo Land moves root.sx twice"),
    ("a transition leads to no clip",
     lambda t: edit_rig(t, "Fox", lambda r: r["transitions"][0].__setitem__("to", "Fox Dance")),
     "Fox: transition to 'Fox Dance' is not a clip"),
    ("a built rig is cut short",
     lambda t: open(os.path.join(t, "generated/animals/cow/rig.json"), "w").write('{"format":'),
     "Cow: built rig"),
    ("an animal was never built",
     lambda t: shutil.rmtree(os.path.join(t, "generated/animals/moose")), "Moose: built rig"),
    ("a source edited by hand, not through the generator",
     lambda t: append(t, "assets/animals/Pig/Pig.svg", "<!-- touched up -->\n"),
     "assets/animals/Pig/Pig.svg is not what"),
    ("a portrait is missing",
     lambda t: remove(t, "assets/art/Animals/Lion.svg"), "Lion: no portrait"),
]


def run(tree):
    r = subprocess.run([sys.executable, CHECK, "--root", tree, "--generated",
                        os.path.join(tree, "generated"), "--generator", GENERATOR],
                       capture_output=True, text=True)
    return r.returncode, r.stdout + r.stderr


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--root", required=True)
    ap.add_argument("--generated", required=True)
    args = ap.parse_args()
    failures = 0
    with tempfile.TemporaryDirectory() as tmp:
        clean = os.path.join(tmp, "clean")
        shutil.copytree(os.path.join(args.root, "assets", "animals"), os.path.join(clean, "assets", "animals"))
        shutil.copytree(os.path.join(args.root, "assets", "art", "Animals"),
                        os.path.join(clean, "assets", "art", "Animals"))
        shutil.copytree(os.path.join(args.generated, "animals"), os.path.join(clean, "generated", "animals"))
        code, text = run(clean)
        if code != 0:
            print("the unbroken copy fails:\n" + text)
            failures += 1
        for i, (what, plant, words) in enumerate(CASES):
            tree = os.path.join(tmp, "case%d" % i)
            shutil.copytree(clean, tree)
            plant(tree)
            code, text = run(tree)
            if code == 0 or words not in text:
                print("%s: want exit 1 and %r, got exit %d:\n%s" % (what, words, code, text))
                failures += 1
            shutil.rmtree(tree)
    print("%d of %d cases failed" % (failures, len(CASES) + 1))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
