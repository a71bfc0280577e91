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
"""
import json
import math
import os
import random
import struct
import sys
import zlib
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

# number, width, height, wall density, seed, fewest slides, characters, stages (claims), pace:
# first press s, seconds per slide, slack s; dashes, death.
LEVELS = [
    dict(n=1, w=6, h=8, walls=0.12, seed=11, slides=(2, 2), chars=["blue"], claims=1,
         first=3.0, per=1.5, slack=5.0, dashes=0, death=False),
    dict(n=2, w=7, h=9, walls=0.16, seed=21, slides=(3, 3), chars=["blue"], claims=2,
         first=2.5, per=1.4, slack=3.0, dashes=0, death=False),
    dict(n=3, w=8, h=10, walls=0.18, seed=31, slides=(3, 4), chars=["blue", "green"], claims=2,
         first=2.4, per=1.3, slack=2.5, dashes=0, death=False),
    dict(n=4, w=8, h=11, walls=0.18, seed=41, slides=(4, 4), chars=["blue", "green"], claims=3,
         first=2.2, per=1.25, slack=2.2, dashes=1, death=False),
    dict(n=5, w=9, h=12, walls=0.2, seed=51, slides=(4, 5), chars=["blue", "green"], claims=4,
         first=2.1, per=1.2, slack=2.0, dashes=1, death=False),
    dict(n=6, w=10, h=12, walls=0.2, seed=61, slides=(5, 5), chars=["blue", "green", "yellow"],
         claims=4, first=2.0, per=1.15, slack=1.8, dashes=1, death=False),
    dict(n=7, w=10, h=13, walls=0.2, seed=71, slides=(5, 6), chars=["blue", "green", "yellow"],
         claims=5, first=1.9, per=1.1, slack=1.6, dashes=1, death=True),
    dict(n=8, w=11, h=14, walls=0.21, seed=81, slides=(6, 6), chars=["blue", "green", "yellow"],
         claims=5, first=1.8, per=1.05, slack=1.5, dashes=2, death=True),
    dict(n=9, w=12, h=15, walls=0.21, seed=91, slides=(6, 7),
         chars=["blue", "green", "yellow", "red"], claims=6, first=1.7, per=1.0, slack=1.4,
         dashes=2, death=False),
    dict(n=10, trap=False, w=12, h=16, walls=0.22, seed=101, slides=(7, 7),
         chars=["blue", "green", "yellow", "red"], claims=6, first=1.6, per=0.95, slack=1.3,
         dashes=2, death=True),
    dict(n=11, trap=False, w=13, h=17, walls=0.22, seed=111, slides=(7, 8),
         chars=["blue", "green", "yellow", "red"], claims=7, first=1.5, per=0.9, slack=1.2,
         dashes=3, death=True),
    dict(n=12, w=14, h=18, walls=0.22, seed=121, slides=(8, 9),
         chars=["blue", "green", "yellow", "red"], claims=8, first=1.4, per=0.85, slack=1.1,
         dashes=3, death=True),
]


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


def make_board(lv):
    rnd = random.Random(lv["seed"])
    lo, hi = lv["slides"]
    for _ in range(20000):
        w, h = lv["w"], lv["h"]
        walls = {(x, y) for x in range(w) for y in range(h) if rnd.random() < lv["walls"]}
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
    presses, where, rests, slides, end_f = timeline(board, start, keys, lv["first"], lv["per"])
    speed = 3.0 + 0.25 * n
    chars = [dict(color=c, stages=[], masks=[], dashes=[], pos=None, trail=set())
             for c in lv["chars"]]
    # Characters start in the board's corners (the nearest floor cell), away from the ball.
    corners = [(0, 0), (board.w - 1, board.h - 1), (board.w - 1, 0), (0, board.h - 1)]
    corners.sort(key=lambda c: -(abs(c[0] - start[0]) + abs(c[1] - start[1])))
    protected = set(rests) | {goal}
    radius = 1 if n <= 2 else 2
    # Stage i claims around the i-th resting cell of the solution, `slack` seconds after the pace
    # player has left it; the last claims go round again to keep the pressure on.
    targets = [(rests[i % len(keys)],
                (presses[i % len(keys)] * DT) + lv["slack"] + (i // len(keys)) * 1.0)
               for i in range(lv["claims"])]
    if n >= 3 and lv.get("trap", True):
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
            "goalX": made["goal"][0], "goalY": made["goal"][1], "pause": 1.0,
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
        frames, t = [], min(c[0] for c in made["claims"] if start in c[2])
    script(os.path.join(folder, "lose.json"), frames, round((t + 0.6) / DT))
    return "wrong slide " + lose[0] if lose else "standing still"


def script(path, frames, end):
    # Game time stands until the first press: the player taps "Tap to start" in the first frame.
    frames = [{"frame": 1, "mouse": {"position": [540, 960], "down": [0], "up": [0]}}] + frames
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


def main(argv):
    wanted = {int(a) for a in argv} or {lv["n"] for lv in LEVELS}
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
