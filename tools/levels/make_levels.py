#!/usr/bin/env python3
"""Writes the placeholder level table data/levels/NNN.json.

Simple, varied boards until the designers' levels arrive: serpentines, spirals, two tracks, a
slider bar and tracks that cross themselves, with rules that ramp up slowly. Deterministic: the
same script gives the same files.

    python3 tools/levels/make_levels.py [--count 120] [--out data/levels]
"""
import argparse
import json
import math
import os
import random

# Level numbers with special modes. The butterfly tutorial level (levelOfTutorialButterly in
# data/game_settings.json) must be a butterfly level with at least one butterfly.
BUTTERFLY_LEVELS = {6, 16, 27, 38, 49, 60, 75, 90, 105, 116}
TIMER_LEVELS = {12, 33, 55, 70, 85, 110}

SAMPLES_PER_SEGMENT = 24


def r2(v):
    return round(v, 2)


def bezier_from_anchors(anchors, closed_ends=False):
    """Control polygon (3k + 1 points) through the anchors, with Catmull-Rom tangents."""
    n = len(anchors)
    pts = []
    for i in range(n):
        prev = anchors[max(i - 1, 0)]
        nxt = anchors[min(i + 1, n - 1)]
        tx, ty = (nxt[0] - prev[0]) / 2.0, (nxt[1] - prev[1]) / 2.0
        ax, ay = anchors[i]
        if i > 0:
            pts.append((ax - tx / 3.0, ay - ty / 3.0))
        pts.append((ax, ay))
        if i < n - 1:
            pts.append((ax + tx / 3.0, ay + ty / 3.0))
    return [(r2(x), r2(y)) for x, y in pts]


def sample(control):
    out = [control[0]]
    for s in range(0, len(control) - 1, 3):
        p0, p1, p2, p3 = control[s:s + 4]
        for k in range(1, SAMPLES_PER_SEGMENT + 1):
            t = k / SAMPLES_PER_SEGMENT
            u = 1 - t
            out.append(tuple(u * u * u * p0[i] + 3 * u * u * t * p1[i] + 3 * u * t * t * p2[i] +
                             t * t * t * p3[i] for i in range(2)))
    return out


def crossings(control):
    """(under, over) distance pairs where the track passes over itself."""
    pts = sample(control)
    dist = [0.0]
    for a, b in zip(pts, pts[1:]):
        dist.append(dist[-1] + math.dist(a, b))
    hits = []
    for i in range(len(pts) - 1):
        for j in range(i + 3, len(pts) - 1):
            p, q = pts[i], pts[i + 1]
            r, s = pts[j], pts[j + 1]
            d = (q[0] - p[0]) * (s[1] - r[1]) - (q[1] - p[1]) * (s[0] - r[0])
            if abs(d) < 1e-12:
                continue
            t = ((r[0] - p[0]) * (s[1] - r[1]) - (r[1] - p[1]) * (s[0] - r[0])) / d
            u = ((r[0] - p[0]) * (q[1] - p[1]) - (r[1] - p[1]) * (q[0] - p[0])) / d
            if 0 <= t < 1 and 0 <= u < 1:
                da = dist[i] + t * (dist[i + 1] - dist[i])
                db = dist[j] + u * (dist[j + 1] - dist[j])
                if db - da > 1.0 and not any(abs(da - h[0]) < 0.5 for h in hits):
                    hits.append((r2(da), r2(db)))
    out = []
    for a, b in sorted(hits):
        out += [a, b]
    return out


def serpentine(rows, left=-3.2, right=3.2, start_left=True):
    anchors = []
    go_right = start_left
    for z in rows:
        a, b = (left, right) if go_right else (right, left)
        anchors += [(a, z), (b, z)]
        go_right = not go_right
    return anchors


def spiral(turns, r_out, r_in, sx=1.0, sz=1.6, start=90.0):
    steps = int(turns * 8)
    anchors = []
    for k in range(steps + 1):
        t = k / steps
        ang = math.radians(start - 360.0 * turns * t)
        r = r_out + (r_in - r_out) * t
        anchors.append((r * sx * math.cos(ang), r * sz * math.sin(ang)))
    return anchors


