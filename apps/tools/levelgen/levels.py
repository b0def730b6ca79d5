"""The twenty level designs. Each level is a list of obstacles (Ob) placed in
level coordinates: x across the play field (-2.8125..2.8125), y up from 0 to
50. Heights are never whole numbers: the streamer nudges an obstacle that sits
exactly on the best-score line, which would break a hand-made gap.
"""

import math

from obstacles import MOVING_KINDS
from geometry import Xf

HALF_WIDTH = 2.8125  # the streamer puts side spikes at +-this
WALL_REACH = 3.2  # bars that hug a wall run on under it


class Ob:
    def __init__(self, kind, x, y, rot=0.0, scale=1.0, anim=None, spike=False, move=None):
        self.kind = kind
        self.pos = (float(x), float(y))
        self.rot = float(rot)
        self.scale = (float(scale), float(scale)) if not isinstance(scale, tuple) else scale
        self.anim = anim  # None: LetEmpty
        self.spike = spike
        self.move = move  # dataMovement for the *Movement kinds
        if (kind in MOVING_KINDS) != (move is not None):
            raise ValueError("%s at %s: moving kinds, and only they, need launch data" % (kind, self.pos))

    def animated(self):
        return self.anim is not None

    def controller(self):
        return self.anim or "LetEmpty"

    def play_root(self):
        """The root transform once the streamer has placed it."""
        if self.spike:
            side = 1.0 if self.pos[0] > 0 else -1.0
            return Xf((side * HALF_WIDTH, self.pos[1]), self.rot + (180.0 if side > 0 else 0.0),
                      self.scale)
        return Xf(self.pos, self.rot, self.scale)


# --- building blocks ---------------------------------------------------------

def k(kind, x, y, rot=0.0, scale=1.0, anim=None):
    return Ob(kind, x, y, rot, scale, anim)


def bar(x, y, length, rot=0.0, anim=None):
    """A Rectangle stretched to length (its bar is 2 units long). A bar that
    turns inside the obstacle is scaled evenly, or it would shear."""
    sx = length / 2.0
    return Ob("Rectangle", x, y, rot, (sx, sx if anim == "RectangleMove8" else 1.0), anim)


def span(y, x0, x1, rot=0.0):
    return bar((x0 + x1) / 2, y, x1 - x0, rot)


def gap(y, gx, gw):
    """A row of two bars from the walls leaving a gap of width gw centred at gx."""
    out = []
    if gx - gw / 2 > -WALL_REACH + 0.4:
        out.append(span(y, -WALL_REACH, gx - gw / 2))
    if gx + gw / 2 < WALL_REACH - 0.4:
        out.append(span(y, gx + gw / 2, WALL_REACH))
    return out


def door(y, side, reach, length, anim):
    """A bar from one wall to x = reach, and a sliding bar (centred on the
    free side) whose motion opens and closes the way on both of its ends."""
    if side < 0:
        fixed = span(y, -WALL_REACH, reach)
        centre = (reach + HALF_WIDTH) / 2
    else:
        fixed = span(y, reach, WALL_REACH)
        centre = (reach - HALF_WIDTH) / 2
    return [fixed, bar(centre, y, length, anim=anim)]


def spike(kind, side, y, scale=1.0, anim=None):
    """An obstacle that hugs a screen edge, pointing into the field. Authored at
    the edge; the streamer turns the right one round."""
    return Ob(kind, side * HALF_WIDTH, y, -90.0, scale, anim, spike=True)


def mover(kind, side, y, vx, vy, grafity=0.3, torque=3, scale=1.0):
    """Thrown in from beyond the left (side -1) or right (side 1) edge: up and
    across at (vx, vy) units per second, then falling."""
    x = side * 3.6
    power = int(round(math.hypot(vx, vy) / 0.02))  # one physics step on one kilogram
    move = {"force": [round(-side * vx, 3), round(vy, 3)], "pos": [x, y], "power": power,
            "grafity": grafity, "torque": int(torque)}
    return Ob(kind, x, y, 0.0, scale, None, move=move)


