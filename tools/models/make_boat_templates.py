#!/usr/bin/env python3
"""Writes the boat templates (assets/templates/PlayerBoat_*.json, PlayerBoatShowcase_*.json,
EnemyBoat_*.json) from one table, so handling, hulls and structure stay consistent.
The models themselves are built in code (platform/vehicle/BoatMeshes.cpp) by style name.

Run from the repository root: python3 tools/models/make_boat_templates.py
"""
import json
import os

OUT = os.path.join(os.path.dirname(__file__), "..", "..", "assets", "templates")

# style, length, beam, hull height, mass, health, handling
# Each boat has its own character, but none is a handicap: the slowest still outruns every
# enemy (the fastest, the interceptor, runs at most its full 36 on the last levels), and the
# slidiest still grips enough to line up a ram.
PLAYERS = [
    # the all-rounder
    dict(style="speedboat", L=5.4, B=2.0, H=1.0, mass=800, health=150,
         top=42, accel=16, turn=90, lateral=3.0, sound="engine_player"),
    # tougher and heavier, turns a little wider
    dict(style="gunboat", L=6.0, B=2.4, H=1.15, mass=1100, health=190,
         top=40, accel=14, turn=82, lateral=3.2, sound="engine_player"),
    # the fastest, light, slides through its turns
    dict(style="hovercraft", L=5.6, B=3.0, H=0.8, mass=700, health=140,
         top=46, accel=15, turn=95, lateral=1.9, sound="engine_player"),
    # the heavy rammer: slowest to pick up, hardest to stop
    dict(style="armoured", L=6.2, B=2.8, H=1.25, mass=1600, health=250, ram=1.0,
         top=38, accel=13, turn=76, lateral=3.5, sound="engine_player"),
]
ENEMIES = [
    dict(style="raider", L=5.0, B=2.1, H=1.0, mass=850, health=60, ram=0.7,
         top=30, accel=12, turn=75, aggression=0.5, speedFactor=0.85, skill=0.9),
    dict(style="interceptor", L=5.6, B=1.8, H=0.9, mass=750, health=50,
         top=36, accel=15, turn=85, aggression=0.7, speedFactor=0.9, skill=1.1),
    dict(style="ironclad", L=6.6, B=3.0, H=1.35, mass=1700, health=150,
         top=26, accel=9, turn=55, aggression=0.4, speedFactor=0.9, skill=0.8),
    dict(style="brute", L=6.8, B=3.2, H=1.4, mass=1800, health=120, ram=1.1,
         top=28, accel=11, turn=60, aggression=0.9, speedFactor=0.95, skill=1.0),
]


def r(x):
    return round(x, 3)


def hull_parts(b):
    ram = b.get("ram", 0.0)
    length = b["L"] * 0.96 + ram
    return (
        {"type": "BoxCollider", "size": [r(b["B"] * 0.95), r(b["H"]), r(length)],
         "center": [0, r(-0.05 * b["H"]), r(ram * 0.5)],
         "material": {"friction": 0.3, "bounciness": 0.1}},
        {"type": "BoatController", "topSpeed": b["top"], "acceleration": b["accel"], "turnRate": b["turn"],
         "lateralDrag": b.get("lateral", 3.0), "hullSize": [b["B"], b["H"], b["L"]],
         "thrustPoint": [0, -0.3, r(-b["L"] * 0.5)], "model": "model", "engineAudio": "engine"},
    )


def model_child(style):
    return {"id": "model", "name": "Model",
            "components": [{"type": "MeshRenderer", "material": "lit"}, {"type": "BoatModel", "style": style}]}


def engine_child(b, clip, volume):
    return {"id": "engine", "name": "Engine", "position": [0, 0.4, r(-b["L"] * 0.45)],
            "components": [{"type": "AudioSource", "clip": clip, "loop": True, "spatialBlend": 1.0,
                            "minDistance": 8.0, "maxDistance": 250.0, "volume": volume}]}