def geometry(n, rnd):
    """Track(s) and shooter placement for level n."""
    kind = [
        "serpentine", "spiral", "serpentine_wide", "two_tracks", "slider", "spiral_big", "cross",
        "serpentine", "spiral_two", "two_platforms"
    ][(n - 1) % 10]
    g = {"path2": [], "pathCount": 1, "shooter1": (0.0, 0.0), "shooter2": (0.0, 0.0),
         "shooterCount": 1, "shooterIsSlider": False, "sliderShooterLength": 0.0,
         "sliderShooterRot": 0.0}
    jitter = lambda: rnd.uniform(-0.3, 0.3)
    if kind in ("serpentine", "serpentine_wide"):
        gap = 1.6 if kind == "serpentine" else 1.9
        top = [6.2, 6.2 - gap, 6.2 - 2 * gap]
        bottom = [-z for z in reversed(top)]
        # Three rows end on the side opposite their start; the bottom rows start on that side so
        # the join runs down the edge, clear of the shooter in the middle.
        left_first = n % 2 == 0
        anchors = serpentine(top, start_left=left_first) + serpentine(bottom, start_left=not left_first)
        p1 = bezier_from_anchors([(x + jitter() * 0.3, z) for x, z in anchors])
    elif kind in ("spiral", "spiral_big"):
        turns = 1.75 if kind == "spiral" else 2.25
        p1 = bezier_from_anchors(spiral(turns, 3.6, 1.6 + jitter() * 0.2, sz=1.7))
    elif kind == "spiral_two":
        p1 = bezier_from_anchors(spiral(1.25, 3.6, 1.8, sz=1.7, start=90.0))
        g["path2"] = bezier_from_anchors(spiral(1.25, 3.6, 1.8, sz=1.7, start=270.0))
        g["pathCount"] = 2
    elif kind in ("two_tracks", "two_platforms"):
        p1 = bezier_from_anchors(serpentine([6.2, 4.4, 2.6], start_left=True))
        g["path2"] = bezier_from_anchors(serpentine([-6.2, -4.4, -2.6], start_left=False))
        g["pathCount"] = 2
        if kind == "two_platforms":
            g["shooter1"], g["shooter2"], g["shooterCount"] = (-1.6, 0.0), (1.6, 0.0), 2
    elif kind == "slider":
        p1 = bezier_from_anchors(serpentine([6.2, 4.5, 2.8, 1.1, -0.6], start_left=(n % 2 == 1)))
        g["shooter1"] = (0.0, -5.2)
        g["shooterIsSlider"] = True
        g["sliderShooterLength"] = 300.0
        g["sliderShooterRot"] = 0.0
    else:  # cross: two diagonals that meet in the middle, shooters beside the crossing
        anchors = [(-3.2, 6.2), (3.2, 6.2), (3.2, 2.4), (-3.2, -2.4), (-3.2, -6.2), (3.2, -6.2),
                   (3.2, -2.4), (-3.2, 2.4), (-3.2, 4.4), (1.5, 4.4)]
        p1 = bezier_from_anchors(anchors)
        g["shooter1"], g["shooter2"], g["shooterCount"] = (-2.6, 0.0), (2.6, 0.0), 2
    g["path1"] = p1
    g["crosses1"] = crossings(p1)
    g["crosses2"] = crossings(g["path2"]) if g["pathCount"] == 2 else []
    return g


def rules(n, rnd):
    balls = max(30, min(120, 30 + int(n * 0.9) + rnd.randint(-5, 10)))
    colours = 3 if n <= 8 else 4 if n <= 35 else 5 if n <= 80 else 6
    max_run = 1 + min(2, rnd.randint(0, 1 + n // 40))
    level = {
        "ballsCount": balls,
        "colorCount": colours,
        "minConsecutive": 1,
        "maxConsecutive": max_run,
        "fastSpeedPercent": round(rnd.uniform(0.12, 0.3), 2),
        "normalSpeedPercent": round(rnd.uniform(0.62, 0.85), 2),
        "bonusFrequencyRange": [] if n <= 3 else [float(rnd.randint(7, 10)), float(rnd.randint(12, 18))],
        "reverseBonusChance": rnd.randint(2, 6) if n > 4 else 0,
        "bombBonusChance": rnd.randint(3, 8) if n > 3 else 0,
        "slowBonusChance": rnd.randint(2, 6) if n > 5 else 0,
        "freezeBonusChance": rnd.randint(1, 5) if n > 8 else 0,
        "rainbowBonusChance": rnd.randint(1, 4) if n > 12 else 0,
        "fireBallBonusChance": rnd.randint(2, 6) if n > 6 else 0,
        "arrowBonusChance": rnd.randint(2, 6) if n > 10 else 0,
        "chainBallPercent": 0 if n < 15 else rnd.randint(4, 14),
        "questionBallPercent": 0 if n < 25 else rnd.randint(2, 10),
        "maxSimultaneousBonus": 1 if n < 20 else rnd.randint(1, 3),
        "gameModeId": 0,
        "butterflyIndexes": [],
        "secondsTimer": 0,
        "bacgrkoundId": (n - 1) // 10 % 4 + 1,
    }
    if n in BUTTERFLY_LEVELS:
        level["gameModeId"] = 1
        count = 1 + min(3, n // 30)
        step = balls // (count + 1)
        level["butterflyIndexes"] = [step * (k + 1) for k in range(count)]
    elif n in TIMER_LEVELS:
        level["gameModeId"] = 2
        level["secondsTimer"] = 60 + 10 * rnd.randint(0, 6)
    return level


KEY_ORDER = ["path1", "path2", "pathCount", "shooter1", "shooter2", "shooterCount",
             "shooterIsSlider", "sliderShooterLength", "sliderShooterRot", "crosses1", "crosses2",
             "ballsCount", "colorCount", "minConsecutive", "maxConsecutive", "fastSpeedPercent",
             "normalSpeedPercent", "bonusFrequencyRange", "reverseBonusChance", "bombBonusChance",
             "slowBonusChance", "freezeBonusChance", "rainbowBonusChance", "fireBallBonusChance",
             "arrowBonusChance", "chainBallPercent", "questionBallPercent",
             "maxSimultaneousBonus", "gameModeId", "butterflyIndexes", "secondsTimer",
             "bacgrkoundId"]


def to_json(level):
    def value(key, v):
        if key in ("path1", "path2"):
            return [{"x": x, "y": y} for x, y in v]
        if key in ("shooter1", "shooter2"):
            return {"x": v[0], "y": v[1]}
        return v
    lines = ["  %s: %s" % (json.dumps(k), json.dumps(value(k, level[k]), separators=(",", ":")))
             for k in KEY_ORDER]
    return "{\n" + ",\n".join(lines) + "\n}\n"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--count", type=int, default=120)
    ap.add_argument("--out", default=os.path.join(os.path.dirname(__file__), "..", "..", "data",
                                                   "levels"))
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)
    for n in range(1, args.count + 1):
        rnd = random.Random(n * 7919)
        level = geometry(n, rnd)
        level.update(rules(n, rnd))
        with open(os.path.join(args.out, "%03d.json" % n), "w") as f:
            f.write(to_json(level))


if __name__ == "__main__":
    main()