def stack(y0, dy, rows):
    """Places rows of obstacles upwards from y0, dy apart. A row is a function
    of its height, or (extra, function) to leave extra room below it. Heights
    that come out whole are lifted a little."""
    out = []
    y = y0
    for i, row in enumerate(rows):
        extra, fn = row if isinstance(row, tuple) else (0.0, row)
        if i:
            y += dy + extra
        h = round(y, 3)
        if abs(h - round(h)) < 0.05:
            h += 0.15
        out += fn(h)
    return out


# --- the levels --------------------------------------------------------------

def level1():
    # Wide gaps between static bars and boxes.
    return (gap(7.5, 0.0, 2.6)
            + [k("Box", -1.3, 13.5), k("Box", 1.3, 13.5)]
            + [span(19.5, -WALL_REACH, 0.3)]
            + [span(25.5, -0.3, WALL_REACH)]
            + [bar(0.0, 31.5, 2.2)]
            + gap(37.5, 0.6, 2.4)
            + [k("Box", -1.5, 43.5, scale=0.9), k("Box", 1.5, 43.5, scale=0.9)])


def level2():
    return (gap(7.5, -0.8, 2.2)
            + [k("Triangle", 0.9, 12.5, scale=1.2), k("BoxOne", -1.7, 12.5)]
            + gap(17.5, 1.0, 2.0)
            + [k("Box", -0.3, 22.5), k("BoxOne", 1.9, 23.5)]
            + [bar(-1.5, 28.5, 2.6, rot=-10)]
            + [bar(1.5, 33.5, 2.6, rot=10)]
            + [k("Triangle", -1.3, 38.5), k("Triangle", 1.3, 38.5)]
            + gap(44.5, -0.5, 2.0))


def level3():
    return (gap(7.5, 0.9, 2.0)
            + [k("Heart", -1.2, 12.5, scale=1.2), k("Star", 1.4, 13.5)]
            + gap(18.5, -1.0, 1.9)
            + [k("CutBox", -1.4, 23.5), k("CutBox", 1.4, 23.5)]
            + [bar(0.0, 28.5, 2.0)]
            + [k("Star", -2.0, 33.5), k("Star", 2.0, 33.5)]
            + gap(38.5, 0.0, 1.8)
            + [k("Heart", -1.0, 43.5), k("Heart", 1.3, 44.5)])


def level4():
    # First spinner, side spike and thrown box.
    return stack(6.5, 4.6, [
        lambda y: gap(y, -0.9, 1.8),
        lambda y: [bar(0.0, y, 2.6, anim="RectangleMove3")],
        lambda y: [spike("TrianglePaintedThree", -1, y, 2.0), k("Box", 1.0, y, scale=1.2)],
        lambda y: gap(y, 0.9, 1.7),
        lambda y: [mover("BoxOneMovement", -1, y, 3.5, 3.0), k("Triangle", 1.7, y + 1.2)],
        lambda y: [k("Triangle", -1.3, y), k("Star", 1.3, y)],
        lambda y: gap(y, -0.6, 1.7),
        lambda y: [k("Heart", -1.6, y, scale=1.2), k("BoxOne", 0.6, y, scale=1.2, anim="RectangleMove3")],
        lambda y: gap(y, 0.5, 1.7),
        lambda y: [spike("Triangle", 1, y, 1.6)],
    ])


def level5():
    # A sliding door and painted parts.
    return stack(6.5, 4.4, [
        lambda y: gap(y, 0.0, 1.7),
        lambda y: [k("TrianglePainted", -1.4, y, scale=1.1), k("BoxPainted", 1.3, y, scale=1.1)],
        lambda y: door(y, -1, -0.9, 2.0, "RectangleMove1"),
        lambda y: [spike("Triangle", 1, y, 1.6), k("Heart", -0.8, y, scale=1.2)],
        lambda y: [bar(0.0, y, 2.8, anim="RectangleMove3")],
        lambda y: [mover("BoxOneMovement", 1, y, 3.8, 2.8), k("BoxPainted", -1.7, y)],
        lambda y: gap(y, 1.0, 1.6),
        lambda y: [k("BoxPainted", -1.0, y, scale=1.1), k("TrianglePainted", 1.5, y + 0.8)],
        lambda y: gap(y, -0.9, 1.6),
        lambda y: [k("BoxOne", 0.8, y, scale=1.2), spike("TrianglePaintedThree", -1, y, 2.0)],
    ])


