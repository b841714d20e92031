"""The per-level table of the combat levels, shared by the scene generators: the GamePlay scene
takes its spawns, totals, limits, mines and enemy settings from here, and the main menu's level
cards take their texts from the same rows, so a card cannot promise a fight the level does not
hold."""
import math

# Slots spawned per level (first, last); the level manager spawns the same ranges.
SLOTS = [(0, 0), (0, 1), (0, 2), (0, 3), (0, 4), (0, 3), (3, 6), (3, 7), (4, 8), (6, 9)]
TOTALS = [b - a + 1 for a, b in SLOTS]
# The vessel of each slot (an index into BOATS): raiders early, ironclads and brutes in the
# slots the last levels use.
SLOT_BOATS = [0, 0, 1, 1, 2, 2, 1, 3, 2, 3]
BOATS = [("raider", "raiders"), ("interceptor", "interceptors"), ("ironclad", "ironclads"), ("brute", "brutes")]
# Seconds per level. The first level leaves a new player plenty.
LIMITS = [180, 180, 210, 240, 270, 240, 270, 300, 300, 300]

# Enemy settings per level: difficulty rises through speed, health, count (SLOTS) and
# aggression, and the wind-up before a ram gets shorter; steering stays the same.
SPEED = [0.55, 0.75, 0.8, 0.87, 0.9, 0.94, 0.94, 0.95, 0.97, 1.0]   # times the boat's top speed
HEALTH = [1.0, 0.9, 0.8, 1.0, 0.9, 1.0, 0.8, 0.8, 0.6, 0.8]       # times the boat's health
AGGRESSION = [0.35, 0.4, 0.4, 0.45, 0.55, 0.65, 0.65, 0.65, 0.7, 0.75]
WIND_UP = [1.6, 1.3, 1.2, 1.1, 1.05, 1.0, 0.95, 0.9, 0.85, 0.8]     # seconds

SPAWN_RADIUS = 95.0
PLAYER_START = 40.0


def slots(level):
    a, b = SLOTS[level]
    return list(range(a, b + 1))


def enemy_spawn(k):
    a = math.radians(k * 36.0 + 18.0)
    pos = [round(SPAWN_RADIUS * math.sin(a), 2), 0.3, round(SPAWN_RADIUS * math.cos(a), 2)]
    return pos, round((k * 36.0 + 18.0 + 180.0) % 360, 1)


def player_spawn(level):
    xs = [enemy_spawn(k)[0] for k in slots(level)]
    cx = sum(p[0] for p in xs) / len(xs)
    cz = sum(p[2] for p in xs) / len(xs)
    # Start on the far side of the centre, facing the enemies.
    d = math.hypot(cx, cz) or 1.0
    px, pz = -cx / d * PLAYER_START, -cz / d * PLAYER_START
    yaw = math.degrees(math.atan2(cx - px, cz - pz))
    return [round(px, 2), 0.3, round(pz, 2)], round(yaw, 1)


def card_text(level):
    """What the level's card says about its enemies: the vessels its slots spawn, by kind."""
    counts = {}
    for k in slots(level):
        counts[SLOT_BOATS[k]] = counts.get(SLOT_BOATS[k], 0) + 1
    parts = []
    for boat in sorted(counts):
        n = counts[boat]
        parts.append(f"{n} {BOATS[boat][0] if n == 1 else BOATS[boat][1]}")
    return ", ".join(parts)


def polar(r, deg, y=0.0):
    a = math.radians(deg)
    return [r * math.sin(a), y, r * math.cos(a)]


def _segment_distance(p, a, b):
    ax, az, bx, bz, px, pz = a[0], a[2], b[0], b[2], p[0], p[2]
    dx, dz = bx - ax, bz - az
    L = dx * dx + dz * dz
    t = 0.0 if L == 0 else max(0.0, min(1.0, ((px - ax) * dx + (pz - az) * dz) / L))
    return math.hypot(px - (ax + t * dx), pz - (az + t * dz))


MINE_CLEARANCE = 22.0  # from every spawn point and every enemy's straight run to the player's start


def mine_clear(level, p):
    start = player_spawn(level)[0]
    for k in slots(level):
        s = enemy_spawn(k)[0]
        if _segment_distance(p, s, start) < MINE_CLEARANCE:
            return False
    return math.hypot(p[0] - start[0], p[2] - start[2]) >= MINE_CLEARANCE


# Mines per level, from the seventh level on (its briefing warns of them). A mine sinks
# whatever sets it off, so each one weighs heavily: few of them, and the enemies' speed, health
# and count carry most of the rise.
MINES = [0, 0, 0, 0, 0, 0, 1, 2, 2, 2]


def mines(level):
    """Mine positions, each one moved round its ring until it is off every spawn and every
    enemy's first run."""
    spin = level * 23.0
    out = []
    for i in range(MINES[level]):
        r = 70 + 8 * (i % 3)
        base = spin + 100 + 55 * i
        for step in range(0, 360, 5):
            p = polar(r, base + step)
            if mine_clear(level, p) and all(math.hypot(p[0] - q[0], p[2] - q[2]) > 24 for q in out):
                out.append(p)
                break
        else:
            raise SystemExit(f"level {level}: no clear place for mine {i}")
    return out
