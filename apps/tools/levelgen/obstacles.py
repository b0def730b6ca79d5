"""The obstacle kinds: their parts (shape, colour, collider, outline), the
single-obstacle template documents and the obstacle animation controllers.

Every length is in world units. A part's outline (in the part's own
coordinates) is what the climb check collides with; the collider written into
the template is built from the same numbers, so the two cannot drift apart.
"""

import math

# Bright, flat colours that read well on the dark background.
CORAL = "#FF6B6B"
AMBER = "#FFC145"
TEAL = "#2EC4B6"
VIOLET = "#8E7DFF"
SKY = "#4CC9F0"
PINK = "#FF70A6"
ORANGE = "#FF9F43"
LIME = "#9BE564"

SORTING_ORDER = 10

KINDS = [
    "Rectangle", "TwoCutBoxPainted", "CutBoxPainted", "TrianglePainted",
    "TrianglePaintedThree", "TrianglePaintedFive", "BoxPainted", "BoxPaintedFour",
    "PolygonPainted", "PolygonPaintedFour", "PolygonPaintedSix", "Box", "BoxOne",
    "CutBox", "Heart", "Star", "Triangle", "StarOne", "BoxOneMovement",
    "PolygonPaintedMovement", "BoxPaintedMovement",
]

MOVING_KINDS = {"BoxOneMovement", "PolygonPaintedMovement", "BoxPaintedMovement"}


def r4(v):
    """Rounds for the JSON text (keeps files short and diffs stable)."""
    out = round(float(v), 4)
    return 0.0 if out == 0 else out


class Part:
    """One coloured piece of an obstacle: a direct child with a sprite renderer
    and a collider."""

    def __init__(self, name, shape, color, outline=None, circle=None, collider=None,
                 pos=(0.0, 0.0), rot=0.0, order=SORTING_ORDER):
        self.name = name
        self.shape = shape  # SpriteRenderer shape fields
        self.color = color
        self.outline = outline  # polygon in part coordinates, or None for a circle
        self.circle = circle  # radius
        self.collider = collider  # component dict without isTrigger
        self.pos = pos
        self.rot = rot
        self.order = order

    def node(self, trigger=False, color=None):
        sr = {"type": "SpriteRenderer"}
        sr.update(self.shape)
        sr["color"] = color or self.color
        sr["sortingOrder"] = self.order
        comps = [sr]
        col = dict(self.collider)
        if trigger:
            col["isTrigger"] = True
        comps.append(col)
        n = {"name": self.name}
        if self.pos != (0.0, 0.0):
            n["position"] = [r4(self.pos[0]), r4(self.pos[1]), 0]
        if self.rot:
            n["rotation"] = r4(self.rot)
        n["components"] = comps
        return n


# --- shape helpers -----------------------------------------------------------

def _pts(points):
    return [[r4(x), r4(y)] for x, y in points]


def box_part(name, w, h, color, pos=(0.0, 0.0), rot=0.0, corner=0.0, order=SORTING_ORDER):
    shape = {"kind": "RoundedBox" if corner > 0 else "Box", "size": [r4(w), r4(h)]}
    if corner > 0:
        shape["cornerRadius"] = corner
    outline = [(-w / 2, -h / 2), (w / 2, -h / 2), (w / 2, h / 2), (-w / 2, h / 2)]
    return Part(name, shape, color, outline=outline,
                collider={"type": "BoxCollider2D", "size": [r4(w), r4(h)]},
                pos=pos, rot=rot, order=order)


def triangle_part(name, w, h, color, pos=(0.0, 0.0), rot=0.0):
    outline = [(-w / 2, -h / 2), (w / 2, -h / 2), (0.0, h / 2)]
    return Part(name, {"kind": "Triangle", "size": [r4(w), r4(h)]}, color, outline=outline,
                collider={"type": "PolygonCollider2D", "points": _pts(outline)},
                pos=pos, rot=rot)


def polygon_part(name, points, color, order=SORTING_ORDER):
    """Any simple outline given in obstacle coordinates; the part sits at the
    centre of its bounding box."""
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    cx, cy = (min(xs) + max(xs)) / 2, (min(ys) + max(ys)) / 2
    w, h = max(xs) - min(xs), max(ys) - min(ys)
    local = [(x - cx, y - cy) for x, y in points]
    shape = {"kind": "Polygon", "size": [r4(w), r4(h)],
             "vertices": _pts([(x / w, y / h) for x, y in local])}
    return Part(name, shape, color, outline=local,
                collider={"type": "PolygonCollider2D", "points": _pts(local)},
                pos=(cx, cy), order=order)


