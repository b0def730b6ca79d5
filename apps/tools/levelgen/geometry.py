"""2D transforms and the world outlines of an obstacle at a moment of its
animation, shared by the climb check and the preview."""

import math

from obstacles import parts_of, controllers

_CONTROLLERS = controllers()


class Xf:
    """Translation, rotation (degrees) and scale, applied scale first."""

    def __init__(self, pos=(0.0, 0.0), rot=0.0, scale=(1.0, 1.0)):
        self.pos = pos
        self.rot = rot
        self.scale = scale

    def apply(self, p):
        x, y = p[0] * self.scale[0], p[1] * self.scale[1]
        c, s = math.cos(math.radians(self.rot)), math.sin(math.radians(self.rot))
        return (self.pos[0] + c * x - s * y, self.pos[1] + s * x + c * y)


def sample_track(track, t):
    keys = track["keys"]
    if t <= keys[0][0]:
        return keys[0][1:]
    for a, b in zip(keys, keys[1:]):
        if t <= b[0]:
            u = (t - a[0]) / (b[0] - a[0]) if b[0] > a[0] else 0.0
            return [va + (vb - va) * u for va, vb in zip(a[1:], b[1:])]
    return keys[-1][1:]


def animated_pose(controller, t):
    """Overrides at clip time t: path -> {"position": (x, y), "rotation": deg}."""
    doc = _CONTROLLERS[controller]
    clip = doc["states"][0]["clip"]
    length = clip["length"]
    if clip.get("loop") and length > 0:
        t = t % length
    out = {}
    for tr in clip.get("tracks", []):
        v = sample_track(tr, t)
        d = out.setdefault(tr["path"], {})
        if tr["property"] == "position":
            d["position"] = (v[0], v[1])
        elif tr["property"] == "rotation":
            d["rotation"] = v[0]
    return out


def controller_length(controller):
    return _CONTROLLERS[controller]["states"][0]["clip"]["length"]


def controller_paths(controller):
    clip = _CONTROLLERS[controller]["states"][0]["clip"]
    return {tr["path"] for tr in clip.get("tracks", [])}


def world_shapes(kind, root, controller=None, t=0.0):
    """The obstacle's parts in world coordinates: a list of ("poly", points) or
    ("circle", centre, radius), plus the parts' transforms for drawing."""
    pose = animated_pose(controller, t) if controller else {}
    rot = pose.get("", {}).get("rotation", root.rot)
    r = Xf(root.pos, rot, root.scale)
    shapes = []
    for part in parts_of(kind):
        pp = pose.get(part.name, {})
        local = Xf(pp.get("position", part.pos), pp.get("rotation", part.rot))
        pts = [r.apply(local.apply(p)) for p in part.outline]
        shapes.append(("poly", pts, part, (r, local)))
    return shapes


def bbox(points):
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    return min(xs), min(ys), max(xs), max(ys)


def circle_hits_poly(cx, cy, r, pts):
    """Whether a disc of radius r at (cx, cy) overlaps a simple polygon."""
    inside = False
    n = len(pts)
    r2 = r * r
    for i in range(n):
        ax, ay = pts[i]
        bx, by = pts[(i + 1) % n]
        # Even-odd rule for the centre.
        if (ay > cy) != (by > cy):
            xi = ax + (cy - ay) * (bx - ax) / (by - ay)
            if xi > cx:
                inside = not inside
        dx, dy = bx - ax, by - ay
        ll = dx * dx + dy * dy
        u = ((cx - ax) * dx + (cy - ay) * dy) / ll if ll > 0 else 0.0
        u = 0.0 if u < 0 else (1.0 if u > 1 else u)
        ex, ey = ax + u * dx - cx, ay + u * dy - cy
        if ex * ex + ey * ey < r2:
            return True
    return inside