def player(i, b):
    collider, controller = hull_parts(b)
    return {"entity": {
        "name": f"PlayerBoat_{i}", "tag": "Player",
        "components": [
            {"type": "Rigidbody", "mass": b["mass"], "drag": 0, "angularDrag": 0.05},
            collider, controller,
            {"type": "HealthBar", "value": b["health"], "maxValue": b["health"], "offset": 3.2,
             "deathEffect": "Explosion", "team": 1},
            # The game's combat rules: ramming damage dealt to enemies, boost and shield.
            {"type": "EnemyCollision"},
            {"type": "DoublePowerHit"},
            # A nudge of the wheel towards an enemy close ahead.
            {"type": "RamAssist"},
            # The HUD: lock-on markers and crosshair, and the player's arrow on the minimap.
            {"type": "TargetLocator", "OnActive": True, "Seeker": True, "ShowCrosshair": True,
             "TargetLockOnTexture": "hud/lock_on", "CrosshairTexture": "hud/crosshair",
             "TargetLockedTexture": "hud/locked"},
            {"type": "AimAhead"},
            {"type": "MiniMapItem", "IsPlayer": True, "FollowThisTranform": True, "FollowPosition": True,
             "FollowRotation": True, "RepresentativeTemplate": "MiniMapMarkerPlayer"},
        ],
        "children": [
            model_child(b["style"]),
            # Child index 1 is the shield visual: shown while the shield pickup lasts.
            {"id": "shield", "name": "Shield", "active": False, "position": [0, 0.4, 0],
             "scale": [r(b["B"] * 1.6), 2.4, r(b["L"] * 1.25)],
             "components": [{"type": "MeshRenderer", "mesh": "sphere", "material": "transparent",
                             "color": [0.35, 0.85, 1.0, 0.3]}]},
            engine_child(b, b["sound"], 0.5),
        ]}}


def showcase(i, b):
    return {"entity": {"name": f"PlayerBoatShowcase_{i}", "children": [model_child(b["style"])]}}


def enemy(i, b):
    collider, controller = hull_parts(b)
    return {"entity": {
        # The root carries the collider and the bar: the combat code reads both from the
        # entity tagged "EnemyCollider", and the bar's death removes the whole boat.
        "name": f"EnemyBoat_{i}", "tag": "EnemyCollider",
        "components": [
            {"type": "Rigidbody", "mass": b["mass"], "drag": 0, "angularDrag": 0.05},
            collider, controller,
            {"type": "ComputerDriver", "aggression": b["aggression"], "speedFactor": b["speedFactor"],
             "turnSkill": b["skill"], "arenaRadius": 100},
            {"type": "HealthBar", "value": b["health"], "maxValue": b["health"], "offset": 3.4,
             "deathEffect": "Explosion", "team": 2},
            # The game's combat rule: ramming damage dealt to the player.
            {"type": "PlayerCollision"},
            # Badly hit, it runs and has to be hunted down.
            {"type": "WoundedRetreat"},
            {"type": "MiniMapItem", "FollowThisTranform": True, "FollowPosition": True, "FollowRotation": True,
             "RepresentativeTemplate": "MiniMapMarkerEnemy"},
        ],
        "children": [
            model_child(b["style"]),
            # What the target locator marks.
            {"name": "Marker", "tag": "Enemy", "position": [0, 5.5, 0]},
            engine_child(b, "engine_enemy", 0.45),
        ]}}


def write(name, data):
    with open(os.path.join(OUT, name + ".json"), "w") as f:
        json.dump(data, f, indent=2)
        f.write("\n")


def main():
    for i, b in enumerate(PLAYERS):
        write(f"PlayerBoat_{i}", player(i, b))
        write(f"PlayerBoatShowcase_{i}", showcase(i, b))
    for i, b in enumerate(ENEMIES):
        write(f"EnemyBoat_{i}", enemy(i, b))


if __name__ == "__main__":
    main()
