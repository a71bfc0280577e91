#!/usr/bin/env python3
"""Builds the shipped levels: data/levels/levelNN/ (map, stage masks, solution and losing scripts)
and the level content of data/scenes/gameNN.json.

Each level is drawn from a seed: a board of random walls on which a breadth-first search over
slides finds the goal farthest from the start (the shortest slide sequence is the solution). The
claims are then timed against a player who moves at the level's pace: every stage claims the area
around a cell where the solution rests, shortly after that player has left it, so standing still or
dawdling loses. The timing is only planned here; the headless game decides (tests/app/levels_test).

    scripts/make_levels.py            rewrite every level
    scripts/make_levels.py 3 4        rewrite levels 3 and 4
    scripts/make_levels.py --verify build/release/app/hopfill/hopfill [N ...]
                                      play every (or level N's) solution and losing script
                                      headless and say which does not end as it should
"""
import json
import math
import os
import random
import struct
import subprocess
import sys
import tempfile
import zlib
from concurrent.futures import ThreadPoolExecutor
from collections import deque

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DATA = os.path.join(ROOT, "data")
DT = 1.0 / 60.0
HOP = 0.4          # a tile's hop (TileObject::kHop)
WAVE = 0.02        # one fill wave
DIRS = {"w": (0, 1), "s": (0, -1), "a": (-1, 0), "d": (1, 0)}

# The boards' palette, in kind order: floor, wall, red (start; the fourth character), blue, green,
# yellow. Chosen to stay apart under deuteranopia and protanopia (tests/app/palette_test).
PALETTE = [[0.95, 0.94, 0.90, 1], [0.16, 0.17, 0.22, 1], [0.65, 0.02, 0.01, 1],
           [0.06, 0.15, 1.0, 1], [0.30, 0.56, 0.46, 1], [0.98, 0.78, 0.16, 1]]
MARKER = [0.65, 0.38, 0.85, 1]  # the goal marker
# The registry's palette swaps blue and green, so a blue character's mask is drawn in green.
MARK = {"blue": (0, 255, 0, 255), "green": (0, 0, 255, 255), "yellow": (255, 255, 0, 255),
        "red": (255, 0, 0, 255)}
KIND = {"white": 0, "black": 1, "red": 2, "blue": 3, "green": 4, "yellow": 5}

# Four sets of twelve levels. Each set brings one idea, and the sets before it stay in play; the
# first level of a set teaches its idea on a small board, and through the set the boards grow,
# characters join and the pace tightens (seconds per slide, and the slack between the pace player
# leaving a cell and the claim over it).
SETS = [
    dict(idea="claims", dashes=False, death=False, shaped=False,
         first=(6, 8), last=(12, 15), per=(1.5, 0.95), slack=(5.0, 1.4), slides=((2, 2), (7, 8))),
    dict(idea="dashes", dashes=True, death=False, shaped=False,
         first=(6, 8), last=(13, 16), per=(1.4, 0.9), slack=(4.0, 1.3), slides=((2, 3), (7, 8))),
    dict(idea="deaths", dashes=True, death=True, shaped=False,
         first=(6, 8), last=(14, 17), per=(1.3, 0.85), slack=(4.0, 1.2), slides=((2, 3), (8, 9))),
    dict(idea="shapes", dashes=True, death=True, shaped=True,
         first=(7, 8), last=(15, 19), per=(1.25, 0.8), slack=(3.5, 1.1), slides=((2, 3), (8, 9))),
]
PER_SET = 12
# Characters, claims and characters with a dash point, by place in the set.
CHARS = [1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 4]
CLAIMS = [1, 2, 2, 3, 4, 4, 5, 5, 6, 6, 7, 8]
DASHED = [1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3]
COLOURS = ["blue", "green", "yellow", "red"]
# A level whose board from the default seed (its number x 10 + 1) plays wrong is drawn from
# another: the seed that made it.
SEEDS = {9: 92, 32: 322, 36: 362, 39: 392}