def level6():
    # Bobbing and swinging bars, a thrown hexagon.
    return stack(6.4, 4.3, [
        lambda y: gap(y, -1.0, 1.6),
        lambda y: [k("CutBoxPainted", -2.0, y, scale=1.1), k("PolygonPainted", 0.3, y, scale=1.2)],
        lambda y: [bar(-1.2, y, 2.4, anim="RectangleMove5"), k("Box", 1.8, y, scale=0.8)],
        lambda y: [spike("TrianglePaintedThree", 1, y, 2.0), k("Box", -1.0, y, scale=1.1)],
        lambda y: [bar(0.0, y, 2.8, anim="RectangleMove7")],
        lambda y: [mover("PolygonPaintedMovement", -1, y, 3.6, 3.2, torque=2)],
        lambda y: gap(y, 0.8, 1.55),
        lambda y: [k("CutBoxPainted", -1.3, y, scale=1.1), k("PolygonPainted", 1.35, y, scale=1.1)],
        lambda y: door(y, 1, 0.9, 2.0, "RectangleMove1"),
        lambda y: gap(y, -0.6, 1.55),
    ])


def level7():
    # Pinwheels, saw strips on both walls, sparkles.
    return stack(6.5, 4.1, [
        lambda y: gap(y, 0.8, 1.55),
        lambda y: [k("PolygonPaintedSix", -1.1, y, scale=1.1, anim="RectangleMove4"),
                   k("StarOne", 1.6, y, scale=1.1)],
        lambda y: [spike("TrianglePaintedFive", -1, y, 1.4), spike("TrianglePaintedFive", 1, y, 1.4),
                   bar(0.0, y, 1.8)],
        lambda y: gap(y, -1.0, 1.5),
        lambda y: [bar(0.5, y, 2.6, anim="RectangleMove4")],
        lambda y: [mover("BoxOneMovement", 1, y, 3.5, 3.4), k("StarOne", -1.7, y, scale=1.1)],
        lambda y: gap(y, 0.6, 1.5),
        lambda y: [k("Star", -1.3, y, scale=1.2, anim="RectangleMove3"), k("Heart", 1.3, y, scale=1.2)],
        lambda y: [spike("TrianglePaintedThree", -1, y, 2.0),
                   k("PolygonPaintedSix", 1.3, y, anim="RectangleMove4")],
        lambda y: gap(y, -0.5, 1.5),
    ])


def level8():
    # The wide slide and four-part boxes.
    return stack(6.3, 4.0, [
        lambda y: gap(y, -0.6, 1.5),
        lambda y: [k("BoxPaintedFour", -1.5, y, scale=1.1), k("TwoCutBoxPainted", 1.2, y, scale=1.1)],
        lambda y: [bar(0.0, y, 2.6, anim="RectangleMove2")],
        lambda y: [spike("Star", 1, y, 1.6, anim="RectangleMove3"), k("Box", -1.2, y, scale=1.1)],
        lambda y: gap(y, 1.1, 1.45),
        lambda y: [mover("BoxPaintedMovement", -1, y, 3.4, 3.3), k("TwoCutBoxPainted", 1.7, y)],
        lambda y: [k("BoxPaintedFour", -0.2, y, scale=1.2, anim="RectangleMove3")],
        lambda y: gap(y, -1.1, 1.45),
        lambda y: door(y, 1, 0.5, 1.8, "RectangleMove1"),
        lambda y: [k("BoxPainted", -1.2, y), k("Triangle", 1.2, y)],
        lambda y: gap(y, 0.3, 1.45),
    ])


