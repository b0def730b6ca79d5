#!/usr/bin/env python3
"""Writes the game's main scene content/Scenes/MainScene.json, with the
animator controllers under content/Animation/ and the sprites under
content/Sprites/ that it needs. The obstacles and levels it uses are the ones
under content/Prefabs (written by apps/tools/levelgen); the sounds "Sounds/<Name>"
are generated at build time into the build's content folder.

The JSON it writes is committed; run it again after changing it:
    python3 apps/tools/scenegen/make_mainscene.py

Placement rules the game's start-up relies on:
- the ball's and the level-complete controllers come before the save controller;
- BallDestroyController, CheckPointController and BlickController sit on
  controller objects that stay active, never on their views' objects;
- LevelConverter has an object of its own (it is switched off for good);
- AudioController is not on or below the sound player;
- in the checkpoint view "Point" comes before "BestScore";
- the "Change" state's event is at time 0;
- the tap points (the middles of the view's halves, anchors (0.25, 0.5) and
  (0.75, 0.5)) and the banner strip at the bottom are free of controls.
"""

import json
import os

from scenefile import clip, comp, node, state, track, write_json

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
CONTENT = os.path.join(ROOT, "content")

# The view: 9:16, orthographic size 5, so 2.8125 x 5 world units each side.
HALF_W = 2.8125
REF_W, REF_H = 1080, 1920
# The ads banner's strip at the bottom of the canvas, in reference pixels.
BANNER_H = 200

BACKGROUND = "#161A30"
TEXT = [0.96, 0.96, 1.0, 1]
DIM_TEXT = [0.75, 0.78, 0.92, 1]
GREEN = [0.24, 0.78, 0.47, 1]
ORANGE = [1.0, 0.62, 0.11, 1]
GOLD = [1.0, 0.84, 0.24, 1]
PINK = [0.95, 0.36, 0.6, 1]
PANEL = [0.13, 0.15, 0.29, 0.92]
BUTTON_DARK = [0.22, 0.25, 0.45, 1]
# The backdrop under the HUD's top labels: what slides beneath stays in view.
STRIP = [0.086, 0.102, 0.188, 0.6]
# Seconds a screen takes to fade in where it would otherwise cut in.
FADE_SECONDS = 0.2


def write(rel, doc):
    write_json(CONTENT, rel, doc)


# --- animator controllers ------------------------------------------------------


