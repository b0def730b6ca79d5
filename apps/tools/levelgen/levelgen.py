#!/usr/bin/env python3
"""Writes the obstacle content of the game: the single-obstacle templates
content/Prefabs/<Kind>.json, the obstacle animation controllers
content/Animation/Let/*.json and the level templates
content/Prefabs/Levels/Level1..20.json.

  levelgen.py                 write the content
  levelgen.py --check [N...]  also search a way up every level (or the given ones)
  levelgen.py --preview DIR   write preview scenes (five levels side by side)
                              into the content folder DIR
"""

import argparse
import json
import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True  # keep the source tree clean

from obstacles import KINDS, controllers, template_node, r4  # noqa: E402
from levels import LEVELS  # noqa: E402
from geometry import bbox, controller_length, world_shapes  # noqa: E402

REPO = os.path.normpath(os.path.join(HERE, "..", "..", ".."))


def to_text(value, depth=0):
    """JSON with one member per line, but lists of numbers (and lists of such
    lists, like outlines and keys) kept on one line."""
    inner, outer = " " * (depth + 1), " " * depth
    if isinstance(value, dict) and value:
        items = ['%s"%s": %s' % (inner, k, to_text(v, depth + 1)) for k, v in value.items()]
        return "{\n" + ",\n".join(items) + "\n" + outer + "}"
    if isinstance(value, list) and value:
        def scalar(v):
            return not isinstance(v, (dict, list))
        if all(scalar(v) or (isinstance(v, list) and all(map(scalar, v))) for v in value):
            return json.dumps(value, separators=(", ", ": "))
        items = [inner + to_text(v, depth + 1) for v in value]
        return "[\n" + ",\n".join(items) + "\n" + outer + "]"
    return json.dumps(value)


def write_json(path, doc):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    text = to_text(doc) + "\n"
    assert json.loads(text) == doc
    with open(path, "w") as f:
        f.write(text)


def level_child(ob, index):
    node = {"name": "%s%d" % (ob.kind, index), "template": "Prefabs/" + ob.kind}
    if ob.spike:
        node["tag"] = "SideSpike"
    node["position"] = [r4(ob.pos[0]), r4(ob.pos[1]), 0]
    if ob.rot:
        node["rotation"] = r4(ob.rot)
    if ob.scale != (1.0, 1.0):
        node["scale"] = [r4(ob.scale[0]), r4(ob.scale[1]), 1]
    comps = []
    if ob.anim:
        comps.append({"type": "Animator", "controller": "Animation/Let/" + ob.anim})
    if ob.move:
        comps.append({"type": "Movement", "dataMovement": ob.move})
    if comps:
        node["components"] = comps
    return node


def validate(n, obs):
    """Rules the game relies on; a broken design stops the generator."""
    problems = []
    for ob in obs:
        where = "Level%d %s at (%.2f, %.2f)" % (n, ob.kind, ob.pos[0], ob.pos[1])
        y = ob.pos[1]
        if not 4.0 <= y <= 50.0:
            problems.append(where + ": height outside 4..50")
        if abs(y - round(y)) < 0.01:
            problems.append(where + ": whole-number height (the best-score nudge would move it)")
        if ob.move and ob.move["pos"] != [ob.pos[0], ob.pos[1]]:
            problems.append(where + ": launch position differs from the position")
        if not ob.move:
            # Everything it can sweep stays inside the level's column of heights.
            length = controller_length(ob.anim) if ob.anim else 0.0
            for i in range(25 if ob.anim else 1):
                for _, pts, _, _ in world_shapes(ob.kind, ob.play_root(), ob.anim, length * i / 25):
                    _, y0, _, y1 = bbox(pts)
                    if y0 < 4.0 - 1e-6 or y1 > 50.0 + 1e-6:
                        problems.append(where + ": reaches from %.2f to %.2f" % (y0, y1))
                        break
                else:
                    continue
                break
    return problems


def sort_key(ob):
    return ob.pos[1]


def build_levels():
    out = []
    for n, fn in enumerate(LEVELS, start=1):
        obs = sorted(fn(), key=sort_key)
        out.append((n, obs))
    return out


def write_content(levels):
    content = os.path.join(REPO, "content")
    for kind in KINDS:
        write_json(os.path.join(content, "Prefabs", kind + ".json"), template_node(kind))
    for name, doc in controllers().items():
        write_json(os.path.join(content, "Animation", "Let", name + ".json"), doc)
    for n, obs in levels:
        doc = {"name": "Level%d" % n, "children": [level_child(ob, i) for i, ob in enumerate(obs)]}
        write_json(os.path.join(content, "Prefabs", "Levels", "Level%d.json" % n), doc)


def check(levels, which):
    from climb import climb

    paths = {}
    ok = True
    for n, obs in levels:
        if which and n not in which:
            continue
        t0 = time.time()
        solved, result = climb(obs)
        took = time.time() - t0
        if solved:
            paths[n] = result
            print("Level%-2d climbed in %5.1f s of play (search %.1f s)"
                  % (n, result[-1][0] * 0.02, took))
        else:
            ok = False
            print("Level%-2d NOT climbed: best height %.1f (search %.1f s)" % (n, result, took))
    return ok, paths


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--check", nargs="*", type=int, help="search a way up (all levels, or these)")
    ap.add_argument("--preview", help="write preview scenes into this content folder")
    args = ap.parse_args()

    levels = build_levels()
    problems = [p for n, obs in levels for p in validate(n, obs)]
    used = {ob.kind for _, obs in levels for ob in obs}
    if len(levels) == 20:
        problems += ["kind %s is used by no level" % kd for kd in KINDS if kd not in used]
    if problems:
        print("\n".join(problems), file=sys.stderr)
        return 1
    write_content(levels)

    paths = {}
    status = 0
    if args.check is not None:
        ok, paths = check(levels, set(args.check))
        status = 0 if ok else 2
    if args.preview:
        from preview import write_previews

        write_previews(args.preview, levels, paths)
    return status


if __name__ == "__main__":
    sys.exit(main())