def ring(n, r, start_deg=90.0):
    return [(r * math.cos(math.radians(start_deg + 360.0 * i / n)),
             r * math.sin(math.radians(start_deg + 360.0 * i / n))) for i in range(n)]


def ngon_part(name, sides, r, color, order=SORTING_ORDER):
    outline = ring(sides, r)
    return Part(name, {"kind": "RegularPolygon", "size": [r4(2 * r), r4(2 * r)], "sides": sides},
                color, outline=outline,
                collider={"type": "PolygonCollider2D", "points": _pts(outline)}, order=order)


def star_outline(points, inner, w, h):
    out = []
    for i in range(points * 2):
        a = math.pi / 2 + math.pi * i / points
        r = 1.0 if i % 2 == 0 else inner
        out.append((w / 2 * r * math.cos(a), h / 2 * r * math.sin(a)))
    return out


def star_part(name, points, inner, size, color):
    outline = star_outline(points, inner, size, size)
    shape = {"kind": "Star", "size": [r4(size), r4(size)], "points": points, "innerRatio": inner}
    return Part(name, shape, color, outline=outline,
                collider={"type": "PolygonCollider2D", "points": _pts(outline)})


def heart_outline(w, h, segments):
    """The drawn heart curve, scaled to fill (w, h) exactly."""
    raw = []
    for i in range(segments):
        t = 2 * math.pi * i / segments
        s = math.sin(t)
        raw.append((16 * s * s * s,
                    13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t)))
    ys = [p[1] for p in raw]
    mid = (min(ys) + max(ys)) / 2
    sy = h / (max(ys) - min(ys))
    sx = w / 2 / 16
    return [(x * sx, (y - mid) * sy) for x, y in raw]


def heart_part(name, w, h, color):
    outline = heart_outline(w, h, 24)
    return Part(name, {"kind": "Heart", "size": [r4(w), r4(h)]}, color, outline=outline,
                collider={"type": "PolygonCollider2D", "points": _pts(outline)})


def clip(poly, nx, ny, c):
    """Keeps the part of a convex polygon where nx*x + ny*y <= c."""
    out = []
    for i in range(len(poly)):
        p, q = poly[i], poly[(i + 1) % len(poly)]
        dp = nx * p[0] + ny * p[1] - c
        dq = nx * q[0] + ny * q[1] - c
        if dp <= 0:
            out.append(p)
        if (dp < 0) != (dq < 0) and dp != dq:
            t = dp / (dp - dq)
            out.append((p[0] + t * (q[0] - p[0]), p[1] + t * (q[1] - p[1])))
    # Drop points that coincide after clipping exactly through a corner.
    clean = []
    for p in out:
        if not clean or abs(p[0] - clean[-1][0]) > 1e-6 or abs(p[1] - clean[-1][1]) > 1e-6:
            clean.append(p)
    if len(clean) > 1 and abs(clean[0][0] - clean[-1][0]) < 1e-6 and abs(clean[0][1] - clean[-1][1]) < 1e-6:
        clean.pop()
    return clean


def square(a):
    return [(-a, -a), (a, -a), (a, a), (-a, a)]


def diagonal_pieces(side, cuts, gap, flip=False):
    """A square cut along lines y - x = c (or y + x = c when flipped) for each c
    in cuts, each cut leaving a gap of the given width."""
    s = math.sqrt(2.0)
    sign = -1.0 if flip else 1.0
    # Along the normal (-1, sign)/sqrt(2) the cut lines sit at c/sqrt(2).
    bounds = [-10.0] + [c / s for c in cuts] + [10.0]
    pieces = []
    for lo, hi in zip(bounds, bounds[1:]):
        poly = square(side / 2)
        # n.p <= hi - gap/2 and -n.p <= -(lo + gap/2), n = (-1, sign)/sqrt(2)
        top = hi - (gap / 2 if hi < 10 else 0)
        bot = lo + (gap / 2 if lo > -10 else 0)
        poly = clip(poly, -1 / s, sign / s, top)
        poly = clip(poly, 1 / s, -sign / s, -bot)
        pieces.append(poly)
    return pieces


def wedge(r, a0, a1, corners):
    """A slice of a regular polygon from angle a0 to a1 (degrees); corners lists
    the polygon vertex angles strictly inside the slice."""
    pts = [(0.0, 0.0)]
    for a in [a0] + corners + [a1]:
        pts.append((r * math.cos(math.radians(a)), r * math.sin(math.radians(a))))
    return pts


