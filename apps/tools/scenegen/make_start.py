#!/usr/bin/env python3
"""Writes the loading scene content/Scenes/Start.json and its intro animator
controller content/Animation/Intro.json.

The intro ("Show", 1.5 s) climbs a ball up a small column of obstacles and
brings in the title where the main menu has it; its last event calls
GoToMainScene.OnShowEnd, without which the game never leaves the loading scene.
The main scene continues the look with its cover (StartDummy, written by
make_mainscene.py), which fades out and removes itself.

No camera here: a second "MainCamera" would stand beside the main scene's in
the frame the two scenes overlap. The backdrop image paints the view.

The JSON it writes is committed; run it again after changing it:
    python3 apps/tools/scenegen/make_start.py
"""

import json
import os

from scenefile import comp, node, write_json

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
CONTENT = os.path.join(ROOT, "content")

REF_W, REF_H = 1080, 1920
SHOW = 1.5
BACKGROUND = [0.086, 0.102, 0.188, 1]  # the main scene's "#161A30"
TEXT = [0.96, 0.96, 1.0, 1]
DIM_TEXT = [0.75, 0.78, 0.92, 1]
# The menu's title: anchor (0.5, 0.755), 1000 x 200, font size 150.
TITLE_ANCHOR = (0.5, 0.755)
BRIGHT = [[1.0, 0.42, 0.42, 1], [1.0, 0.85, 0.24, 1], [0.42, 0.8, 0.47, 1],
          [0.3, 0.59, 1.0, 1], [0.78, 0.49, 1.0, 1], [0.18, 0.77, 0.71, 1]]


def write(rel, doc):
    write_json(CONTENT, rel, doc)


def rect(anchor_min=(0.5, 0.5), anchor_max=None, size=(100, 100)):
    return comp("RectTransform", anchorMin=list(anchor_min), anchorMax=list(anchor_max or anchor_min),
                sizeDelta=list(size), anchoredPosition=[0, 0], pivot=[0.5, 0.5])


def track(path, prop, keys):
    return {"path": path, "property": prop, "keys": keys}


def faded(colour, alpha):
    return colour[:3] + [alpha]


# The column: obstacles left and right of the ball's path, in reference pixels
# from the view's centre; each fades in as the ball comes near.
COLUMN = [
    # (name, kind, x, y, w, h, colour index)
    ("LetA", "RoundedBox", -260, -560, 300, 90, 0),
    ("LetB", "RoundedBox", 290, -300, 260, 90, 3),
    ("LetC", "Star", -230, -40, 150, 150, 1),
    ("LetD", "Triangle", 250, 200, 150, 130, 2),
    ("LetE", "Circle", -210, 420, 110, 110, 4),
]
# The ball's zigzag, one hop per key pair, ending just under the title.
BALL_PATH = [(0.0, 0, -800), (0.22, 120, -560), (0.44, -110, -300), (0.66, 120, -40),
             (0.88, -100, 200), (1.1, 0, 330)]


def intro_controller():
    tracks = []
    tracks.append(track("Ball", "position", [[t, x, y] for t, x, y in BALL_PATH]))
    tracks.append(track("Ball", "color", [[0, 1, 1, 1, 0], [0.1, 1, 1, 1, 1], [1.1, 1, 1, 1, 1],
                                          [1.35, 1, 1, 1, 0]]))
    tracks.append(track("Ball", "localScale", [[0, 1, 1], [1.1, 1, 1], [1.35, 2.2, 2.2]]))
    for i, (name, _, _, y, _, _, colour) in enumerate(COLUMN):
        # Shown when the ball is one hop below, gone again as the title comes in.
        t = max(0.0, 0.22 * i - 0.1)
        c = BRIGHT[colour]
        tracks.append(track("Column/" + name, "color", [[0, *faded(c, 0)], [t, *faded(c, 0)],
                                                        [t + 0.2, *faded(c, 1)], [1.15, *faded(c, 1)],
                                                        [1.4, *faded(c, 0)]]))
    tracks.append(track("Title", "textColor", [[0, *faded(TEXT, 0)], [1.0, *faded(TEXT, 0)],
                                               [1.35, *faded(TEXT, 1)]]))
    tracks.append(track("Title", "localScale", [[0, 0.6, 0.6], [1.0, 0.6, 0.6], [1.35, 1, 1]]))
    tracks.append(track("Caption", "textColor", [[0, *faded(DIM_TEXT, 0)], [0.3, *faded(DIM_TEXT, 1)],
                                                 [1.2, *faded(DIM_TEXT, 1)], [1.4, *faded(DIM_TEXT, 0)]]))
    write("Animation/Intro.json", {
        "defaultState": "Idle",
        "states": [
            {"name": "Idle", "clip": {"length": 1, "loop": True}},
            {"name": "Show", "clip": {
                "length": SHOW, "loop": False, "tracks": tracks,
                "events": [{"time": SHOW, "path": "", "operation": "GoToMainScene.OnShowEnd"}]}},
        ],
    })


def scene():
    column = [node(name, [rect(size=(w, h)), comp("UIImage", kind=kind, color=faded(BRIGHT[c], 0))],
                   position=[x, y, 0])
              for name, kind, x, y, w, h, c in COLUMN]
    intro = node("Intro", [
        comp("Canvas", referenceResolution=[REF_W, REF_H]),
        comp("Animator", controller="Animation/Intro"),
        comp("GoToMainScene", animator="Intro"),
    ], [
        node("Backdrop", [rect((0, 0), (1, 1), (0, 0)), comp("UIImage", kind="Box", color=BACKGROUND)]),
        node("Column", [rect((0.5, 0.5), size=(0, 0))], column),
        node("Ball", [rect(size=(90, 90)), comp("UIImage", kind="Circle", color=[1, 1, 1, 0])],
             position=[0, -800, 0]),
        node("Title", [rect(TITLE_ANCHOR, size=(1000, 200)),
                       comp("UIText", text="TAP CLIMB", fontSize=150, color=faded(TEXT, 0))],
             scale=[0.6, 0.6, 1]),
        node("Caption", [rect((0.5, 0.92), size=(1000, 70)),
                         comp("UIText", text="loading", fontSize=44, color=faded(DIM_TEXT, 0), bold=False)]),
    ])
    write("Scenes/Start.json", {"objects": [intro]})


def main():
    intro_controller()
    scene()


if __name__ == "__main__":
    main()