def controllers():
    # Start, end and mode change of a run; the change announces the new mode at
    # once (time 0), so the mode's effects land in the frame of the press.
    write("Animation/StartGame.json", {
        "defaultState": "StartGame",
        "states": [
            state("StartGame", clip(0.5, tracks=[track("Flash", "localScale", [[0, 0, 0], [0.5, 6, 6]]),
                                                 track("Flash", "color", [[0, 1, 1, 1, 0.35], [0.5, 1, 1, 1, 0]])])),
            state("EndGame", clip(0.5, tracks=[track("Flash", "localScale", [[0, 6, 6], [0.5, 0, 0]]),
                                               track("Flash", "color", [[0, 1, 1, 1, 0], [0.5, 1, 1, 1, 0]])])),
            state("Change", clip(0.4, tracks=[track("Flash", "localScale", [[0, 3, 3], [0.4, 0, 0]]),
                                              track("Flash", "color", [[0, 1, 1, 1, 0.3], [0.4, 1, 1, 1, 0]])],
                                 events=[{"time": 0, "path": "", "operation": "StartGame.Change"}])),
        ],
    })
    write("Animation/LevelEnd.json", {
        "defaultState": "Idle",
        "states": [
            state("Idle", clip(1, loop=True)),
            state("LevelEnd", clip(1, tracks=[track("", "color", [[0, 1, 0.84, 0.24, 1], [1, 1, 0.84, 0.24, 0.3]])])),
        ],
    })
    # The menu's tap hints.
    pulse = [[0, 1, 1, 1, 0], [0.5, 1, 1, 1, 0.5], [1, 1, 1, 1, 0]]
    write("Animation/Menu.json", {
        "defaultState": "Idle",
        "states": [
            state("Idle", clip(1, loop=True)),
            state("TapLeft", clip(1, loop=True, tracks=[track("HintLeft", "color", pulse)])),
            state("TapRight", clip(1, loop=True, tracks=[track("HintRight", "color", pulse)])),
        ],
    })
    write("Animation/InMenu.json", {
        "defaultState": "Idle",
        "states": [
            state("Idle", clip(1, loop=True)),
            state("InfinityStartGame", clip(0.3, tracks=[track("", "localScale", [[0, 1, 1], [0.3, 0.6, 0.6]])])),
            state("InfinityAnim", clip(0.3, tracks=[track("", "localScale", [[0, 0.6, 0.6], [0.3, 1, 1]])])),
        ],
    })
    # The offer: closed until shown; a 3 s countdown that ends the offer.
    write("Animation/TryContinue.json", {
        "defaultState": "Closed",
        "states": [
            state("Closed", clip(0.01, tracks=[track("", "active", [[0, 0]])])),
            state("TryContinue", clip(3, tracks=[
                track("Timer", "active", [[0, 1]]),
                track("Timer/Circle", "fillAmount", [[0, 1], [3, 0]]),
            ], events=[{"time": 3, "path": "Timer", "operation": "TimerContinue.StartOver"}])),
        ],
    })
    write("Animation/TapInContinue.json", {
        "defaultState": "Idle",
        "states": [state("Idle", clip(1, loop=True, tracks=[
            track("", "localScale", [[0, 1, 1], [0.5, 1.08, 1.08], [1, 1, 1]])]))],
    })
    write("Animation/CheckPoint.json", {
        "parameters": {"NewBest": False},
        "defaultState": "Idle",
        "states": [
            state("Idle", clip(1, loop=True, tracks=[
                track("BestScore/AweSome", "localScale", [[0, 0, 0]]),
                track("BestScore/NewBest", "localScale", [[0, 0, 0]]),
            ]), [{"to": "NewBest", "when": {"NewBest": True}}]),
            state("NewBest", clip(0.5, tracks=[
                track("BestScore/AweSome", "localScale", [[0, 0, 0], [0.5, 1, 1]]),
                track("BestScore/NewBest", "localScale", [[0, 0, 0], [0.5, 1, 1]]),
            ]), [{"to": "Idle", "when": {"NewBest": False}}]),
        ],
    })
    # A quick fade in from the backdrop where a screen would otherwise cut in:
    # the screen's own "Fade" cover plays it each time the screen is shown.
    backdrop = [0.086, 0.102, 0.188]
    write("Animation/Fade.json", {
        "defaultState": "In",
        "states": [state("In", clip(FADE_SECONDS, tracks=[
            track("", "color", [[0] + backdrop + [1], [FADE_SECONDS] + backdrop + [0]])]))],
    })
    write("Animation/Glint.json", {
        "parameters": {"Tap": False},
        "defaultState": "Idle",
        "states": [
            state("Idle", clip(1, loop=True, tracks=[track("Circle", "color", [[0, 1, 1, 1, 0]])]),
                  [{"to": "Glint", "when": {"Tap": True}}]),
            state("Glint", clip(0.4, tracks=[
                track("Circle", "localScale", [[0, 0.2, 0.2], [0.4, 1.4, 1.4]]),
                track("Circle", "color", [[0, 1, 1, 1, 0.8], [0.4, 1, 1, 1, 0]]),
            ])),
        ],
    })


# --- sprites ---------------------------------------------------------------------


def start_cover_controller():
    # The loading scene's last look (backdrop and title), faded out over the menu.
    write("Animation/StartCover.json", {
        "defaultState": "Hide",
        "states": [
            state("Hide", clip(0.4, tracks=[track("Cover", "color", [[0, 0.086, 0.102, 0.188, 1], [0.4, 0.086, 0.102, 0.188, 0]]),
                                          track("Cover/Title", "textColor", [[0] + TEXT, [0.4] + TEXT[:3] + [0]])],
                               events=[{"time": 0.4, "path": "", "operation": "StartDummy.OnHideEnd"}])),
        ],
    })