# --- the kinds ---------------------------------------------------------------

def _box_painted(top, bottom):
    return [box_part("Top", 1.1, 0.55, top, pos=(0.0, 0.275)),
            box_part("Bottom", 1.1, 0.55, bottom, pos=(0.0, -0.275))]


def _polygon_painted(outer, inner):
    return [ngon_part("Outer", 6, 0.65, outer), ngon_part("Inner", 6, 0.32, inner, order=11)]


def _box_one(color):
    return [box_part("Body", 0.75, 0.75, color, rot=45.0, corner=0.12)]


def _octagon_quarters(r, colors):
    # Octagon vertices at 22.5 + 45k: edges cross the axes at r*cos(22.5).
    m = r * math.cos(math.radians(22.5))
    out = []
    for q, color in enumerate(colors):
        pts = [(0.0, 0.0)]
        a0 = 90.0 * q
        for a in (a0, a0 + 22.5, a0 + 67.5, a0 + 90.0):
            rad = m if a % 90 == 0 else r
            pts.append((rad * math.cos(math.radians(a)), rad * math.sin(math.radians(a))))
        out.append(polygon_part("Quarter%d" % (q + 1), pts, color))
    return out


def _hexagon_slices(r, colors):
    out = []
    for k, color in enumerate(colors):
        a0 = 90.0 + 60.0 * k
        pts = [(0.0, 0.0)] + [(r * math.cos(math.radians(a)), r * math.sin(math.radians(a)))
                              for a in (a0, a0 + 60.0)]
        out.append(polygon_part("Slice%d" % (k + 1), pts, color))
    return out


def parts_of(kind):
    if kind == "Rectangle":
        return [box_part("Bar", 2.0, 0.32, CORAL, corner=0.25)]
    if kind == "Box":
        return [box_part("Body", 1.0, 1.0, TEAL, corner=0.12)]
    if kind == "BoxOne":
        return _box_one(AMBER)
    if kind == "CutBox":
        lo, hi = diagonal_pieces(1.2, [0.0], 0.14)
        return [polygon_part("Lower", lo, VIOLET), polygon_part("Upper", hi, VIOLET)]
    if kind == "CutBoxPainted":
        lo, hi = diagonal_pieces(1.2, [0.0], 0.14, flip=True)
        return [polygon_part("Lower", lo, SKY), polygon_part("Upper", hi, PINK)]
    if kind == "TwoCutBoxPainted":
        a, b, c = diagonal_pieces(1.4, [-0.5, 0.5], 0.12)
        return [polygon_part("Lower", a, CORAL), polygon_part("Middle", b, AMBER),
                polygon_part("Upper", c, TEAL)]
    if kind == "BoxPainted":
        return _box_painted(AMBER, TEAL)
    if kind == "BoxPaintedFour":
        cols = [CORAL, AMBER, TEAL, VIOLET]
        cells = [(-0.3, 0.3), (0.3, 0.3), (-0.3, -0.3), (0.3, -0.3)]
        return [box_part("Cell%d" % (i + 1), 0.6, 0.6, c, pos=p)
                for i, (c, p) in enumerate(zip(cols, cells))]
    if kind == "Triangle":
        return [triangle_part("Body", 1.1, 0.95, SKY)]
    if kind == "TrianglePainted":
        h = 1.05
        return [polygon_part("Left", [(-0.6, -h / 2), (0.0, -h / 2), (0.0, h / 2)], PINK),
                polygon_part("Right", [(0.0, -h / 2), (0.6, -h / 2), (0.0, h / 2)], VIOLET)]
    if kind == "TrianglePaintedThree":
        cols = [CORAL, AMBER, TEAL]
        return [triangle_part("Spike%d" % (i + 1), 0.6, 0.7, c, pos=(-0.6 + 0.6 * i, 0.0))
                for i, c in enumerate(cols)]
    if kind == "TrianglePaintedFive":
        cols = [SKY, PINK, AMBER, TEAL, VIOLET]
        return [triangle_part("Spike%d" % (i + 1), 0.5, 0.6, c, pos=(-1.0 + 0.5 * i, 0.0))
                for i, c in enumerate(cols)]
    if kind == "PolygonPainted":
        return _polygon_painted(VIOLET, SKY)
    if kind == "PolygonPaintedFour":
        return _octagon_quarters(0.75, [CORAL, AMBER, TEAL, SKY])
    if kind == "PolygonPaintedSix":
        return _hexagon_slices(0.85, [PINK, AMBER, SKY, PINK, AMBER, SKY])
    if kind == "Heart":
        return [heart_part("Body", 1.0, 0.9, PINK)]
    if kind == "Star":
        return [star_part("Body", 5, 0.45, 1.2, AMBER)]
    if kind == "StarOne":
        return [star_part("Body", 4, 0.4, 1.0, LIME)]
    if kind == "BoxOneMovement":
        return _box_one(ORANGE)
    if kind == "PolygonPaintedMovement":
        return _polygon_painted(PINK, AMBER)
    if kind == "BoxPaintedMovement":
        return _box_painted(CORAL, VIOLET)
    raise ValueError("unknown obstacle kind " + kind)


