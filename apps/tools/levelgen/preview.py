"""Preview scenes for looking at the levels with tapclimb --screenshot.

Overview<k>: five levels side by side, each a 50-unit column as the streamer
places it (side spikes at the edges), animated obstacles also drawn faintly at
two later moments, thrown obstacles along their flight, and the climb found by
the check as dots. Templates: every single-obstacle template through its real
resource. Level<N>At<Y>: the real level template seen by the game's camera at
height Y.
"""

import json

import os

from geometry import Xf, animated_pose, controller_length
from obstacles import KINDS, MOVING_KINDS, parts_of, r4
from climb import DT, Dyn

BACKGROUND = "#161A33"
FIELD = "#222849"
LINE = "#3A4270"
COLUMN = 6.3


def _hex_rgba(color, alpha):
    c = color.lstrip("#")
    return [int(c[0:2], 16) / 255, int(c[2:4], 16) / 255, int(c[4:6], 16) / 255, alpha]


def _box(name, x, y, w, h, color, order):
    return {"name": name, "position": [r4(x), r4(y), 0],
            "components": [{"type": "SpriteRenderer", "kind": "Box", "size": [r4(w), r4(h)],
                            "color": color, "sortingOrder": order}]}


def _circle(name, x, y, r, color, order):
    return {"name": name, "position": [r4(x), r4(y), 0],
            "components": [{"type": "SpriteRenderer", "kind": "Circle", "size": [r4(2 * r), r4(2 * r)],
                            "color": color, "sortingOrder": order}]}


def _obstacle(name, kind, root, pose, alpha, dx):
    rot = pose.get("", {}).get("rotation", root.rot)
    children = []
    for part in parts_of(kind):
        pp = pose.get(part.name, {})
        pos = pp.get("position", part.pos)
        sr = {"type": "SpriteRenderer"}
        sr.update(part.shape)
        sr["color"] = _hex_rgba(part.color, alpha)
        sr["sortingOrder"] = part.order + (0 if alpha >= 1 else -5)
        children.append({"name": part.name, "position": [r4(pos[0]), r4(pos[1]), 0],
                         "rotation": r4(pp.get("rotation", part.rot)), "components": [sr]})
    return {"name": name, "position": [r4(root.pos[0] + dx), r4(root.pos[1]), 0],
            "rotation": r4(rot), "scale": [r4(root.scale[0]), r4(root.scale[1]), 1],
            "children": children}


def _column(n, obs, path, dx):
    nodes = [_box("Field", dx, 25, 5.625, 56, FIELD, 0),
             _box("Bottom", dx, 0, 5.625, 0.06, LINE, 1),
             _box("Top", dx, 50, 5.625, 0.06, LINE, 1),
             {"name": "Label", "position": [r4(dx), 51.6, 0],
              "components": [{"type": "TextMesh", "text": "Level %d" % n, "fontSize": 1.2,
                              "color": [0.9, 0.9, 1, 1], "sortingOrder": 30}]}]
    for y in range(10, 50, 10):
        nodes.append(_box("Mark%d" % y, dx - 2.8125 + 0.3, y, 0.6, 0.05, LINE, 1))
    for i, ob in enumerate(obs):
        name = "%s%d" % (ob.kind, i)
        if ob.move:
            d = Dyn(i, ob)
            for j, t in enumerate((0.4, 0.8, 1.2, 1.6, 2.0)):
                (x0, y0, x1, y1), _ = d.shapes(int(round(t / DT)))[0]
                cx = (x0 + x1) / 2
                if abs(cx) > 3.2:
                    continue
                x = ob.pos[0] + d.v0[0] * t
                y = ob.pos[1] + d.v0[1] * t - 0.5 * d.g * t * (t + DT)
                root = Xf((x, y), ob.rot + d.omega * t, ob.scale)
                nodes.append(_obstacle("%sAt%d" % (name, j), ob.kind, root, {}, 0.8 if j == 1 else 0.35, dx))
            continue
        root = ob.play_root()
        if ob.anim:
            length = controller_length(ob.anim)
            for j, f in enumerate((1 / 3, 2 / 3)):
                nodes.append(_obstacle("%sGhost%d" % (name, j), ob.kind, root,
                                       animated_pose(ob.anim, f * length), 0.3, dx))
            nodes.append(_obstacle(name, ob.kind, root, animated_pose(ob.anim, 0.0), 1.0, dx))
        else:
            nodes.append(_obstacle(name, ob.kind, root, {}, 1.0, dx))
    nodes.append(_circle("Ball", dx, 0, 0.25, [1, 1, 1, 1], 25))
    # What the side walls hide in play stays hidden here.
    for side in (-1, 1):
        nodes.append(_box("Edge%d" % side, dx + side * (2.8125 + 0.3375), 25, 0.675, 58, BACKGROUND, 40))
    for j, (step, x, y) in enumerate(path or []):
        nodes.append(_circle("Dot%d" % j, dx + x, y, 0.07, [1, 1, 1, 0.55], 24))
    return {"name": "Level%d" % n, "children": nodes}


def _camera(y, size):
    return {"name": "Camera", "tag": "MainCamera", "position": [0, y, -10],
            "components": [{"type": "Camera", "orthographicSize": size,
                            "backgroundColor": BACKGROUND}]}


def _write(folder, name, objects):
    os.makedirs(os.path.join(folder, "Scenes"), exist_ok=True)
    with open(os.path.join(folder, "Scenes", name + ".json"), "w") as f:
        json.dump({"objects": objects}, f)


def write_previews(folder, levels, paths):
    for g in range(0, len(levels), 5):
        group = levels[g:g + 5]
        objs = [_camera(25.5, 28)]
        for i, (n, obs) in enumerate(group):
            objs.append(_column(n, obs, paths.get(n), (i - 2) * COLUMN))
        _write(folder, "Overview%d" % (g // 5 + 1), objs)
    # The real templates, seven to a row.
    objs = [_camera(0, 6)]
    for i, kind in enumerate(KINDS):
        x = (i % 3 - 1) * 2.2
        y = 4.2 - (i // 3) * 1.6
        node = {"name": kind, "template": "Prefabs/" + kind, "position": [x, y, 0]}
        if kind in MOVING_KINDS:
            # Held where it is shown: a moving obstacle starts at its launch position.
            node["components"] = [{"type": "Movement", "dataMovement": {
                "force": [0, 0], "pos": [x, y], "power": 0, "grafity": 0, "torque": 0}}]
        objs.append(node)
        objs.append({"name": kind + "Label", "position": [x, y - 0.75, 0],
                     "components": [{"type": "TextMesh", "text": kind, "fontSize": 0.18,
                                     "color": [0.8, 0.8, 0.9, 1], "sortingOrder": 30}]})
    _write(folder, "Templates", objs)
    # The real level templates through the game's camera, five heights each.
    for n, _ in levels:
        for y in (5, 15, 25, 35, 45):
            _write(folder, "Level%dAt%d" % (n, y),
                   [_camera(y, 5), {"name": "Level", "template": "Prefabs/Levels/Level%d" % n}])
    # Link the real content beside the scenes.
    repo_content = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                 "..", "..", "..", "content"))
    for sub in ("Prefabs", "Animation", "Sprites"):
        link = os.path.join(folder, sub)
        if not os.path.exists(link):
            os.symlink(os.path.join(repo_content, sub), link)