def level9():
    # Figure-eight and rocking octagons.
    return stack(6.4, 3.9, [
        lambda y: gap(y, 1.0, 1.45),
        lambda y: [bar(0.0, y, 1.8, anim="RectangleMove6")],
        lambda y: [k("PolygonPaintedFour", -1.3, y, scale=1.2, anim="RectangleMove7"),
                   k("Heart", 1.4, y, scale=1.2)],
        lambda y: [spike("TrianglePaintedThree", -1, y, 2.0),
                   spike("TrianglePaintedThree", 1, y + 1.6, 2.0)],
        lambda y: gap(y, -0.8, 1.4),
        lambda y: [mover("PolygonPaintedMovement", 1, y, 3.6, 3.0, torque=-2)],
        lambda y: [bar(-0.3, y, 2.6, anim="RectangleMove3"), k("StarOne", 2.2, y, scale=0.9)],
        lambda y: gap(y, 0.5, 1.4),
        lambda y: [k("PolygonPaintedFour", 1.3, y), k("CutBox", -1.3, y)],
        lambda y: door(y, -1, -0.5, 1.9, "RectangleMove1"),
        lambda y: gap(y, -0.3, 1.4),
    ])


def level10():
    # The tumbling bar.
    return stack(6.2, 3.8, [
        lambda y: gap(y, -0.8, 1.4),
        lambda y: [bar(0.3, y, 1.6, anim="RectangleMove8")],
        lambda y: [k("TrianglePainted", -1.2, y, scale=1.1), k("PolygonPainted", 1.4, y, scale=1.1)],
        lambda y: [spike("TrianglePaintedFive", -1, y, 1.4),
                   spike("Star", 1, y + 1.2, 1.6, anim="RectangleMove3")],
        lambda y: gap(y, 1.0, 1.4),
        lambda y: [mover("BoxOneMovement", -1, y, 3.8, 3.0), k("BoxOne", 1.6, y, scale=1.1)],
        lambda y: [bar(0.0, y, 2.4, anim="RectangleMove4")],
        lambda y: gap(y, -1.2, 1.35),
        lambda y: [k("BoxPaintedFour", 0.3, y, anim="RectangleMove3")],
        lambda y: [k("PolygonPaintedSix", -1.4, y, anim="RectangleMove4"), k("Heart", 1.5, y, scale=1.1)],
        lambda y: gap(y, 0.6, 1.35),
    ])


def walls(kind, y, scale, anim=None, right_offset=0.0):
    """Side spikes on both walls, the right one right_offset higher."""
    return [spike(kind, -1, y, scale, anim), spike(kind, 1, y + right_offset, scale, anim)]


def level11():
    # Two thrown obstacles; spikes on both walls.
    return stack(6.3, 3.4, [
        lambda y: gap(y, 0.0, 1.4),
        lambda y: walls("TrianglePaintedThree", y, 2.0) + [k("Box", 0.0, y, scale=0.9)],
        lambda y: gap(y, -1.3, 1.35),
        lambda y: [bar(0.7, y, 2.4, anim="RectangleMove3"), k("StarOne", -2.2, y, scale=0.8)],
        lambda y: [mover("BoxPaintedMovement", 1, y, 3.6, 3.0), k("Triangle", -1.8, y)],
        lambda y: gap(y, 1.2, 1.3),
        lambda y: door(y, -1, -0.7, 2.0, "RectangleMove1"),
        lambda y: [k("TrianglePaintedThree", 0.0, y, scale=1.2), k("Heart", -2.2, y, scale=0.8)],
        lambda y: [mover("BoxOneMovement", -1, y, 3.8, 3.2), k("BoxOne", 1.9, y, scale=0.9)],
        lambda y: gap(y, -0.9, 1.3),
        lambda y: [k("CutBox", 1.5, y, scale=1.2, anim="RectangleMove7"), k("Star", -1.3, y, scale=1.1)],
        lambda y: [bar(-0.2, y, 2.2, anim="RectangleMove4")],
        lambda y: gap(y, 0.8, 1.3),
    ])