# Launch data of a moving obstacle's template: thrown up and to the right.
DEFAULT_MOVEMENT = {"force": [1, 1], "pos": [0, 0], "power": 250, "grafity": 0.3, "torque": 3}


def template_node(kind):
    """The single-obstacle template "Prefabs/<kind>"."""
    moving = kind in MOVING_KINDS
    comps = []
    if moving:
        # Weightless until launched: the launch sets the gravity scale.
        comps.append({"type": "RigidBody2D", "bodyType": "Dynamic", "mass": 1,
                      "gravityScale": 0})
    comps.append({"type": "Animator", "controller": "Animation/Let/LetEmpty"})
    if moving:
        comps.append({"type": "Movement", "dataMovement": dict(DEFAULT_MOVEMENT)})
    # Moving obstacles are triggers: they fly through walls and other obstacles
    # and still end the ball's run on contact.
    children = [p.node(trigger=moving) for p in parts_of(kind)]
    return {"name": kind, "tag": kind, "components": comps, "children": children}


# --- animation controllers ---------------------------------------------------

def _sine_keys(period, fn, samples=24):
    return [[r4(period * i / samples)] + [r4(v) for v in fn(2 * math.pi * i / samples)]
            for i in range(samples + 1)]


def _state(name, length, tracks):
    return {"defaultState": name,
            "states": [{"name": name, "clip": {"length": length, "loop": True, "tracks": tracks}}]}


def _slide(name, amp, period):
    return _state(name, period, [{"path": "Bar", "property": "position",
                                  "keys": _sine_keys(period, lambda a: (amp * math.sin(a), 0, 0))}])


def _spin(name, period, degrees):
    return _state(name, period, [{"path": "", "property": "rotation",
                                  "keys": [[0, 0], [period, degrees]]}])


def controllers():
    """Resource name -> controller document. RectangleMove1, 2, 5, 6 and 8 move
    the "Bar" of a Rectangle; 3, 4 and 7 turn the whole obstacle, so they suit
    every kind (and replace its authored rotation)."""
    out = {"LetEmpty": {"defaultState": "Idle",
                        "states": [{"name": "Idle", "clip": {"length": 1, "loop": True}}]}}
    out["RectangleMove1"] = _slide("RectangleMove1", 0.7, 2.4)
    out["RectangleMove2"] = _slide("RectangleMove2", 1.4, 3.6)
    out["RectangleMove3"] = _spin("RectangleMove3", 6.0, 360)
    out["RectangleMove4"] = _spin("RectangleMove4", 3.0, -360)
    out["RectangleMove5"] = _state("RectangleMove5", 2.0, [
        {"path": "Bar", "property": "position",
         "keys": _sine_keys(2.0, lambda a: (0, 0.6 * math.sin(a), 0))}])
    out["RectangleMove6"] = _state("RectangleMove6", 4.0, [
        {"path": "Bar", "property": "position",
         "keys": _sine_keys(4.0, lambda a: (1.0 * math.sin(a), 0.45 * math.sin(2 * a), 0), 32)}])
    out["RectangleMove7"] = _state("RectangleMove7", 2.6, [
        {"path": "", "property": "rotation",
         "keys": _sine_keys(2.6, lambda a: (40 * math.sin(a),))}])
    out["RectangleMove8"] = _state("RectangleMove8", 4.8, [
        {"path": "Bar", "property": "position",
         "keys": _sine_keys(4.8, lambda a: (0.9 * math.sin(a), 0, 0))},
        {"path": "Bar", "property": "rotation", "keys": [[0, 0], [2.4, 360], [4.8, 720]]}])
    return out


ROOT_TURNING = {"RectangleMove3", "RectangleMove4", "RectangleMove7"}