def ramp(a, b, k):
    """Where place k of a set stands between its first level's value a and its last's b."""
    return a + (b - a) * k / (PER_SET - 1)


def level(n):
    """The level's parameters, from its set and its place in it."""
    st = SETS[(n - 1) // PER_SET]
    k = (n - 1) % PER_SET
    if k == 0:
        w, h = st["first"]
    else:
        # After the small first board the set grows from two cells more on each side.
        w0, h0 = st["first"][0] + 2, st["first"][1] + 2
        w, h = round(ramp(w0, st["last"][0], k)), round(ramp(h0, st["last"][1], k))
    (lo0, hi0), (lo1, hi1) = st["slides"]
    chars = 1 if k == 0 else CHARS[k]
    return dict(n=n, set=st, k=k, w=w, h=h, walls=0.12 if k == 0 else 0.16 + 0.06 * k / 11,
                seed=SEEDS.get(n, n * 10 + 1),
                slides=(round(ramp(lo0, lo1, k)), round(ramp(hi0, hi1, k))),
                chars=COLOURS[:chars], claims=CLAIMS[k] if k else (1 if n == 1 else 2),
                per=round(ramp(*st["per"], k), 3), slack=round(ramp(*st["slack"], k), 3),
                dashes=min(chars, DASHED[k]) if st["dashes"] else 0, death=st["death"],
                shaped=st["shaped"], trap=k >= 2, speed=round(3.25 + 0.25 * k + 0.2 * ((n - 1) // PER_SET), 2))


LEVELS = [level(n) for n in range(1, len(SETS) * PER_SET + 1)]


def png(path, w, h, pixel):
    """Writes an RGBA PNG; pixel(x, y) counts y from the bottom as the maps do."""
    raw = b""
    for row in range(h):
        y = h - 1 - row
        raw += b"\0" + b"".join(bytes(pixel(x, y)) for x in range(w))

    def chunk(tag, body):
        c = tag + body
        return struct.pack(">I", len(body)) + c + struct.pack(">I", zlib.crc32(c) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


class Board:
    def __init__(self, w, h, walls):
        self.w, self.h, self.walls = w, h, walls

    def inside(self, x, y):
        return 0 <= x < self.w and 0 <= y < self.h

    def floor(self, x, y):
        return self.inside(x, y) and (x, y) not in self.walls

    def slide(self, at, d):
        """The cells a slide passes through, its resting cell last; empty if it moves nothing."""
        dx, dy = DIRS[d]
        x, y = at
        path = []
        while self.floor(x + dx, y + dy):
            x, y = x + dx, y + dy
            path.append((x, y))
        return path

    def solve(self, start):
        """Breadth-first search over slides: the fewest slides to every resting cell."""
        prev = {start: None}
        queue = deque([start])
        while queue:
            at = queue.popleft()
            for d in "wasd":
                path = self.slide(at, d)
                if path and path[-1] not in prev:
                    prev[path[-1]] = (at, d)
                    queue.append(path[-1])
        return prev

    @staticmethod
    def moves_to(prev, goal):
        keys = []
        while prev[goal]:
            goal, d = prev[goal]
            keys.append(d)
        return keys[::-1]

    def neighbours(self, c):
        return [(c[0] + dx, c[1] + dy) for dx, dy in DIRS.values() if self.floor(c[0] + dx, c[1] + dy)]

    def reach(self, a, avoid):
        return Reach(self, a, avoid)

    def walk_area(self, a):
        seen = {a}
        queue = deque([a])
        while queue:
            at = queue.popleft()
            for dx, dy in DIRS.values():
                n = (at[0] + dx, at[1] + dy)
                if self.floor(*n) and n not in seen:
                    seen.add(n)
                    queue.append(n)
        return seen

    def walk(self, a, b, avoid):
        """A shortest walk over floor from a to b that keeps off `avoid` (b excepted)."""
        prev = {a: None}
        queue = deque([a])
        while queue:
            at = queue.popleft()
            if at == b:
                break
            for dx, dy in DIRS.values():
                n = (at[0] + dx, at[1] + dy)
                if self.floor(*n) and n not in prev and (n == b or n not in avoid):
                    prev[n] = at
                    queue.append(n)
        if b not in prev:
            return None
        out = [b]
        while prev[out[-1]]:
            out.append(prev[out[-1]])
        return out[::-1]


class Reach:
    """Shortest walks over floor from one cell, keeping off `avoid`."""

    def __init__(self, board, a, avoid):
        self.dist, self.prev = {a: 0}, {a: None}
        queue = deque([a])
        while queue:
            at = queue.popleft()
            for n in board.neighbours(at):
                if n not in self.dist and n not in avoid:
                    self.dist[n] = self.dist[at] + 1
                    self.prev[n] = at
                    queue.append(n)

    def path(self, c):
        out = [c]
        while self.prev[out[-1]] is not None:
            out.append(self.prev[out[-1]])
        return out[::-1]

    def near(self, avoid, board):
        return {n for c in self.dist for n in board.neighbours(c)}

    def dist_to_neighbour(self, c, board):
        return min((self.dist[n] for n in board.neighbours(c) if n in self.dist), default=999)

    def path_to_neighbour(self, c, board):
        ns = [n for n in board.neighbours(c) if n in self.dist]
        return self.path(min(ns, key=lambda n: (self.dist[n], n))) if ns else None


def shape(kind, w, h):
    """The walls that give a board its outline: a courtyard, a cross, two rooms or a diamond."""
    cx, cy = (w - 1) / 2, (h - 1) / 2
    if kind == 0:   # a block of wall in the middle, floor around it
        return {(x, y) for x in range(w) for y in range(h)
                if abs(x - cx) <= w / 6 and abs(y - cy) <= h / 6}
    if kind == 1:   # a cross: the four corners walled
        qx, qy = max(1, w // 4), max(1, h // 4)
        return {(x, y) for x in range(w) for y in range(h)
                if (x < qx or x >= w - qx) and (y < qy or y >= h - qy)}
    if kind == 2:   # two rooms: a wall across the middle with two doors
        row = h // 2
        doors = {w // 4, w - 1 - w // 4}
        return {(x, row) for x in range(w) if x not in doors}
    # a diamond: the corners cut off
    return {(x, y) for x in range(w) for y in range(h)
            if abs(x - cx) / (cx + 0.5) + abs(y - cy) / (cy + 0.5) > 1.05}


def make_board(lv):
    rnd = random.Random(lv["seed"])
    lo, hi = lv["slides"]
    w, h = lv["w"], lv["h"]
    outline = shape(lv["n"] % 4, w, h) if lv["shaped"] else set()
    for _ in range(20000):
        walls = outline | {(x, y) for x in range(w) for y in range(h) if rnd.random() < lv["walls"]}
        board = Board(w, h, walls)
        start = (rnd.randrange(w), rnd.randrange(h))
        if start in walls:
            continue
        prev = board.solve(start)
        far = [c for c in prev if lo <= len(Board.moves_to(prev, c)) <= hi]
        if not far:
            continue
        # The goal must stop the ball by itself (a wall or the edge beyond it in some direction
        # the ball arrives from); every resting cell has one. Prefer the deepest.
        goal = max(far, key=lambda c: (len(Board.moves_to(prev, c)), c))
        keys = Board.moves_to(prev, goal)
        # A real puzzle: from the start at least two first slides lead somewhere, and the board
        # is mostly floor the ball can reach.
        firsts = [d for d in "wasd" if board.slide(start, d)]
        if len(firsts) < 2 or len(prev) < (w * h) // 5:
            continue
        return board, start, goal, keys, prev
    raise SystemExit(f"level {lv['n']}: no board found")


def timeline(board, start, keys, first, per):
    """Frames of the key presses and, per frame, where the ball is, for a player at this pace."""
    presses = [round((first + i * per) / DT) for i in range(len(keys))]
    at = start
    where = {}
    rests = [start]
    slides = []
    f = 0
    for press, d in zip(presses, keys):
        while f < press:
            where[f] = at
            f += 1
        path = board.slide(at, d)
        slides.append(path)
        for cell in path:   # one tile in the frame of the press and in every frame after it
            where[f] = cell
            f += 1
        at = path[-1]
        rests.append(at)
    return presses, where, rests, slides, f


def cells_between(where, t0, t1):
    return {c for f, c in where.items() if t0 <= f * DT <= t1}


class Walker:
    """A recorded character's replay, frame by frame, to know when each stage ends."""

    @staticmethod
    def stage_ends(stages, dashes, speed):
        steps = [(s, k, cell) for s, st in enumerate(stages) for k, cell in enumerate(st)]
        pos = list(steps[0][2])
        dash = list(dashes)
        ends = []
        t = 0.0
        i = 0
        pause_until = -1.0
        while i < len(steps) and t < 600:
            t += DT
            s, k, (a, b) = steps[i]
            m = 1.0
            if dash:
                ds, dk = dash[0]
                px, py = stages[ds][dk]
                d = math.hypot(pos[0] - px, pos[1] - py)
                m = 0.1 + 1.9 * min(d, 5.0) / 5.0
            if t < pause_until:
                continue
            if dash and dash[0] == (s, k):
                dash.pop(0)
                pause_until = t + 0.3 + DT
                continue
            dist = math.hypot(pos[0] - a, pos[1] - b)
            if dist < 0.1:
                pos = [a, b]
                i += 1
                if k == len(stages[s]) - 1:
                    ends.append(t)
                continue
            step = speed * DT * m
            if step >= dist:
                pos = [a, b]
            else:
                pos = [pos[0] + (a - pos[0]) * step / dist, pos[1] + (b - pos[1]) * step / dist]
        return ends


def region(board, centre, radius, banned):
    """The floor cells near `centre`, connected to it, that the pace player is not on."""
    out = {centre}
    queue = deque([centre])
    while queue:
        at = queue.popleft()
        for dx, dy in DIRS.values():
            n = (at[0] + dx, at[1] + dy)
            if (board.floor(*n) and n not in out and n not in banned
                    and max(abs(n[0] - centre[0]), abs(n[1] - centre[1])) <= radius):
                out.add(n)
                queue.append(n)
    return out


def build(lv):
    n = lv["n"]
    board, start, goal, keys, prev = make_board(lv)
    # The first slide in the first frame: game time may stand still until the first press, and
    # from it on the claims are timed.
    presses, where, rests, slides, end_f = timeline(board, start, keys, 0.0, lv["per"])
    speed = lv["speed"]
    chars = [dict(color=c, stages=[], masks=[], dashes=[], pos=None, trail=set())
             for c in lv["chars"]]
    # Characters start in the board's corners (the nearest floor cell), away from the ball.
    corners = [(0, 0), (board.w - 1, board.h - 1), (board.w - 1, 0), (0, board.h - 1)]
    corners.sort(key=lambda c: -(abs(c[0] - start[0]) + abs(c[1] - start[1])))
    protected = set(rests) | {goal}
    radius = 1 if lv["k"] <= 1 else 2
    # Stage i claims around the i-th resting cell of the solution, `slack` seconds after the pace
    # player has left it; the last claims go round again to keep the pressure on.
    targets = [(rests[i % len(keys)],
                (presses[i % len(keys)] * DT) + lv["slack"] + (i // len(keys)) * 1.0)
               for i in range(lv["claims"])]
    if lv["trap"]:
        # A trap: the resting cell of a wrong first slide is claimed soon after a player who took
        # it would have come to rest there.
        wrong = [board.slide(start, d) for d in "wasd" if d != keys[0]]
        wrong = [p[-1] for p in wrong if p and p[-1] not in protected]
        if wrong:
            trap = max(wrong, key=lambda c: (abs(c[0] - start[0]) + abs(c[1] - start[1]), c))
            protected.add(trap)
            targets.append((trap, presses[0] * DT + lv["slack"]))
    targets.sort(key=lambda t: t[1])
    for k, (ch, corner) in enumerate(zip(chars, corners)):
        # On the floor the ball's start is connected to, so it can walk to every claim; from a
        # corner, or nearer when its first claim comes too soon for a walk from there.
        centre, want = targets[k % len(targets)]
        to_centre = board.reach(centre, {goal})
        cells = sorted((c for c in board.walk_area(start) if c not in protected
                        and all(c != o["pos"] for o in chars)
                        and to_centre.dist.get(c, 0) >= radius + 3),
                       key=lambda c: abs(c[0] - corner[0]) + abs(c[1] - corner[1]))
        soon = [c for c in cells if to_centre.dist[c] <= want * speed * (0.45 if lv["dashes"] else 0.7)]
        ch["pos"] = (soon or cells)[0]
    claims = []
    for i, (centre, want) in enumerate(targets):
        ch = chars[i % len(chars)]
        plan = None
        ends_before = Walker.stage_ends(ch["stages"], ch["dashes"], speed) if ch["stages"] else []
        now = ends_before[-1] if ends_before else 0.0
        for _ in range(4):
            banned = cells_between(where, want - 0.3, want + 1.5) | {goal}
            if centre in banned:
                break
            # The character's fills share one visited list, which keeps every tile its last claim
            # went over until this claim: an area or an entry on its own earlier land would not
            # hop. So the area keeps off that land, and the entry is reached only at the end.
            land = set(ch["trail"]).union(*ch["masks"])
            area = region(board, centre, radius, banned | land)
            inner = [c for c in area if c != centre]
            if not inner:
                print(f"level {n}: claim {i}: the area is the centre alone", file=sys.stderr)
                break
            # Keeping off the ball's resting cells and the area where it can; walls may leave
            # no such way, and then only the start and the goal are kept clear.
            for avoid in (protected | area, area | {start, goal}, {start, goal} | (area - set(inner))):
                from_pos = board.reach(ch["pos"], avoid)
                entry = min(inner, key=lambda c: (from_pos.dist_to_neighbour(c, board), c))
                approach = from_pos.path_to_neighbour(entry, board)
                if approach is not None:
                    break
            if approach is None:
                print(f"level {n}: claim {i}: {ch['color']} cannot walk to {entry}", file=sys.stderr)
                break
            approach = approach + [entry]
            # Early: a walk over the board first, as long as the time allows.
            budget = int((want - now) * speed) - 1
            if len(approach) - 1 < budget - 2:
                to_entry = board.reach(entry, avoid - {entry})
                best = max((c for c in from_pos.dist if c in to_entry.dist
                            and from_pos.dist[c] + to_entry.dist[c] <= budget),
                           key=lambda c: (from_pos.dist[c] + to_entry.dist[c], c), default=None)
                if best is not None:
                    approach = from_pos.path(best) + to_entry.path(best)[::-1][1:]
            stage = approach[1:] if ch["stages"] else approach
            if not stage:
                continue
            dashes = list(ch["dashes"])
            # One dash point per character at most: the speed multiplier looks at the next dash
            # point, so a later one would change the timing of the stages already planned.
            dashed = sum(1 for c in chars if c["dashes"])
            if not dashes and dashed < lv["dashes"] and len(stage) > 3:
                dashes.append((len(ch["stages"]), 2))
            ends = Walker.stage_ends(ch["stages"] + [stage], dashes, speed)
            # Still early: it paces back and forth just before walking in.
            while ends[-1] < max(want - 0.15, now + 0.8):
                p1 = stage[-2] if len(stage) >= 2 else ch["pos"]
                p2 = stage[-3] if len(stage) >= 3 else (ch["pos"] if len(stage) == 2 else None)
                if p2 is None or p2 == p1:
                    p2 = min((c for c in board.neighbours(p1) if c not in area and c != entry),
                             key=lambda c: c in protected, default=None)
                    if p2 is None:
                        break
                stage = stage[:-1] + [p2, p1, entry]
                ends = Walker.stage_ends(ch["stages"] + [stage], dashes, speed)
            got = ends[-1]
            if got < want - 0.5:
                print(f"level {n}: claim {i}: {ch['color']} cannot wait for it", file=sys.stderr)
                break
            plan = (stage, dashes, area, got)
            if got <= want + 0.1:
                break
            want = got  # later than planned: make sure the ball is out of the area then
        if plan is None:
            print(f"level {n}: claim {i} around {centre} left out", file=sys.stderr)
            continue
        stage, dashes, area, got = plan
        ch["stages"].append(stage)
        ch["dashes"] = dashes
        ch["masks"].append(area)
        ch["trail"] |= set(stage)
        ch["pos"] = stage[-1]
        claims.append((got, ch["color"], area))
    deaths = []
    if lv["death"]:
        ch = chars[0]
        last = Walker.stage_ends(ch["stages"], ch["dashes"], speed)[-1]
        land = ch["trail"].union(*ch["masks"])
        # The death fill turns the character's land white, a hop a wave; the pace player must not
        # be on it then (a slower one may well be).
        for wait in [x * 0.25 for x in range(2, 24)]:
            at = last + wait
            if not (cells_between(where, at - 0.1, at + WAVE * len(land) + HOP + 0.2) & land):
                break
        ch["death"] = dict(at=list(ch["pos"]), wait=wait)
        deaths.append(last + wait)
    trails = set().union(*(c["trail"] for c in chars))
    return dict(trails=trails, board=board, start=start, goal=goal, keys=keys, presses=presses, where=where,
                rests=rests, chars=chars, claims=claims, speed=speed, end_f=end_f, deaths=deaths)


def write(lv, made):
    n = lv["n"]
    board = made["board"]
    folder = os.path.join(DATA, "levels", f"level{n:02d}")
    os.makedirs(folder, exist_ok=True)
    for f in os.listdir(folder):
        if f.endswith(".png") or f.endswith(".json"):
            os.remove(os.path.join(folder, f))
    start = made["start"]

    def map_pixel(x, y):
        if (x, y) == start:
            return (255, 0, 0, 255)
        return (0, 0, 0, 255) if (x, y) in board.walls else (255, 255, 255, 255)

    png(os.path.join(folder, "map.png"), board.w, board.h, map_pixel)
    objects = []
    for ch in made["chars"]:
        if not ch["stages"]:
            continue
        masks = []
        for s, area in enumerate(ch["masks"]):
            name = f"{ch['color']}_stage{s}.png"
            png(os.path.join(folder, name), board.w, board.h,
                lambda x, y, a=area, c=ch["color"]: MARK[c] if (x, y) in a else (0, 0, 0, 0))
            masks.append(f"levels/level{n:02d}/{name}")
        first = ch["stages"][0][0]
        fields = {"color": ch["color"],
                  "recordedStages": [{"recordedSteps": [list(c) for c in st]}
                                     for st in ch["stages"]],
                  "recordedClosedAreas": masks, "speed": made["speed"]}
        if ch["dashes"]:
            fields["dashSteps"] = [list(d) for d in ch["dashes"]]
        if "death" in ch:
            fields.update(isDeadAfterReplay=True, dieWait=ch["death"]["wait"],
                          deathPosition=ch["death"]["at"], deathColor="white")
        objects.append({"template": "prefabs/recorded_character.json",
                        "name": ch["color"].capitalize(), "position": [first[0], 0, first[1]],
                        "components": [{"type": "RecordedPlayer", "fields": fields}]})
    scene_path = os.path.join(DATA, "scenes", f"game{n:02d}.json")
    old = None
    if os.path.exists(scene_path):
        with open(scene_path) as f:
            old = json.load(f)
    ui = {"template": "prefabs/game_ui.json"}
    if old:
        ui = next((o for o in old["objects"] if o.get("template") == "prefabs/game_ui.json"), ui)
    cx, cz = (board.w - 1) / 2, (board.h - 1) / 2
    scene = {"name": f"Level{n:02d}", "objects": [
        {"name": "Managers", "components": [
            {"type": "SceneSystem", "fields": {"sceneType": "Game"}},
            {"type": "GameManager"}, {"type": "SDKManager"}]},
        {"name": "Main Camera", "position": [round(cx, 2), round(board.h * 1.3 + 3, 2),
                                             round(cz - board.h * 0.75 - 1.5, 2)],
         "rotation": [62, 0, 0],
         "components": [{"type": "Camera", "fields": {"fieldOfView": 60,
                                                       "background": [0.19, 0.3, 0.47, 1]}},
                        {"type": "BoardCamera",
                         "fields": {"margin": 0.03, "insetTop": 0.18, "insetBottom": 0.14}}]},
        {"name": "Board", "components": [
            {"type": "TileManager", "fields": {"mapSprite": f"levels/level{n:02d}/map.png"}},
            {"type": "MapGeneration", "fields": {
                "mapTexture": f"levels/level{n:02d}/map.png", "width": board.w,
                "height": board.h, "colors": PALETTE,
                "tileObjectTemplate": "prefabs/tile.json",
                "playerObject": "prefabs/player.json"}}]},
        {"name": "Goal", "components": [{"type": "LevelGoal", "fields": {
            "goalX": made["goal"][0], "goalY": made["goal"][1], "par": len(made["keys"]),
            "pause": 1.0,
            "markerColor": MARKER,
            "nextButton": "GameCanvas/InGameCanvas/NonRestricted/LevelEndPanel/NextButton",
            "retryButton": "GameCanvas/InGameCanvas/NonRestricted/LevelEndPanel/RetryButton"}}]},
    ] + objects + [ui]}
    with open(scene_path, "w") as f:
        f.write(dump_scene(scene))
    # The solution at the level's pace; the run ends 20 frames after the last slide has come to
    # rest, before the goal's pause is over and the next scene loads.
    frames = []
    for press, d in zip(made["presses"], made["keys"]):
        frames.append({"frame": press + 1, "keys_down": [d]})
        frames.append({"frame": press + 4, "keys_up": [d]})
    script(os.path.join(folder, "solution.json"), frames, made["end_f"] + 20)
    # Losing: the wrong first slide whose resting cell a claim takes soonest, then waiting there;
    # or, where no wrong slide runs into a claim, standing still until the start is claimed.
    first = made["presses"][0]
    lose = None
    for d in "wasd":
        path = board.slide(start, d)
        if d == made["keys"][0] or not path:
            continue
        for t, _, area in sorted(made["claims"], key=lambda c: c[0]):
            if t > first * DT + 0.3 and path[-1] in area and path[-1] not in made["trails"]:
                if lose is None or t < lose[1]:
                    lose = (d, t)
                break
    if lose:
        d, t = lose
        frames = [{"frame": first + 1, "keys_down": [d]}, {"frame": first + 4, "keys_up": [d]}]
    else:
        # A tap in the board's middle starts the game time as a slide would, and slides nothing.
        tap = [540, 960]
        frames = [{"frame": 1, "mouse": {"position": tap, "down": [0]}},
                  {"frame": 3, "mouse": {"up": [0]}}]
        t = min(c[0] for c in made["claims"] if start in c[2])
    script(os.path.join(folder, "lose.json"), frames, round((t + 0.6) / DT))
    return "wrong slide " + lose[0] if lose else "standing still"


def script(path, frames, end):
    lines = ",\n".join("    " + json.dumps(f) for f in frames)
    with open(path, "w") as f:
        f.write('{\n  "version": 1,\n  "end_frame": %d,\n  "frames": [\n%s\n  ]\n}\n' % (end, lines))


def dump_scene(scene):
    """Indented JSON with the short lists (cells, colours, positions) kept on one line."""
    text = json.dumps(scene, indent=2)
    out, buf, depth = [], None, 0
    for line in text.split("\n"):
        s = line.strip()
        if buf is not None:
            buf.append(s)
            if s.startswith("]"):
                depth -= 1
                if depth == 0:
                    joined = " ".join(buf).replace("[ ", "[").replace(" ]", "]")
                    out.append(joined)
                    buf = None
            elif s.endswith("["):
                depth += 1
            continue
        if s.endswith("[") and not s.endswith("{ ["):
            buf, depth = [line.rstrip()], 1
            continue
        out.append(line)
    # Only lists of numbers or short strings were joined; long lists of objects stay split.
    result = []
    for line in out:
        if len(line) > 100 and "{" in line:
            result.extend(json.dumps(json.loads("{" + line.strip().rstrip(",") + "}"),
                                     indent=2).split("\n")[1:-1])
        else:
            result.append(line)
    return "\n".join(result) + "\n"


def write_scene_list():
    """The logo, the loading scene, then every level's scene in order."""
    scenes = ["scenes/logo.json", "scenes/loading.json"] + [
        f"scenes/game{lv['n']:02d}.json" for lv in LEVELS]
    with open(os.path.join(DATA, "scenes.json"), "w") as f:
        f.write(json.dumps({"scenes": scenes}, indent=2) + "\n")


def play(exe, n, script):
    """The goal's state after the headless game played `script` on level n's scene."""
    with tempfile.TemporaryDirectory(prefix="hopfill-levels-") as tmp:
        run = subprocess.run([exe, "--headless", "--no-watch", "--data", DATA,
                              "--save-dir", tmp + "/save", "--config-dir", tmp + "/config",
                              "--scene", f"scenes/game{n:02d}.json",
                              "--input", os.path.join(DATA, "levels", f"level{n:02d}", script),
                              "--dump", tmp + "/dump.json"], capture_output=True, text=True)
        if run.returncode != 0:
            return "exit %d: %s" % (run.returncode, run.stderr.strip())
        with open(tmp + "/dump.json") as f:
            dump = json.load(f)
    for o in dump["objects"]:
        for c in o["components"]:
            if c["type"] == "LevelGoal":
                return c["fields"]["state"]
    return "no goal"


def verify(exe, numbers):
    """Plays each level's scripts in the game; true when every one ended as it should."""
    runs = [(n, script, want) for n in numbers
            for script, want in (("solution.json", "won"), ("lose.json", "lost"))]
    with ThreadPoolExecutor(max_workers=6) as pool:
        got = list(pool.map(lambda r: play(exe, r[0], r[1]), runs))
    bad = [(n, script, want, g) for (n, script, want), g in zip(runs, got) if g != want]
    for n, script, want, g in bad:
        print(f"level {n:2d}: {script} ends {g}, not {want}")
    print(f"{len(runs) - len(bad)} of {len(runs)} scripts end as they should")
    return not bad


def main(argv):
    if argv[:1] == ["--verify"] and len(argv) >= 2:
        numbers = [int(a) for a in argv[2:]] or [lv["n"] for lv in LEVELS]
        sys.exit(0 if verify(os.path.abspath(argv[1]), numbers) else 1)
    wanted = {int(a) for a in argv} or {lv["n"] for lv in LEVELS}
    write_scene_list()
    for lv in LEVELS:
        if lv["n"] not in wanted:
            continue
        made = build(lv)
        how = write(lv, made)
        b = made["board"]
        print(f"level {lv['n']:2d}: {b.w}x{b.h}, start {made['start']} goal {made['goal']}, "
              f"{len(made['keys'])} slides {''.join(made['keys'])}, claims at "
              + ", ".join(f"{t:.1f}s {c} ({len(a)})" for t, c, a in made["claims"])
              + (f", death at {made['deaths'][0]:.1f}s" if made["deaths"] else "") + f"; loses by {how}")


if __name__ == "__main__":
    main(sys.argv[1:])