def level12():
    return stack(6.2, 3.3, [
        lambda y: gap(y, -1.0, 1.3),
        lambda y: [bar(0.0, y, 1.6, anim="RectangleMove5")] + walls("Triangle", y, 1.6),
        lambda y: gap(y, 1.2, 1.3),
        lambda y: [k("PolygonPaintedSix", 0.0, y, scale=1.2, anim="RectangleMove4"),
                   k("StarOne", 2.3, y, scale=0.7)],
        lambda y: [mover("PolygonPaintedMovement", -1, y, 3.6, 3.3), k("BoxPainted", 1.8, y)],
        lambda y: gap(y, -1.2, 1.25),
        lambda y: [bar(0.0, y, 2.6, anim="RectangleMove2")],
        lambda y: [k("TwoCutBoxPainted", -1.5, y, anim="RectangleMove3"), k("BoxOne", 1.3, y, scale=1.1)],
        lambda y: gap(y, 0.9, 1.25),
        lambda y: walls("TrianglePaintedFive", y, 1.4, right_offset=1.0)
        + [bar(0.0, y, 2.0, anim="RectangleMove1")],
        lambda y: gap(y, -0.5, 1.25),
        lambda y: [mover("BoxOneMovement", 1, y, 3.8, 3.0), k("Heart", -1.6, y)],
        lambda y: [k("PolygonPaintedFour", 0.9, y, anim="RectangleMove7"), k("CutBoxPainted", -1.7, y)],
        lambda y: gap(y, 1.0, 1.25),
    ])


def level13():
    return stack(6.3, 3.2, [
        lambda y: gap(y, 0.9, 1.25),
        lambda y: [k("BoxPaintedFour", -1.4, y, anim="RectangleMove3"), k("Triangle", 1.6, y)],
        lambda y: door(y, 1, 0.7, 2.0, "RectangleMove1"),
        lambda y: walls("Star", y, 1.6, anim="RectangleMove3") + [k("Heart", 0.0, y)],
        lambda y: gap(y, -1.3, 1.2),
        lambda y: [mover("BoxPaintedMovement", -1, y, 3.4, 3.4), k("StarOne", 1.8, y, scale=0.9)],
        lambda y: [bar(0.4, y, 2.0, anim="RectangleMove6")],
        lambda y: gap(y, 1.3, 1.2),
        lambda y: [k("PolygonPaintedFour", -0.6, y, scale=1.1, anim="RectangleMove7"),
                   k("StarOne", 1.8, y, scale=0.9)],
        lambda y: [mover("PolygonPaintedMovement", 1, y, 3.6, 3.0), k("Box", -1.9, y, scale=0.8)],
        lambda y: gap(y, -0.6, 1.2),
        lambda y: [k("CutBoxPainted", 1.0, y, anim="RectangleMove4"),
                   spike("TrianglePaintedThree", -1, y, 2.0)],
        lambda y: [bar(-0.5, y, 2.2, anim="RectangleMove3")],
        lambda y: gap(y, 0.6, 1.2),
    ])


def level14():
    return stack(6.2, 3.1, [
        lambda y: gap(y, -0.8, 1.2),
        lambda y: [bar(-1.6, y, 2.0, anim="RectangleMove7"), bar(1.6, y, 2.0, anim="RectangleMove7")],
        lambda y: gap(y, 1.0, 1.15),
        lambda y: walls("TrianglePaintedThree", y, 2.0, right_offset=0.9)
        + [k("PolygonPainted", -0.2, y, scale=1.1)],
        lambda y: [mover("BoxOneMovement", -1, y, 3.8, 3.2), k("Star", 1.6, y)],
        lambda y: door(y, -1, -0.6, 2.0, "RectangleMove1"),
        lambda y: gap(y, 1.2, 1.15),
        lambda y: [bar(0.0, y, 2.6, anim="RectangleMove4")],
        lambda y: [k("TrianglePaintedFive", 0.0, y), k("Heart", -2.2, y + 1.2, scale=0.9)],
        lambda y: gap(y, -1.1, 1.15),
        lambda y: [mover("BoxPaintedMovement", 1, y, 3.6, 3.0), k("TrianglePainted", -1.6, y)],
        lambda y: [k("PolygonPaintedSix", 1.0, y, scale=1.1, anim="RectangleMove4"),
                   spike("PolygonPaintedSix", -1, y, 1.2, anim="RectangleMove4")],
        lambda y: gap(y, 0.4, 1.15),
        lambda y: [bar(0.0, y, 1.8, anim="RectangleMove8")],
        lambda y: gap(y, -0.7, 1.15),
    ])


