#!/usr/bin/env python3
"""Writes the authoring scene content/Scenes/Authoring.json that tapclimb-author
runs its commands on, and the five obstacle arrangements under
apps/tools/author/arrangements/ from which the shipped level text
content/Assets/Resources/Levels.txt is captured:

    python3 apps/tools/scenegen/make_authoring.py
    rm -f content/Assets/Resources/Levels.txt
    for n in 1 2 3 4 5; do
      build/apps/tools/author/tapclimb-author --content content \\
          capture $n --from apps/tools/author/arrangements/Level$n.json
    done

An arrangement is a template file whose root children are obstacles made from
the single-obstacle templates "Prefabs/<Kind>" (each tagged with its kind, as
capture needs), placed in the level's 0 to 50 height band; a node may swap the
obstacle's animation controller for one of "Animation/Let/".
"""

import json
import os

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
CONTENT = os.path.join(ROOT, "content")
ARRANGEMENTS = os.path.join(ROOT, "apps", "tools", "author", "arrangements")


def write(path, doc):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")


def let(kind, x, y, angle=0, scale=None, move=None):
    n = {"name": kind, "template": "Prefabs/" + kind, "position": [x, y, 0]}
    if angle:
        n["rotation"] = angle
    if scale:
        n["scale"] = [scale[0], scale[1], 1]
    if move:
        n["components"] = [{"type": "Animator", "controller": "Animation/Let/" + move}]
    return n


# Five short climbs, easy to hard; the ball starts at the origin, so nothing
# below height 5.
LEVELS = [
    [let("Rectangle", -1.6, 6, scale=(1.6, 1)), let("Rectangle", 1.6, 11, scale=(1.6, 1)),
     let("Box", 0, 16), let("Rectangle", -1.2, 21, move="RectangleMove1"),
     let("Star", 1.4, 27), let("Rectangle", 0, 33, scale=(2.0, 1), move="RectangleMove2"),
     let("Heart", -1.5, 39), let("Box", 1.5, 39), let("Triangle", 0, 45)],
    [let("BoxPainted", -1.3, 6), let("BoxPainted", 1.3, 6), let("Rectangle", 0, 12, move="RectangleMove3"),
     let("TrianglePainted", -1.6, 18, angle=15), let("TrianglePainted", 1.6, 18, angle=-15),
     let("CutBox", 0, 24), let("StarOne", -1.8, 30), let("Rectangle", 1.0, 30, move="RectangleMove4"),
     let("PolygonPainted", 0, 37), let("BoxOne", -1.4, 44), let("BoxOne", 1.4, 44)],
    [let("Rectangle", -1.9, 6, scale=(1.3, 1)), let("Rectangle", 1.9, 6, scale=(1.3, 1)),
     let("TwoCutBoxPainted", 0, 12), let("PolygonPaintedFour", -1.5, 18, angle=45),
     let("Rectangle", 1.2, 23, move="RectangleMove5"), let("TrianglePaintedThree", 0, 29),
     let("Box", -1.7, 35, angle=45), let("Box", 1.7, 35, angle=45),
     let("Rectangle", 0, 41, scale=(1.4, 1), move="RectangleMove6"), let("Star", 0, 47)],
    [let("CutBoxPainted", -1.2, 6), let("Rectangle", 1.5, 10, move="RectangleMove7"),
     let("BoxPaintedFour", 0, 16), let("TrianglePaintedFive", -1.6, 22), let("TrianglePaintedFive", 1.6, 22),
     let("Rectangle", 0, 28, scale=(1.8, 1), move="RectangleMove8"), let("PolygonPaintedSix", -1.3, 34),
     let("Heart", 1.5, 34), let("Rectangle", -1.0, 40, move="RectangleMove1"),
     let("Rectangle", 1.0, 44, move="RectangleMove2"), let("StarOne", 0, 48)],
    [let("Rectangle", 0, 6, scale=(2.2, 1), move="RectangleMove3"), let("PolygonPainted", -1.7, 12),
     let("PolygonPainted", 1.7, 12), let("TwoCutBoxPainted", 0, 18, angle=90),
     let("Rectangle", -1.4, 24, move="RectangleMove4"), let("Rectangle", 1.4, 24, move="RectangleMove5"),
     let("TrianglePaintedThree", 0, 30, angle=180), let("BoxPaintedFour", -1.6, 36, angle=30),
     let("Star", 1.6, 36), let("Rectangle", 0, 42, scale=(1.2, 1), move="RectangleMove6"),
     let("Heart", -1.2, 47), let("Heart", 1.2, 47)],
]


def authoring_scene():
    write(os.path.join(CONTENT, "Scenes", "Authoring.json"), {"objects": [
        # Captured obstacles are its direct children; rebuilt ones go under it.
        {"name": "Level"},
        # The level that set-color recolours when the scene itself is used.
        {"name": "LevelRef", "template": "Prefabs/Levels/Level1", "position": [-8, 0, 0]},
        {"name": "Converter", "components": [{
            "type": "LevelConverter",
            "Level": "Level",
            "levelRef": "LevelRef",
            "levelNumber": 1,
            # Used only while the level text file does not exist yet.
            "levelJSON": [],
            "letType": "Rectangle",
            "color": [0.18, 0.77, 0.71, 1],
            "colorLevel": [1.0, 0.42, 0.42, 1],
        }]},
    ]})


def main():
    authoring_scene()
    for i, lets in enumerate(LEVELS, 1):
        for k, n in enumerate(lets):
            n["name"] = "%s%d" % (n["name"], k)
        write(os.path.join(ARRANGEMENTS, "Level%d.json" % i), {"name": "Level%d" % i, "children": lets})


if __name__ == "__main__":
    main()
