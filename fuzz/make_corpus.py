#!/usr/bin/env python3
"""Writes the fuzzers' seed corpora from the game's real content.

fuzz/corpus/<target>/seed-* are generated here (rerun after content changes);
every other file in a corpus folder (hand-written seeds, inputs of fixed
findings) is kept as it is.
"""
import json
import math
import pathlib
import re

ROOT = pathlib.Path(__file__).resolve().parent.parent
CONTENT = ROOT / "content"
CORPUS = ROOT / "fuzz" / "corpus"


def kinds():
    """Obstacle kind names in enumeration order (their numbers in level text)."""
    text = (ROOT / "game" / "enums" / "LetType.h").read_text()
    body = text[text.index("enum class LetType"):text.index("};")]
    return [m.group(1) for m in re.finditer(r"^\s*(\w+) = \d+,", body, re.M)]


def vec(v, default):
    if v is None:
        return default
    if isinstance(v, (int, float)):
        return [v, v, 1]
    v = list(v) + default[len(v):]
    return v[:3]


def level_text(template, kind_numbers):
    """The level text the authoring capture would write for a level template."""
    records = []
    for child in template.get("children", []):
        kind = child.get("template", "").split("/")[-1]
        if kind not in kind_numbers:
            continue
        x, y, z = vec(child.get("position"), [0, 0, 0])
        angle = math.radians(child.get("rotation", 0) if isinstance(child.get("rotation"), (int, float)) else 0)
        sx, sy, sz = vec(child.get("scale"), [1, 1, 1])
        controller = ""
        for comp in child.get("components", []):
            if comp.get("type") == "Animator":
                controller = comp.get("controller", "").split("/")[-1]
        records.append({
            "type": kind_numbers[kind],
            "pos": {"x": x, "y": y, "z": z},
            "rot": {"x": 0, "y": 0, "z": round(math.sin(angle / 2), 6), "w": round(math.cos(angle / 2), 6)},
            "scale": {"x": sx, "y": sy, "z": sz},
            "animatorController": controller,
            "color": {"r": 1, "g": 1, "b": 1, "a": 1},
            "index": 0,
            "levelNum": 0,
        })
    records.sort(key=lambda r: r["pos"]["y"])
    return json.dumps({"letDataList": records}, separators=(",", ":"))


def write(target, name, text):
    folder = CORPUS / target
    folder.mkdir(parents=True, exist_ok=True)
    if isinstance(text, bytes):
        (folder / ("seed-" + name)).write_bytes(text)
    else:
        (folder / ("seed-" + name)).write_text(text)


def repeated(piece, count):
    """The fuzz targets' short form of a file of `piece` repeated `count` times
    (see Expand in fuzz/FuzzSupport.h)."""
    return b"\xff" + count.to_bytes(4, "little") + piece


def template_tree(level):
    """A level template as T0 of the templatetree target, with its first few
    obstacle kinds as T1, T2, ... of the same input (the rest stay real)."""
    kinds = []
    for child in level.get("children", []):
        t = child.get("template", "")
        if t.startswith("Prefabs/") and t not in kinds and len(kinds) < 3:
            kinds.append(t)
    docs = [json.loads(json.dumps(level))]
    for child in docs[0].get("children", []):
        if child.get("template") in kinds:
            child["template"] = "Prefabs/Fuzz/T%d" % (kinds.index(child["template"]) + 1)
    for t in kinds:
        docs.append(json.loads((CONTENT / (t + ".json")).read_text()))
    return "\n---\n".join(json.dumps(d, indent=1) for d in docs)


def dictionary_entry(token):
    escaped = "".join(c if 32 <= ord(c) < 127 and c not in '"\\' else "\\x%02x" % ord(c) for c in token)
    return '"' + escaped + '"'


def write_dictionaries():
    """libFuzzer dictionaries: the JSON keys and names of the content for the JSON
    readers, the event words for input scripts."""
    tokens = {"{", "}", "[", "]", ":", ",", "true", "false", "null", "1e39", "-0", "18446744073709551615",
              "1000000000", "1000000001", "2147483647", "\n---\n"}
    tokens |= {'"Prefabs/Fuzz/T%d"' % i for i in range(6)}

    def walk(node):
        if isinstance(node, dict):
            for k, v in node.items():
                tokens.add('"%s":' % k)
                walk(v)
        elif isinstance(node, list):
            for v in node:
                walk(v)
        elif isinstance(node, str) and len(node) < 40:
            tokens.add('"%s"' % node)

    for f in CONTENT.glob("**/*.json"):
        walk(json.loads(f.read_text()))
    for k in ("letDataList", "type", "pos", "rot", "scale", "animatorController", "color", "index",
              "levelNum", "level", "bestScore", "Save", "Save.corrupt", "x", "y", "z", "w", "r", "g", "b", "a"):
        tokens.add('"%s":' % k)
    folder = ROOT / "fuzz" / "dict"
    folder.mkdir(exist_ok=True)
    (folder / "json.dict").write_text("".join(dictionary_entry(t) + "\n" for t in sorted(tokens)))
    words = ["tap-left", "tap-right", "press", "click", "key", "Left", "Right", "Escape", "#", "\n", " "]
    (folder / "inputscript.dict").write_text("".join(dictionary_entry(w) + "\n" for w in words))


def main():
    write_dictionaries()
    for folder in CORPUS.glob("*"):
        for old in folder.glob("seed-*"):
            old.unlink()

    for f in sorted(CONTENT.glob("Scenes/*.json")) + sorted(CONTENT.glob("Prefabs/**/*.json")):
        write("scene", "-".join(f.relative_to(CONTENT).parts), f.read_text())
    for f in sorted(CONTENT.glob("Prefabs/Levels/*.json"))[:6]:
        write("templatetree", f.stem + ".txt", template_tree(json.loads(f.read_text())))
    # Past the 16 MB limit of a template, in a few bytes.
    write("templatetree", "oversized.bin", repeated(b'{"name": "Padded"}     ', 800000))

    numbers = {name: i for i, name in enumerate(kinds())}
    for f in sorted(CONTENT.glob("Prefabs/Levels/*.json")):
        write("leveltext", f.stem + ".txt", level_text(json.loads(f.read_text()), numbers))

    records = [(1, 0), (2, 0), (7, 42), (21, 345), (1000000000, 1000000000), (2147483647, 2147483647)]
    for level, best in records:
        for target in ("saverecord", "saveplay"):
            write(target, f"level{level}-best{best}",
                  json.dumps({"level": level, "bestScore": best}, separators=(",", ":")))

    for level, best in records[:3]:
        save = json.dumps({"level": level, "bestScore": best}, separators=(",", ":"))
        write("prefs", f"level{level}.json", json.dumps({"Save": save}) + "\n")
    write("prefs", "corrupt-kept.json",
          json.dumps({"Save": '{"level":1,"bestScore":0}', "Save.corrupt": "{\"level\":0"}) + "\n")
    # A realistic long file: a record and a few hundred other entries.
    many = {"Save": '{"level":12,"bestScore":345}'}
    many.update({"setting%03d" % i: "value %d" % i for i in range(150)})
    write("prefs", "many-entries.json", json.dumps(many) + "\n")
    # Past the 1 MB limit, in a few bytes: brackets, and a valid file's entry repeated.
    write("prefs", "oversized-brackets.bin", repeated(b"[", 1100000))
    write("prefs", "oversized-object.bin", repeated(b'{"Save":"{}"}', 90000))

    for f in sorted((ROOT / "tests" / "replays").glob("**/*.input")):
        write("inputscript", f.name, f.read_text())


if __name__ == "__main__":
    main()