def level15():
    return stack(6.3, 3.0, [
        lambda y: gap(y, 1.0, 1.15),
        lambda y: [k("Star", -0.9, y, scale=1.2, anim="RectangleMove3"),
                   k("StarOne", 1.3, y, anim="RectangleMove3")],
        lambda y: gap(y, -0.9, 1.1),
        lambda y: [bar(0.5, y, 2.6, anim="RectangleMove2")],
        lambda y: walls("TrianglePaintedFive", y, 1.4)
        + [k("BoxOne", 0.0, y, scale=1.1, anim="RectangleMove3")],
        lambda y: [mover("PolygonPaintedMovement", -1, y, 3.8, 3.0), k("Box", 1.9, y, scale=0.8)],
        lambda y: gap(y, 1.3, 1.1),
        lambda y: door(y, 1, 0.4, 1.8, "RectangleMove1"),
        lambda y: [k("TwoCutBoxPainted", -1.2, y, scale=1.1, anim="RectangleMove4"),
                   k("Triangle", 1.6, y)],
        lambda y: gap(y, -1.0, 1.1),
        lambda y: [mover("BoxOneMovement", 1, y, 3.8, 3.4), k("Heart", -1.8, y)],
        lambda y: [bar(0.0, y, 1.8, anim="RectangleMove8")],
        lambda y: [spike("Star", 1, y, 1.6, anim="RectangleMove3"),
                   k("CutBox", -1.2, y, anim="RectangleMove4")],
        lambda y: gap(y, 0.6, 1.1),
        lambda y: [k("PolygonPaintedFour", -1.0, y, anim="RectangleMove7"), k("BoxPainted", 1.4, y)],
    ])


def level16():
    return stack(6.2, 2.9, [
        lambda y: gap(y, -1.2, 1.1),
        lambda y: [spike("Star", -1, y, 1.6, anim="RectangleMove3"),
                   k("PolygonPaintedFour", 0.8, y, anim="RectangleMove7")],
        lambda y: gap(y, 1.2, 1.1),
        lambda y: [bar(-0.8, y, 2.2, anim="RectangleMove3"), k("Heart", 1.9, y, scale=0.9)],
        lambda y: [mover("BoxPaintedMovement", -1, y, 3.6, 3.2), k("TrianglePainted", 1.7, y)],
        lambda y: gap(y, -0.3, 1.05),
        lambda y: walls("TrianglePaintedThree", y, 2.0, right_offset=1.0)
        + [bar(0.0, y, 1.6, anim="RectangleMove1")],
        lambda y: door(y, -1, -0.9, 1.8, "RectangleMove1"),
        lambda y: [k("CutBox", 1.3, y, scale=1.1, anim="RectangleMove4"), k("BoxPainted", -1.4, y)],
        lambda y: [mover("BoxOneMovement", 1, y, 4.0, 3.0), k("StarOne", -1.9, y, scale=0.9)],
        lambda y: gap(y, 0.9, 1.05),
        lambda y: [bar(0.0, y, 2.0, anim="RectangleMove6")],
        lambda y: gap(y, -0.8, 1.05),
        lambda y: [spike("TrianglePaintedFive", 1, y, 1.4), k("Triangle", -1.0, y),
                   k("BoxOne", 1.2, y, anim="RectangleMove3")],
        lambda y: [k("PolygonPaintedSix", -0.6, y, anim="RectangleMove4")],
        lambda y: gap(y, 0.5, 1.05),
    ])


