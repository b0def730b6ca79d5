"""A coarse climb check for a level design: a beam search over tap timings on
a simplified copy of the game's ball, camera and obstacle streaming. It only
tells the author whether a way up plausibly exists (with a safety margin on the
ball's radius); the game's own solver has the last word.
"""

import math

from geometry import Xf, bbox, circle_hits_poly, world_shapes, controller_length
from obstacles import parts_of

DT = 0.02  # physics step
STEPS_PER_DECISION = 5  # a tap may come every 0.1 s
GRAVITY = 9.81 * 0.7
TAP = (2.4, 5.6)
BALL_R = 0.25
HALF_WIDTH = 2.8125  # inner faces of the side walls
SCREEN_Y = 5.0
TOP = 50.0


def mover_inertia(kind, scale):
    """Rotational inertia of a one-kilogram body of the kind's parts about its origin."""
    area = 0.0
    second = 0.0
    for part in parts_of(kind):
        xf = Xf(part.pos, part.rot, scale)
        pts = [xf.apply(p) for p in part.outline]
        for i in range(len(pts)):
            x0, y0 = pts[i]
            x1, y1 = pts[(i + 1) % len(pts)]
            c = x0 * y1 - x1 * y0
            area += c / 2
            second += c * (x0 * x0 + x0 * x1 + x1 * x1 + y0 * y0 + y0 * y1 + y1 * y1) / 12
    return abs(second / area) if area else 1.0


class Dyn:
    """An obstacle whose outline changes with time: animated or launched."""

    def __init__(self, index, ob):
        self.index = index
        self.ob = ob
        self.cache = {}
        if ob.move:
            f = ob.move["force"]
            n = math.hypot(f[0], f[1])
            # One step of the launch force on a one-kilogram body.
            dv = ob.move["power"] * DT
            self.v0 = (f[0] / n * dv, f[1] / n * dv) if n > 1e-5 else (0.0, 0.0)
            self.g = ob.move["grafity"] * 9.81
            inertia = mover_inertia(ob.kind, ob.scale)
            self.omega = math.degrees(ob.move["torque"] * DT / inertia)
            self.period = None
        else:
            self.period = round(controller_length(ob.anim) / DT)

    def shapes(self, steps):
        """World outlines `steps` physics steps after spawning."""
        key = steps % self.period if self.period else steps
        got = self.cache.get(key)
        if got is None:
            ob = self.ob
            if ob.move:
                t = key * DT
                x = ob.pos[0] + self.v0[0] * t
                y = ob.pos[1] + self.v0[1] * t - 0.5 * self.g * t * (t + DT)
                root = Xf((x, y), ob.rot + self.omega * t, ob.scale)
                sh = world_shapes(ob.kind, root)
            else:
                sh = world_shapes(ob.kind, ob.play_root(), ob.anim, key * DT)
            got = [(bbox(s[1]), s[1]) for s in sh]
            self.cache[key] = got
        return got


class Level:
    def __init__(self, obstacles):
        self.static = []  # (bbox, points)
        self.dyn = []
        for i, ob in enumerate(obstacles):
            if ob.move or ob.animated():
                self.dyn.append(Dyn(i, ob))
            else:
                for s in world_shapes(ob.kind, ob.play_root()):
                    self.static.append((bbox(s[1]), s[1]))
        self.static.sort(key=lambda e: e[0][1])

    def hits(self, x, y, r, spawned, step):
        for (x0, y0, x1, y1), pts in self.static:
            if y0 - r > y:
                break
            if y1 + r < y or x0 - r > x or x1 + r < x:
                continue
            if circle_hits_poly(x, y, r, pts):
                return True
        for d, at in zip(self.dyn, spawned):
            if at is None:
                continue
            for (x0, y0, x1, y1), pts in d.shapes(step - at):
                if y0 - r > y or y1 + r < y or x0 - r > x or x1 + r < x:
                    continue
                if circle_hits_poly(x, y, r, pts):
                    return True
        return False


def climb(obstacles, margin=0.07, beam=700, max_time=60.0):
    """Returns (True, path) when some tap sequence climbs above the level's top
    without touching an obstacle, else (False, best height reached)."""
    level = Level(obstacles)
    r = BALL_R + margin
    inner = HALF_WIDTH - BALL_R
    nd = len(level.dyn)
    # state: x, y, vx, vy, maxY, started, spawned (tuple), path
    states = [(0.0, 0.0, 0.0, 0.0, 0.0, False, (None,) * nd, None)]
    best = 0.0
    step = 0
    while states and step * DT < max_time:
        nxt = {}
        for x, y, vx, vy, top, started, spawned, path in states:
            for action in (0, 1, 2):
                if action == 0:
                    nvx, nvy, go = vx, vy, started
                else:
                    nvx, nvy, go = (-TAP[0] if action == 1 else TAP[0]), TAP[1], True
                if not go:
                    # Resting at the start: nothing moves but the clock.
                    sp = _spawn(level, spawned, 0.0, 0.0, step)
                    key = ("wait",)
                    if key not in nxt:
                        nxt[key] = (x, y, vx, vy, top, False, sp, (path, (step, x, y)))
                    continue
                sx, sy, svx, svy, stop, sp, dead = x, y, nvx, nvy, top, spawned, False
                for k in range(STEPS_PER_DECISION):
                    s = step + k
                    svy -= GRAVITY * DT
                    sx += svx * DT
                    sy += svy * DT
                    if sx > inner:
                        sx, svx = inner, 0.0
                    elif sx < -inner:
                        sx, svx = -inner, 0.0
                    stop = max(stop, sy)
                    cam = max(0.0, stop - 1.0)
                    if sy < cam - SCREEN_Y:
                        dead = True
                        break
                    sp = _spawn(level, sp, cam, sy, s)
                    if level.hits(sx, sy, r, sp, s):
                        dead = True
                        break
                if dead:
                    continue
                np = (path, (step, sx, sy))
                if sy > TOP + 0.3:
                    return True, _unwind(np)
                key = (int(sx / 0.2), int(sy / 0.2), (svx > 0) - (svx < 0), int(svy / 1.2))
                old = nxt.get(key)
                if old is None or old[4] < stop:
                    nxt[key] = (sx, sy, svx, svy, stop, True, sp, np)
        step += STEPS_PER_DECISION
        states = sorted(nxt.values(), key=lambda s: (-s[4], -s[1]))[:beam]
        if states:
            best = max(best, states[0][4])
    return False, best


def _spawn(level, spawned, cam, ball_y, step):
    out = None
    for i, d in enumerate(level.dyn):
        if spawned[i] is not None:
            continue
        ob = d.ob
        due = (ob.pos[1] <= ball_y + 3) if ob.move else (ob.pos[1] <= cam + SCREEN_Y + 3)
        if due:
            if out is None:
                out = list(spawned)
            out[i] = step
    return tuple(out) if out is not None else spawned


def _unwind(path):
    out = []
    while path is not None:
        path, point = path
        out.append(point)
    return out[::-1]
