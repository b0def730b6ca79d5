"""What every scene generator writes with: scene-file nodes and components,
animator clips, states and tracks, and JSON files written the way the content keeps them (indent 1, newline)."""

import json
import os


def write_json(root, rel, doc):
    path = os.path.join(root, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")


def node(name, components=None, children=None, **extra):
    n = {"name": name}
    n.update(extra)
    if components:
        n["components"] = components
    if children:
        n["children"] = children
    return n


def comp(type_, **fields):
    c = {"type": type_}
    c.update(fields)
    return c


def clip(length, loop=False, tracks=None, events=None):
    c = {"length": length, "loop": loop}
    if tracks:
        c["tracks"] = tracks
    if events:
        c["events"] = events
    return c


def state(name, c, transitions=None):
    s = {"name": name, "clip": c}
    if transitions:
        s["transitions"] = transitions
    return s


def track(path, prop, keys):
    return {"path": path, "property": prop, "keys": keys}