def level17():
    return stack(6.4, 2.8, [
        lambda y: gap(y, 0.8, 1.05),
        lambda y: [k("PolygonPaintedSix", -1.0, y, scale=1.2, anim="RectangleMove4"),
                   k("StarOne", 1.9, y, scale=0.8)],
        lambda y: gap(y, -1.3, 1.0),
        lambda y: walls("TrianglePaintedFive", y, 1.4) + [bar(0.3, y, 2.0, anim="RectangleMove5")],
        lambda y: [mover("PolygonPaintedMovement", 1, y, 3.6, 3.0), k("Box", -1.8, y, scale=0.9)],
        lambda y: gap(y, 1.3, 1.0),
        lambda y: door(y, 1, 0.3, 1.8, "RectangleMove1"),
        lambda y: [k("BoxPaintedFour", -0.9, y, scale=1.1, anim="RectangleMove3"), k("Heart", 1.6, y)],
        lambda y: [mover("BoxPaintedMovement", -1, y, 3.4, 3.4), k("Triangle", 1.7, y)],
        lambda y: gap(y, -0.6, 1.0),
        lambda y: [spike("Star", 1, y, 1.6, anim="RectangleMove3"), k("TrianglePainted", -1.6, y, scale=1.1)],
        lambda y: [bar(0.2, y, 2.4, anim="RectangleMove4")],
        lambda y: gap(y, 1.0, 1.0),
        lambda y: [k("Star", -1.2, y, anim="RectangleMove3"), spike("TrianglePaintedThree", 1, y, 2.0)],
        lambda y: [bar(-0.5, y, 1.8, anim="RectangleMove8")],
        lambda y: gap(y, 0.3, 1.0),
    ])


def level18():
    return stack(6.2, 2.68, [
        lambda y: gap(y, -1.0, 1.0),
        lambda y: [bar(-1.5, y, 2.0, anim="RectangleMove5"), bar(1.5, y, 2.0, anim="RectangleMove5")],
        lambda y: gap(y, 1.1, 1.0),
        lambda y: walls("TrianglePaintedThree", y, 2.0) + [k("StarOne", 0.0, y, anim="RectangleMove3")],
        lambda y: [mover("BoxOneMovement", -1, y, 3.8, 3.0), k("CutBoxPainted", 1.8, y, scale=0.9)],
        lambda y: [bar(0.0, y, 2.6, anim="RectangleMove2")],
        lambda y: gap(y, -1.2, 1.0),
        lambda y: [k("PolygonPaintedFour", 0.9, y, scale=1.2, anim="RectangleMove7"), k("Triangle", -1.7, y)],
        lambda y: [mover("PolygonPaintedMovement", 1, y, 3.6, 3.2), k("Heart", -1.9, y, scale=0.8)],
        lambda y: door(y, -1, -0.8, 1.8, "RectangleMove1"),
        lambda y: gap(y, 1.2, 1.0),
        lambda y: [k("TwoCutBoxPainted", -0.5, y, scale=1.1, anim="RectangleMove4"),
                   spike("PolygonPaintedSix", 1, y, 1.2, anim="RectangleMove4")],
        lambda y: gap(y, -0.4, 0.95),
        lambda y: [mover("BoxPaintedMovement", -1, y, 3.4, 3.6), k("BoxOne", 1.7, y, scale=0.9)],
        lambda y: [bar(0.5, y, 2.2, anim="RectangleMove3"), k("Star", -2.1, y, scale=0.8)],
        lambda y: gap(y, 0.9, 0.95),
        lambda y: [bar(0.0, y, 2.0, anim="RectangleMove6")],
    ])