def clip_right_of(poly, c):
    """The part of a polygon (counter-clockwise) right of x = c (Sutherland-Hodgman)."""
    out = []
    for i, p in enumerate(poly):
        q = poly[(i + 1) % len(poly)]
        if p[0] >= c:
            out.append(p)
        if (p[0] >= c) != (q[0] >= c):
            t = (c - p[0]) / (q[0] - p[0])
            out.append([c, p[1] + t * (q[1] - p[1])])
    return out


def muted_speaker():
    """A small speaker with a cross beside it, as one outline: the cross's left
    arms reach into the cone's right edge, so the two make one shape."""
    edge = 0.0  # the cone's right edge, from -0.42 to 0.42
    cx, arm, half = 0.22, 0.32, 0.055  # the cross: centre, arm length from it, half thickness
    # A plus of arm length `arm`, counter-clockwise from its right arm, turned 45 degrees.
    plus = [[arm, -half], [arm, half], [half, half], [half, arm], [-half, arm], [-half, half],
            [-arm, half], [-arm, -half], [-half, -half], [-half, -arm], [half, -arm], [half, -half]]
    k = 0.5 ** 0.5
    cross = [[cx + k * (x - y), k * (x + y)] for x, y in plus]
    right = clip_right_of(cross, edge)
    # From the lowest point on the edge, round the cross's right side to the highest.
    on_edge = [i for i, p in enumerate(right) if abs(p[0] - edge) < 1e-9]
    low = min(on_edge, key=lambda i: right[i][1])
    high = max(on_edge, key=lambda i: right[i][1])
    arc = []
    i = low
    while True:
        arc.append(right[i])
        if i == high:
            break
        i = (i + 1) % len(right)
    r = lambda v: round(v, 4)
    body = [[-0.5, -0.18], [-0.22, -0.18], [edge, -0.42]]
    top = [[edge, 0.42], [-0.22, 0.18], [-0.5, 0.18]]
    return [[r(x), r(y)] for x, y in body + arc + top]


def sprites():
    speaker = [[-0.5, -0.2], [-0.15, -0.2], [0.25, -0.5], [0.25, 0.5], [-0.15, 0.2], [-0.5, 0.2]]
    write("Sprites/VolumeOn.json", {"kind": "Polygon", "size": [1, 1], "vertices": speaker})
    # Muted: the speaker with a cross beside it.
    write("Sprites/VolumeOff.json", {"kind": "Polygon", "size": [1, 1], "vertices": muted_speaker()})
    write("Sprites/ModeLevel.json", {"kind": "Triangle", "size": [1, 1]})
    write("Sprites/ModeInfinity.json", {"kind": "Star", "size": [1, 1], "points": 5, "innerRatio": 0.45})


# --- the scene ---------------------------------------------------------------------


def rect(anchor_min=(0.5, 0.5), anchor_max=None, size=(100, 100), pos=(0, 0), pivot=(0.5, 0.5)):
    return comp("RectTransform", anchorMin=list(anchor_min), anchorMax=list(anchor_max or anchor_min),
                sizeDelta=list(size), anchoredPosition=list(pos), pivot=list(pivot))


def stretch():
    return rect((0, 0), (1, 1), (0, 0))


def text(value, size=60, colour=TEXT, **extra):
    return comp("UIText", text=value, fontSize=size, color=list(colour), **extra)


def image(colour=(1, 1, 1, 1), kind="Box", **extra):
    return comp("UIImage", kind=kind, color=list(colour), **extra)


def button(target, operation):
    return comp("Button", target=target, operation=operation)


C = "App/Controllers/Canvas/"


def fade():
    # Over the whole screen, last among its children; takes no presses (no button).
    return node("Fade", [stretch(), image([0.086, 0.102, 0.188, 0]),
                         comp("Animator", controller="Animation/Fade")])


def top_strip(group_y, group_h, bottom):
    """The translucent strip behind a HUD group's labels, from `bottom` (a fraction
    of the screen's height) to the top edge, across the whole width; a child of the
    group centred at group_y with height group_h (reference pixels)."""
    height = (1 - bottom) * REF_H
    centre_above_group_bottom = (1 + bottom) / 2 * REF_H - (group_y * REF_H - group_h / 2)
    return node("Strip", [rect((0.5, 0), size=(REF_W, height), pos=(0, centre_above_group_bottom)),
                          image(STRIP)])