def level19():
    return stack(6.3, 2.6, [
        lambda y: gap(y, 0.9, 0.95),
        lambda y: [k("Star", -1.0, y, scale=1.3, anim="RectangleMove3"), k("Heart", 1.3, y, scale=1.1)],
        lambda y: gap(y, -1.1, 0.95),
        lambda y: walls("TrianglePaintedFive", y, 1.4, right_offset=1.2)
        + [bar(0.0, y, 1.8, anim="RectangleMove8")],
        lambda y: [mover("BoxOneMovement", 1, y, 4.0, 3.0), k("BoxPainted", -1.8, y, scale=0.9)],
        lambda y: gap(y, 1.3, 0.95),
        lambda y: [k("PolygonPaintedSix", 0.0, y, scale=1.3, anim="RectangleMove4")],
        lambda y: door(y, 1, 0.2, 1.8, "RectangleMove1"),
        lambda y: [mover("PolygonPaintedMovement", -1, y, 3.6, 3.4), k("StarOne", 1.9, y, scale=0.8)],
        lambda y: gap(y, -1.3, 0.95),
        lambda y: [bar(-0.2, y, 2.2, anim="RectangleMove6")],
        lambda y: walls("Star", y, 1.6, anim="RectangleMove3", right_offset=1.4)
        + [k("CutBoxPainted", 0.2, y)],
        lambda y: gap(y, 0.7, 0.9),
        lambda y: [mover("BoxPaintedMovement", 1, y, 3.6, 3.2), k("Triangle", -1.6, y)],
        lambda y: [k("BoxPaintedFour", -1.0, y, anim="RectangleMove3"),
                   spike("TrianglePaintedThree", 1, y, 2.0)],
        lambda y: gap(y, -0.5, 0.9),
        lambda y: [k("PolygonPaintedFour", 1.0, y, anim="RectangleMove7"), k("Box", -1.4, y, scale=0.9)],
    ])


def level20():
    # Everything at once: narrow gaps, both walls spiked, three thrown obstacles.
    return stack(6.2, 2.5, [
        lambda y: gap(y, -0.9, 0.95),
        lambda y: [bar(-1.6, y, 2.0, anim="RectangleMove7"), k("StarOne", 1.2, y, anim="RectangleMove3")],
        lambda y: gap(y, 1.2, 0.9),
        lambda y: walls("TrianglePaintedThree", y, 2.0, right_offset=0.8)
        + [bar(0.0, y, 1.6, anim="RectangleMove1")],
        lambda y: [mover("BoxOneMovement", -1, y, 3.8, 3.2), k("Heart", 1.8, y, scale=0.9)],
        lambda y: gap(y, -1.3, 0.9),
        lambda y: [k("PolygonPaintedSix", 0.8, y, scale=1.2, anim="RectangleMove4"),
                   k("Heart", -1.9, y, scale=0.9)],
        lambda y: [mover("BoxPaintedMovement", 1, y, 3.6, 3.0), k("Box", -1.7, y, scale=0.8)],
        lambda y: door(y, -1, -0.4, 1.8, "RectangleMove1"),
        lambda y: gap(y, 1.3, 0.9),
        lambda y: [bar(0.0, y, 2.6, anim="RectangleMove2")],
        lambda y: [spike("Star", -1, y, 1.6, anim="RectangleMove3"), spike("TrianglePaintedFive", 1, y, 1.4),
                   k("TwoCutBoxPainted", 0.1, y, anim="RectangleMove3")],
        lambda y: gap(y, -0.8, 0.9),
        lambda y: [mover("PolygonPaintedMovement", -1, y, 3.6, 3.4), k("TrianglePainted", 1.7, y)],
        lambda y: [bar(0.3, y, 2.0, anim="RectangleMove6")],
        lambda y: gap(y, 0.6, 0.9),
        lambda y: [k("BoxPaintedFour", -1.1, y, anim="RectangleMove3"),
                   spike("PolygonPaintedSix", 1, y, 1.2, anim="RectangleMove4")],
        lambda y: gap(y, -0.6, 0.9),
    ])


LEVELS = [level1, level2, level3, level4, level5, level6, level7, level8, level9, level10,
          level11, level12, level13, level14, level15, level16, level17, level18, level19, level20]