# Every control, by its rect (anchor, size), for the free-area check below.
CONTROLS = []


def control(name, anchor, size, components, children=None, **extra):
    CONTROLS.append((name, anchor, size))
    return node(name, [rect(anchor, size=size)] + components, children, **extra)


def check_controls():
    taps = [(0.25 * REF_W, 0.5 * REF_H), (0.75 * REF_W, 0.5 * REF_H)]
    for name, anchor, size in CONTROLS:
        cx, cy = anchor[0] * REF_W, anchor[1] * REF_H
        x0, x1 = cx - size[0] / 2, cx + size[0] / 2
        y0, y1 = cy - size[1] / 2, cy + size[1] / 2
        for tx, ty in taps:
            if x0 <= tx <= x1 and y0 <= ty <= y1:
                raise SystemExit("control %s covers the tap point (%g, %g)" % (name, tx, ty))
        if y0 < BANNER_H:
            raise SystemExit("control %s reaches into the banner strip" % name)


def scene():
    bright = ["#FF6B6B", "#FFD93D", "#6BCB77", "#4D96FF", "#C77DFF", "#FF9F1C", "#2EC4B6", "#F15BB5"]
    models = node("Models", [comp("ApplicationModel")], [
        node("Ball", [comp("BallModel")]),
        node("BallDestroy", [comp("BallDestroyModel")]),
        node("Canvas", [comp("CanvasModel")], [
            node("Menu", [comp("MenuModel", volumeOn="Sprites/VolumeOn", volumeOff="Sprites/VolumeOff")]),
            node("GameUI", [comp("GameUIModel")]),
            node("LevelComplete", [comp("LevelCompleteModel")]),
            node("Skip", [comp("SkipModel")]),
        ]),
        node("Camera", [comp("CameraModel")]),
        node("Level", [comp("LevelModel", colors=bright)]),
        node("Pool", [comp("PoolModel")]),
        node("Save", [comp("SaveModel")]),
        node("Audio", [comp("AudioModel")]),
        node("CheckPoint", [comp("CheckPointModel")]),
        node("Blick", [comp("BlickModel")]),
    ])

    # Large and bright enough to be seen where a fall bursts them, at the view's lower edge.
    def piece(i, colour):
        return node("Piece%d" % i, [
            comp("RigidBody2D", bodyType="Dynamic", mass=1, gravityScale=0),
            comp("SpriteRenderer", kind="Circle", size=[0.3, 0.3], color=colour, sortingOrder=7),
        ], position=[0.1 * (i - 1), 0.08 * (i % 2), 0], children=[
            node("Glow", [comp("SpriteRenderer", kind="Circle", size=[0.6, 0.6], color=[1, 0.95, 0.75, 0.4],
                               sortingOrder=6)]),
        ])

    menu = node("Menu", [stretch(), comp("MenuView", circleRight="App/Views/CircleRight",
                                         changeMode="App/Views/Canvas/Menu/ModeButton",
                                         level="Sprites/ModeLevel", infinity="Sprites/ModeInfinity",
                                         levelCaption="\u2192 LEVELS", infinityCaption="\u2192 INFINITY"),
                         comp("Animator", controller="Animation/Menu")], [
        node("Title", [rect((0.5, 0.755), size=(1000, 200)), text("TAP CLIMB", 150)]),
        node("Subtitle", [rect((0.5, 0.69), size=(1000, 70)), text("tap left or right to climb", 44, DIM_TEXT,
                                                                       bold=False)]),
        # Shown with the menu only: only PLAY starts a climb.
        node("TapHint", [rect((0.5, 0.45), size=(1000, 100)), text("TAP PLAY TO START", 60)]),
        node("HintLeft", [rect((0.2, 0.22), size=(200, 200)), image((1, 1, 1, 0), "Circle")]),
        node("HintRight", [rect((0.8, 0.22), size=(200, 200)), image((1, 1, 1, 0), "Circle")]),
        control("PlayButton", (0.5, 0.62), (460, 170), [image(GREEN, "RoundedBox"),
                                                         button(C + "Menu", "MenuController.StartGame")],
                [node("Label", [stretch(), text("PLAY", 90)])]),
        control("ModeButton", (0.3, 0.355), (140, 140), [comp("UIImage", sprite="Sprites/ModeInfinity", color=GOLD),
                                                        button(C + "Menu", "MenuController.ChangeMode")],
                # Says the mode a tap switches to (the menu keeps it so).
                [node("Caption", [rect((0.5, -0.3), size=(300, 60)), text("\u2192 INFINITY", 34, DIM_TEXT)])]),
        control("Volume", (0.5, 0.355), (140, 140), [comp("UIImage", sprite="Sprites/VolumeOn", color=TEXT),
                                                    button(C + "Menu", "MenuController.VolumeTrigger")]),
        control("RateButton", (0.7, 0.355), (140, 140), [image(PINK, "Heart"),
                                                        button(C + "Menu", "MenuController.RateApp")]),
        fade(),
    ])

    hud = node("GameUI", [stretch(), comp("GameUIView")], [
        node("Level", [rect((0.5, 0.92), size=(1000, 220))], [
            top_strip(0.92, 220, 0.85),
            node("LevelIndicator", [stretch()], [
                node("TextLevel", [rect((0.5, 0.7), size=(1000, 100)), text("L E V E L  1", 64)]),
                node("ProgressBar", [rect((0.5, 0.25), size=(760, 34)), image((1, 1, 1, 0.18))], [
                    node("Progress", [stretch(), image(GREEN, fillMethod="Horizontal", fillAmount=0)]),
                ]),
            ]),
        ]),
        node("Infinity", [rect((0.5, 0.89), size=(1000, 320))], [
            top_strip(0.89, 320, 0.8),
            node("InMenu", [stretch(), comp("Animator", controller="Animation/InMenu")], [
                # At the group's edges, so both labels clear the score when a run
                # shrinks the group to 0.6 about its middle.
                node("BestScore", [rect((0.5, 0.97), size=(1000, 90)), text("BEST  0", 56, GOLD)]),
                node("TextInfinityMode", [rect((0.5, 0.08), size=(1000, 90)), text("INFINITY MODE", 52, DIM_TEXT)]),
            ]),
            node("Score", [rect((0.5, 0.5), size=(1000, 160)), text("0", 120)]),
        ], active=False),
        node("TryContinue", [stretch(), image((0.03, 0.04, 0.1, 0.65)),
                             comp("Animator", controller="Animation/TryContinue")], [
            node("Caption", [rect((0.5, 0.76), size=(1000, 110)), text("CONTINUE?", 90)]),
            node("Timer", [rect((0.5, 0.6), size=(260, 260)), comp("TimerContinue")], [
                node("Back", [stretch(), image((1, 1, 1, 0.15), "Circle")]),
                node("Circle", [stretch(), image(ORANGE, "Circle", fillMethod="Radial360")]),
            ]),
            control("TryContinueButton", (0.5, 0.3), (600, 170), [image(ORANGE, "RoundedBox"),
                                                                 button(C + "GameUI", "GameUIController.TryContinue")],
                    [node("Label", [stretch(), text("WATCH AD", 70)])]),
        ]),
        # Nothing in the game shows this hint, and the start press is already the
        # run's first tap, so it starts hidden; the menu carries the visible prompt.
        node("TapInContinue", [rect((0.5, 0.45), size=(1000, 100)), text("TAP TO FLY", 60),
                               comp("Animator", controller="Animation/TapInContinue")], active=False),
    ])

    level_complete = node("LevelComplete", [stretch(), comp("LevelCompleteView")], [
        # Light enough that the finishing flight's streak still shines through.
        node("Backdrop", [stretch(), image((0.03, 0.04, 0.1, 0.2))]),
        node("Title", [rect((0.5, 0.72), size=(1000, 150)), text("LEVEL COMPLETE", 90, GOLD)]),
        node("LevelNumber", [rect((0.5, 0.62), size=(1000, 160)), text("0", 140)]),
        control("Next", (0.5, 0.3), (460, 170), [image(GREEN, "RoundedBox"),
                                                 button(C + "LevelComplete", "LevelCompleteController.GoMenu")],
                [node("Label", [stretch(), text("NEXT", 90)])]),
        fade(),
    ])

    skip = node("SkipScreen", [stretch(), comp("SkipView")], [
        node("Skip", [stretch(), image((0.03, 0.04, 0.1, 0.6))], active=False),
    ])

    glints = [node("Glint%d" % i, [comp("Animator", controller="Animation/Glint")], [
        node("Circle", [comp("SpriteRenderer", kind="Circle", size=[0.45, 0.45], color=[1, 1, 1, 0],
                             sortingOrder=4)]),
    ]) for i in range(4)]

    wall_colour = "#232848"
    walls = [
        node("WallLeft", [comp("BoxCollider2D", size=[1, 14]),
                          comp("SpriteRenderer", kind="Box", size=[1, 14], color=wall_colour, sortingOrder=1)],
             tag="Wall", position=[-HALF_W - 0.5, 0, 10]),
        node("WallRight", [comp("BoxCollider2D", size=[1, 14]),
                           comp("SpriteRenderer", kind="Box", size=[1, 14], color=wall_colour, sortingOrder=1)],
             tag="Wall", position=[HALF_W + 0.5, 0, 10]),
    ]

    # The placeholder ad's overlay: a black sheet over the whole view, carried by
    # the camera, switched on only while the placeholder runs.
    ads_dummy_image = node("AdsDummyImage", [comp("SpriteRenderer", kind="Box", size=[2 * HALF_W + 0.2, 10.2],
                                                  color=[0, 0, 0, 0], sortingOrder=100)],
                           active=False, position=[0, 0, 10])

    views = node("Views", [comp("ApplicationView")], [
        node("LevelEnd", [comp("SpriteRenderer", kind="Box", size=[2 * HALF_W, 0.12], color=GOLD, sortingOrder=3),
                          comp("Animator", controller="Animation/LevelEnd")], position=[0, 50, 0]),
        node("ElectricitySphere", [comp("SpriteRenderer", kind="Circle", size=[0.9, 0.9],
                                        color=[0.45, 0.8, 1, 0.55], sortingOrder=4)], active=False),
        node("CircleRight", position=[0.25, -3, 0]),
        node("Ball", [
            comp("RigidBody2D", bodyType="Dynamic", mass=1, gravityScale=0),
            comp("CircleCollider2D", radius=0.25),
            comp("SpriteRenderer", kind="Circle", size=[0.5, 0.5], color=[1, 1, 1, 1], sortingOrder=20),
            # Tapers and fades along its length too, so the long trail the finishing
            # flight leaves reads as a light streak.
            comp("TrailRenderer", time=0.25, width=0.24, startColor=[1, 1, 1, 1],
                 endColor=[1, 0.95, 0.8, 0], fadeAlongLength=True, sortingOrder=19),
            comp("BallView"),
            # Drawn between its last two physics steps, so a climb looks smooth at any frame rate.
            comp("SmoothMotion"),
        ]),
        node("BallDestroy", [comp("BallDestroyView")], [
            node("Group%d" % g, children=[piece(i, [1, 1, 1, 1]) for i in range(4)]) for g in range(3)
        ] + [
            node("ParticleForBallDestroy", [comp("SpriteRenderer", kind="Star", size=[1.3, 1.3],
                                                 color=[1, 0.9, 0.5, 1], sortingOrder=6)]),
        ]),
        node("Canvas", [comp("Canvas", referenceResolution=[REF_W, REF_H]), comp("CanvasView")], [
            menu, hud, level_complete, skip,
        ]),
        node("MainCamera", [comp("Camera", orthographicSize=5, backgroundColor=BACKGROUND), comp("CameraView"),
                            comp("SmoothMotion")],
             walls + [ads_dummy_image], tag="MainCamera", position=[0, 0, -10]),
        node("LevelView", [comp("LevelView")]),
        node("Pool", [comp("PoolView")]),
        node("Sound", [comp("AudioSource", clip="Sounds/Menu", loop=True, playOnAwake=True), comp("AudioView")], [
            node("Addition", [comp("AudioSource", loop=False, playOnAwake=False)]),
        ]),
        node("CheckPoint", [comp("CheckPointView"), comp("Animator", controller="Animation/CheckPoint")], [
            node("Point", [comp("SpriteRenderer", kind="Box", size=[2 * HALF_W, 0.04], color=[1, 1, 1, 0.45],
                                sortingOrder=2)], [
                node("Label", [comp("TextMesh", text="0", fontSize=0.35, color=DIM_TEXT, sortingOrder=2)],
                     position=[-HALF_W + 0.4, 0.3, 0]),
            ]),
            node("BestScore", children=[
                node("HighLine", [comp("SpriteRenderer", kind="Box", size=[2 * HALF_W, 0.08], color=GOLD,
                                       sortingOrder=2)]),
                # Each run starts this label at a tenth of its scale, so its font is ten times
                # the size it shows at. At the line's right end, out of the ball's way up the
                # middle (the checkpoint's label keeps the left end).
                node("Text", [comp("TextMesh", text="BEST", fontSize=3.5, color=GOLD, alignment="Right",
                                   sortingOrder=2)],
                     position=[HALF_W - 0.2, 0.3, 0], scale=[0.1, 0.1, 1]),
                # The celebration shows below the line, where the ball has just come from.
                node("AweSome", [comp("TextMesh", text="AWESOME!", fontSize=0.5, color=GOLD, sortingOrder=2)],
                     position=[0, -0.8, 0]),
                node("NewBest", [comp("TextMesh", text="NEW BEST", fontSize=0.45, color=TEXT, sortingOrder=2)],
                     position=[0, -1.35, 0]),
            ]),
        ]),
        node("Blick", [comp("BlickView")], glints),
        node("StartGame", [comp("Animator", controller="Animation/StartGame"), comp("StartGame")], [
            node("Flash", [comp("SpriteRenderer", kind="Circle", size=[1, 1], color=[1, 1, 1, 0], sortingOrder=3)]),
        ]),
    ])

    controllers_ = node("Controllers", [comp("ApplicationController")], [
        # The ball's and the level-complete screen's reactions come before the
        # save controller's on the bus: the completed level is what they report.
        node("Ball", [comp("BallController")]),
        node("Canvas", [comp("CanvasController")], [
            node("Menu", [comp("MenuController")]),
            node("GameUI", [comp("GameUIController")]),
            node("LevelComplete", [comp("LevelCompleteController")]),
            node("Skip", [comp("SkipController")]),
        ]),
        node("Save", [comp("SaveController")]),
        node("BallDestroy", [comp("BallDestroyController")]),
        node("Camera", [comp("CameraController")]),
        node("Level", [comp("LevelController")]),
        node("Pool", [comp("PoolController")]),
        node("LevelConverter", [comp("LevelConverter", levelModel="App/Models/Level", poolModel="App/Models/Pool",
                                     Level="Level", Pool="App/Views/Pool", showLevel=False)]),
        node("Audio", [comp("AudioController")]),
        node("CheckPoint", [comp("CheckPointController")]),
        node("Blick", [comp("BlickController")]),
    ])

    # Continues the loading scene's look and removes itself when faded out.
    start_cover = node("StartCover", [comp("Canvas", referenceResolution=[REF_W, REF_H], sortingOrder=50),
                                      comp("Animator", controller="Animation/StartCover"), comp("StartDummy")], [
        node("Cover", [stretch(), image([0.086, 0.102, 0.188, 1])], [
            node("Title", [rect((0.5, 0.755), size=(1000, 200)), text("TAP CLIMB", 150)]),
        ]),
    ])

    check_controls()
    app = node("App", [comp("App")], [models, views, controllers_])
    write("Scenes/MainScene.json", {"objects": [
        app,
        node("Level"),
        node("Ads", [comp("AdsPlugin"), comp("AdsDummy", adsDummyImage="App/Views/MainCamera/AdsDummyImage")]),
        node("Analytics", [comp("AnalyticsController", analyticsEvents=["Analytics/Firebase"])], [
            node("Firebase", [comp("FirebaseController")]),
        ]),
        node("EventSystem", [comp("CustomStandaloneInputModule")]),
        start_cover,
    ]})


def main():
    controllers()
    start_cover_controller()
    sprites()
    scene()


if __name__ == "__main__":
    main()
