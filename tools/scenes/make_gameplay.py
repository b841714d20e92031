#!/usr/bin/env python3
"""Writes assets/scenes/GamePlay.json: the ten levels of the combat scene.

The scene is generated so the per-level tables (spawn points, totals, limits, briefings,
objectives) stay consistent with each other; edit the tables here and re-run.
"""
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from ui import bind, button, image, node, rect, stretch, text  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))

# Which optional parts the scene carries (their components must be registered).
HAVE = {
    "hud": os.path.exists(os.path.join(ROOT, "game/hud/HudTypes.h")),
    "combat": os.path.exists(os.path.join(ROOT, "game/combat/CombatTypes.h")),
}

from levels import (AGGRESSION, HEALTH, LIMITS, SLOT_BOATS, SPEED, TOTALS, WIND_UP,  # noqa: E402
                    enemy_spawn, mines, player_spawn, polar)

MESSAGES = [
    "A raider is loose in the bay. Ram it until it sinks!",
    "Two raiders this time. Hit them hard and fast.",
    "Three boats are circling. Grab the red boost and ram.",
    "Four hunters. Pick up a shield before you charge.",
    "Five hunters! Use the boost pickups and keep moving.",
    "The veterans are back. Sink all four before time runs out.",
    "New waters, new hunters. Watch out for the mines.",
    "Five armoured boats. Shield up and strike.",
    "The fleet is gathering. Sink all five!",
    "The last stand. Sink the flagship squadron!",
]


def build():
    ents = []
    ents.append(node("Environment", [{"type": "Environment", "ambient": [0.42, 0.5, 0.6], "skyTop": [0.16, 0.36, 0.72],
                                      "skyHorizon": [0.72, 0.83, 0.92], "skyBottom": [0.5, 0.6, 0.68],
                                      "sunSize": 0.025, "sunGlow": 10}], id="env"))
    sun = node("Sun", [{"type": "Light", "color": [1.0, 0.95, 0.85], "intensity": 1.15}], id="sun")
    sun["euler"] = [28, 210, 0]
    ents.append(sun)
    ents.append(node("Ocean", [{"type": "Ocean", "mat": "OceanWater", "sun": "sun"}], id="ocean"))
    cam = node("MainCamera", [{"type": "Camera", "fieldOfView": 60, "nearClipPlane": 0.3, "farClipPlane": 1500},
                              {"type": "OceanCamera"},
                              {"type": "CausticsImageEffect", "mat": "Caustics", "sun": "sun"},
                              {"type": "FollowCamera"}], id="cam", tag="MainCamera")
    cam["position"] = [0, 6, -50]
    ents.append(cam)

    pspawns = []
    for lv in range(10):
        pos, yaw = player_spawn(lv)
        e = node(f"Start{lv}", [], id=f"pspawn{lv}")
        e["position"], e["euler"] = pos, [0, yaw, 0]
        pspawns.append(e)
    ents.append(node("PlayerSpawns", [], pspawns, id="pspawns"))
    espawns = []
    for k in range(10):
        pos, yaw = enemy_spawn(k)
        e = node(f"Slot{k}", [], id=f"espawn{k}")
        e["position"], e["euler"] = pos, [0, yaw, 0]
        espawns.append(e)
    ents.append(node("EnemySpawns", [], espawns, id="espawns"))

    # Per-level scenery groups, switched by the objective step of each level.
    groups = []
    for lv in range(10):
        groups.append(level_group(lv))
    ents.append(node("Levels", [], groups, id="levels"))

    # The minimap camera rig comes before the canvas: it makes the texture the map shows.
    ents.append({"id": "minimap_rig", "name": "MiniMapRig", "template": "MiniMapRig"})
    # Spectators on a pier by the start of the early levels.
    pier = {"id": "pier", "name": "CrowdPier", "template": "CrowdPier", "position": [-70, 0, -90], "euler": [0, 35, 0]}
    ents.append(pier)
    ents.append(hud())
    # Sparks, spray, numbers, shake, hit-stop and sound on every ram; wrecks that burn and sink.
    ents.append(node("HitFeedback", [{"type": "HitFeedback", "lightClip": "hit_light", "heavyClip": "hit_heavy"}],
                     id="hit_feedback"))
    # Edge arrows toward enemies out of view (drawn in the GUI pass, over the canvas).
    # They keep clear of the opaque HUD boxes: the readouts on the left, pause and the boost and
    # shield bars under it, the minimap.
    ents.append(node("EnemyArrows", [{"type": "EnemyArrows", "KeepOut": [[0, 0, 260, 250], [1020, 0, 260, 222],
                                                                         [1020, 460, 260, 260]],
                                     # the first level's controls card, while it shows
                                     "KeepOutPanels": ["controls_card"]}], id="enemy_arrows"))

    gm = node("GameManager", [
        {"type": "GameManager",
         "Player_Spawn": [f"pspawn{i}" for i in range(10)],
         "Player_Vehicles": [f"PlayerBoat_{i}" for i in range(4)],
         "Enemy_Vehicles": [f"EnemyBoat_{k}" for k in SLOT_BOATS],
         "Enemy_Spawn": [f"espawn{k}" for k in range(10)],
         "Total_Enemy": TOTALS, "Messages": MESSAGES,
         "Tutorial_Text": "brief_line", "PausePannel": "pause_panel", "CompletePannel": "complete_panel",
         "FailPannel": "fail_panel", "Mini_Map": "minimap", "Boat_controls": "controls",
         "Total_Enemies_Text": "enemies_text", "Currency_Text": "currency_text"},
        {"type": "TimeController", "timecounterText": "timer_text", "TimeUptext": "timeup_text",
         "timeToCompleteLevels": LIMITS},
        {"type": "UiManager", "PausePannel": "pause_panel", "FailPannel": "fail_panel"},
        {"type": "ImageHandler", "powerBar": "boost_bar", "power": "boost_fill", "shield": "shield_bar",
         "shieldBar": "shield_fill"},
        {"type": "ObjectiveHandler", "progress": 0, "AllObjectives": [
            {"All": [{"ObjsToEnable": [{"AObject": f"level{lv}"}] + ([{"AObject": "controls_card"}] if lv == 0 else []),
                      "ObjsToDisable": [{"AObject": f"level{o}"} for o in range(10) if o != lv]
                      + ([] if lv == 0 else [{"AObject": "controls_card"}])}]}
            for lv in range(10)]},
    ], id="gm")
    ents.append(gm)
    ents.append(node("LevelSummary", [{"type": "LevelSummary", "CompleteSummary": "complete_summary",
                                       "FailSummary": "fail_summary", "NewBestBadge": "new_best"}], id="level_summary"))
    # The level's enemy settings and the ram wind-up cue; after the level manager, which spawns.
    ents.append(node("Enemies", [
        {"type": "LevelEnemies", "speedScale": SPEED, "healthScale": HEALTH, "aggression": AGGRESSION,
         "windUpTime": WIND_UP},
        {"type": "RamWarning"},
    ], id="enemies"))
    return {"entities": ents}


def placed(template, pos, yaw=0.0, **over):
    e = {"id": f"{template.lower()}_{len(_placed)}", "name": template, "template": template,
         "position": [round(pos[0], 2), pos[1], round(pos[2], 2)], "euler": [0, round(yaw, 1), 0]}
    e.update(over)
    _placed.append(e)
    return e


_placed = []


def level_group(lv):
    kids = []
    # Buoys mark the arena so speed reads on the open sea.
    for i in range(8):
        kids.append(placed("Buoy", polar(150, i * 45 + lv * 7, 0.0)))
    # Pickups between the start and the enemies; more of them as the levels get harder.
    spin = lv * 23.0
    for i in range(2 + lv // 3):
        kids.append(placed("PowerUpPickup", polar(30 + 12 * i, spin + 40 + 70 * i, 0.8)))
    for i in range(1 + lv // 4):
        kids.append(placed("ShieldPickup", polar(45 + 10 * i, spin + 160 + 80 * i, 0.8)))
    for i in range(1 + lv // 5):
        kids.append(placed("RepairPickup", polar(55, spin + 250 + 60 * i, 0.8)))
    # Drifting crates to smash through.
    for i in range(3 + lv % 3):
        kids.append(placed("DriftCrate", polar(60 + 9 * i, spin + 15 + 47 * i, 0.2), yaw=i * 31.0))
    # Mines from the seventh level on.
    for p in mines(lv):
        kids.append(placed("Bomb", p))
    # Push zones guard the far edge on the last levels.
    if lv >= 7:
        for i in range(lv - 6):
            a = spin + 200 + 60 * i
            kids.append(placed("BarrierZone", polar(115, a, 0.0), yaw=a))
    return node(f"Level{lv}", [], kids, id=f"level{lv}", active=False)


def hud():
    top = []
    # Timer, enemies left and balance, top left.
    top.append(node("TimerBox", [rect((0, 1), (220, 64), (24, -20), pivot=(0, 1)), image("#0d1b2acc", 16)], [
        node("Caption", [rect((0, 0.5), (70, 40), (14, 0), pivot=(0, 0.5)), text("TIME", 20, "#ffd166", "MiddleLeft", True)]),
        node("Timer", [rect((1, 0.5), (120, 56), (-12, 0), pivot=(1, 0.5)), text("00:00", 40, "#ffffff", "MiddleRight", True)],
             id="timer_text"),
    ]))
    top.append(node("EnemiesBox", [rect((0, 1), (220, 64), (24, -96), pivot=(0, 1)), image("#0d1b2acc", 16)], [
        node("Caption", [rect((0, 0.5), (110, 40), (14, 0), pivot=(0, 0.5)), text("ENEMIES", 20, "#ff6b6b", "MiddleLeft", True)]),
        node("Count", [rect((1, 0.5), (90, 56), (-12, 0), pivot=(1, 0.5)), text(" 0", 40, "#ffffff", "MiddleRight", True)],
             id="enemies_text"),
    ]))
    top.append(node("CurrencyBox", [rect((0, 1), (220, 64), (24, -172), pivot=(0, 1)), image("#0d1b2acc", 16)], [
        node("Coin", [rect((0, 0.5), (36, 36), (14, 0), pivot=(0, 0.5)), image("#ffd166", 18, shadow=False, outline="#b8860b")]),
        node("Amount", [rect((1, 0.5), (150, 56), (-12, 0), pivot=(1, 0.5)), text(" 0", 36, "#ffd166", "MiddleRight", True)],
             id="currency_text"),
    ]))
    top.append(button("Pause", "II", rect((1, 1), (84, 84), (-24, -20), pivot=(1, 1)),
                      [bind("gm", "GameManager", "ButtonClip"), bind("gm", "GameManager", "PauseGame")],
                      color="#0d1b2acc", gradient="#0d1b2aee", size=36, hotkey="Escape", id="pause_button"))
    # Pad Start pauses as Escape does (the pad then walks the pause panel) and resumes.
    top[-1]["components"].append({"type": "PadShortcut", "Buttons": ["pause_resume", "pause_button"], "Control": "Start"})

    def effect_bar(name, caption, color, y, bar_id, fill_id):
        # Under the pause button: the first level's controls card takes the left column below the readouts.
        return node(name, [rect((1, 1), (220, 44), (-24, y), pivot=(1, 1)), image("#0d1b2acc", 14)], [
            node("Caption", [rect((0, 0.5), (86, 30), (12, 0), pivot=(0, 0.5)), text(caption, 18, color, "MiddleLeft", True)]),
            node("Track", [rect((1, 0.5), (112, 16), (-12, 0), pivot=(1, 0.5)), image("#ffffff22", 8, shadow=False)], [
                node("Fill", [stretch(), image(color, 8, shadow=False, imageType="Filled", fillMethod="Horizontal",
                                               fillAmount=0)], id=fill_id)]),
        ], id=bar_id, active=False)

    top.append(effect_bar("BoostBar", "BOOST", "#ff7a3d", -116, "boost_bar", "boost_fill"))
    top.append(effect_bar("ShieldBar", "SHIELD", "#4fd1ff", -168, "shield_bar", "shield_fill"))

    brief = node("Briefing", [rect((0.5, 1), (760, 70), (0, -24), pivot=(0.5, 1)), image("#0d1b2ad9", 20)], [
        node("Line", [rect((0.5, 0.5), (720, 60)), text("", 28, "#ffffff", "MiddleCenter"), {"type": "Typing"}], id="brief_line"),
    ], id="briefing")

    timeup = node("TimeUpBanner", [rect((0.5, 0.5), (640, 90), (0, 240)), image("#c0392bee", 22)], [
        node("Message", [stretch(), text("", 40, "#ffffff", "MiddleCenter", True)], id="timeup_text")
    ], id="timeup_panel", active=False)

    map_view = stretch()
    map_view["sizeDelta"] = [-24, -24]
    minimap = node("MiniMap", [rect((1, 0), (220, 220), (-24, 24), pivot=(1, 0)), image("#0d1b2acc", 18)],
                   [node("View", [map_view, {"type": "RawImage", "texture": "MiniMap", "raycastTarget": False}])],
                   id="minimap", active=False)

    controls = node("DriveControls", [stretch(), {"type": "DriveControls", "accelerate": "ctl_accelerate",
                                                  "reverse": "ctl_reverse", "left": "ctl_left", "right": "ctl_right",
                                                  "boostButton": "ctl_boost"},
                                   {"type": "CanvasGroup"}, {"type": "TouchControlsFade"}],
                    controls_children(), id="controls")

    panels = [
        panel("PausePanel", "PAUSED", "#2b7de9", [
            ("RESUME", [bind("gm", "GameManager", "ButtonClip"), bind("gm", "GameManager", "ResumeGame")], "#27ae60", "#1e8449"),
            ("RESTART", [bind("gm", "GameManager", "ButtonClip"), bind("gm", "GameManager", "RestrtGame")], "#2b7de9", "#1d5fb8"),
            ("HOME", [bind("gm", "GameManager", "ButtonClip"), bind("gm", "GameManager", "MainMenuPannel")], "#7f8c8d", "#5d6d6e"),
        ], "pause_panel", extra=ram_assist_row()),
        panel("CompletePanel", "LEVEL COMPLETE", "#27ae60", [
            ("NEXT LEVEL", [bind("gm", "GameManager", "ButtonClip"), bind("gm", "GameManager", "NextLevel")], "#27ae60", "#1e8449"),
            ("REPLAY", [bind("gm", "GameManager", "ButtonClip"), bind("gm", "GameManager", "RestrtGame")], "#2b7de9", "#1d5fb8"),
            ("HOME", [bind("gm", "GameManager", "ButtonClip"), bind("gm", "GameManager", "MainMenuPannel")], "#7f8c8d", "#5d6d6e"),
        ], "complete_panel", subtitle="+150 for the win, +150 for each kill", summary="complete_summary", badge="new_best"),
        panel("FailPanel", "LEVEL FAILED", "#c0392b", [
            ("RETRY", [bind("gm", "GameManager", "ButtonClip"), bind("gm", "GameManager", "RestrtGame")], "#e67e22", "#ca6f1e"),
            ("HOME", [bind("gm", "GameManager", "ButtonClip"), bind("gm", "GameManager", "MainMenuPannel")], "#7f8c8d", "#5d6d6e"),
        ], "fail_panel", summary="fail_summary"),
    ]
    resume = next(b for b in panels[0]["children"][0]["children"] if b["name"] == "Resume")
    resume["id"] = "pause_resume"
    # Escape (the phone's back button) and pad B leave the pause as they entered it.
    resume["components"][2]["hotkey"] = "Escape"
    canvas = node("Canvas", [{"type": "Canvas", "sortingOrder": 0},
                             {"type": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize",
                              "referenceResolution": [1280, 720], "matchWidthOrHeight": 0.5}, stretch()],
                  # The time's-up banner comes with the fail panel: drawn after it, above its dimming.
                  top + [brief, controls_card(), minimap, controls] + panels + [timeup], id="canvas")
    return canvas


def controls_children():
    def pad(name, caption, anchor, pos, key, size=54, fill="#ffffff30", outline="#ffffff80", sensitivity=3):
        return node(name, [rect(anchor, (130, 130), pos, pivot=anchor), image(fill, 65, outline=outline),
                           {"type": "PointerHoldButton", "sensitivity": sensitivity}],
                    [node("Glyph", [stretch(), text(caption, size, "#ffffffdd", bold=True)])], id=f"ctl_{name.lower()}")
    kids = [
        pad("Left", "\u25c0", (0, 0), (40, 40), "Left"),
        pad("Right", "\u25b6", (0, 0), (200, 40), "Right"),
        pad("Accelerate", "\u25b2", (1, 0), (-300, 190), "Up"),
        pad("Reverse", "\u25bc", (1, 0), (-300, 40), "Down"),
        # Boost beside the throttle column, clear of the minimap; it acts the moment it is held.
        pad("Boost", "BOOST", (1, 0), (-450, 115), "Space", size=24, fill="#ff7a3d55", outline="#ffb08a", sensitivity=12),
    ]
    # Narrower than 16:9 (a tablet, 16:10) the boost pad beside the throttle would sit on the
    # boat: it goes on top of the throttle column there.
    kids[-1]["components"].append({"type": "NarrowPlacement", "MaxAspect": 1.75, "NarrowPosition": [-300, 340]})
    return kids


# How to drive, under the first level's briefing; the objective step of level 0 shows it.
CONTROLS = [
    ("KEYBOARD", ["W / S or \u2191 \u2193  throttle", "A / D or \u2190 \u2192  steer", "Space / Left Shift  boost",
                  "Esc  pause"]),
    ("GAMEPAD", ["Right trigger  throttle", "Left trigger  reverse", "Left stick / d-pad  steer", "A  boost",
                 "Start  pause"]),
    ("TOUCH", ["\u25b2 \u25bc  throttle", "\u25c0 \u25b6  steer", "BOOST pad  boost", "II  pause"]),
]


def controls_card():
    """The how-to-drive card of the first level, in a column at the left below the HUD boxes:
    keys and pad on a desktop, the touch pads on a touch screen (ControlsHint picks one and
    fades the card once the player has driven and steered)."""
    def section(title, lines, y, size=16):
        keys = 96 + 20 * (len(lines) > 4) if size == 16 else round(size * 1.2 * len(lines)) + 8
        return node(title.title(), [rect((0, 1), (230, keys + 32), (16, y), pivot=(0, 1))], [
            node("Title", [rect((0, 1), (230, 28), (0, 0), pivot=(0, 1)), text(title, 19, "#ffd166", "MiddleLeft", True)]),
            node("Keys", [rect((0, 1), (230, keys), (0, -30), pivot=(0, 1)),
                          text("\n".join(lines), size, "#ffffff", "UpperLeft", lineSpacing=1.2)]),
        ])
    (kt, kl), (gt, gl), (tt, tl) = CONTROLS
    desktop = node("Desktop", [stretch()], [section(kt, kl, -12), section(gt, gl, -138)], id="controls_desktop")
    # Bigger type on a phone, where the card is a hand's length away; the card shrinks to the one
    # column so that on a wide phone (a canvas under 660 high) it ends above the steering pads.
    touch = node("Touch", [stretch()], [section(tt, tl, -12, size=20)], id="controls_touch", active=False)
    return node("ControlsCard", [rect((0, 1), (262, 290), (24, -256), pivot=(0, 1)), image("#0d1b2ad9", 18),
                                 {"type": "CanvasGroup"},
                                 {"type": "ControlsHint", "desktop": "controls_desktop", "touch": "controls_touch",
                                  "touchHeight": 12 + 32 + round(20 * 1.2 * len(tl)) + 8 + 14}],
                [desktop, touch], id="controls_card", active=False)


# What the level's summary lists, beside the panel's buttons; LevelSummary fills the values.
SUMMARY_LINES = ["Time", "Damage dealt", "Damage taken", "Rams", "Best ram speed", "Pay"]


def summary_block(values_id, accent, badge=None):
    lines = "\n".join(SUMMARY_LINES)
    kids = [
        node("Labels", [rect((0, 1), (230, 190), (20, -14), pivot=(0, 1)),
                        text(lines, 22, "#c9d6e6", "UpperLeft", lineSpacing=1.3)]),
        node("Values", [rect((1, 1), (150, 190), (-20, -14), pivot=(1, 1)),
                        text("0:00\n0\n0\n0\n0\n+0", 22, "#ffffff", "UpperRight", True, lineSpacing=1.3)], id=values_id),
    ]
    block = node("Summary", [rect((0.5, 1), (400, 210), (210, -170), pivot=(0.5, 1)), image("#0d1b2acc", 18, outline=accent)],
                 kids)
    out = [block]
    if badge:
        out.append(node("NewBest", [rect((0.5, 1), (400, 36), (210, -392), pivot=(0.5, 1)),
                                    text("NEW BEST TIME!", 24, "#ffd166", bold=True)], id=badge, active=False))
    return out


# RAM ASSIST can be switched mid-level from the pause panel; it reads ON or OFF, never both.
def ram_assist_row():
    # Finger-sized: a 36-high switch is under 4 mm on a phone.
    toggle = node("Toggle", [rect((1, 0.5), (88, 52), (0, 0), pivot=(1, 0.5)), image("#ffffff22", 26, shadow=False),
                             {"type": "Toggle", "graphic": "pause_ram_check", "offGraphic": "pause_ram_off", "isOn": True,
                              "onValueChanged": [bind("pause_panel", "Settings", "OnRamAssistChange")]}], [
        node("Off", [stretch(), text("OFF", 18, "#9fb3c8", bold=True)], id="pause_ram_off"),
        node("Check", [rect((0.5, 0.5), (78, 42)), image("#1fc7c1", 21, gradient="#7ff0ea", shadow=False, raycastTarget=False)],
             [node("Tick", [stretch(), text("ON", 18, "#06222a", bold=True)])], id="pause_ram_check"),
    ], id="pause_ram_toggle")
    return node("RamAssist", [rect((0.5, 1), (340, 52), (0, 0), pivot=(0.5, 1))], [
        node("Label", [rect((0, 0.5), (260, 36), (0, 0), pivot=(0, 0.5)), text("RAM ASSIST", 24, "#ffffff", "MiddleLeft", True)]),
        toggle])


def panel(name, title, accent, buttons, id, subtitle=None, summary=None, badge=None, extra=None):
    kids = [node("Title", [rect((0.5, 1), (560, 80), (0, -30), pivot=(0.5, 1)), text(title, 52, "#ffffff", bold=True)])]
    if subtitle:
        kids.append(node("Subtitle", [rect((0.5, 1), (560, 40), (0, -110), pivot=(0.5, 1)), text(subtitle, 26, "#ffd166")]))
    # With a summary the buttons make the left column and the summary the right one.
    x = -230 if summary else 0
    y = -170
    for caption, binds, color, grad in buttons:
        kids.append(button(caption.title().replace(" ", ""), caption, rect((0.5, 1), (340, 72), (x, y), pivot=(0.5, 1)),
                           binds, color=color, gradient=grad))
        y -= 92
    if extra:
        extra["components"][0]["anchoredPosition"] = [x, y - 6]
        kids.append(extra)
        y -= 64
    height = -y + 20
    width = 620
    if summary:
        kids += summary_block(summary, accent, badge)
        height = max(height, 170 + 210 + (64 if badge else 30))
        width = 960
    box = node("Box", [rect((0.5, 0.5), (width, height)), image("#102a43f2", 28, gradient="#0b1e30f2", outline=accent)], kids)
    # The arrow keys and the d-pad walk the panel's buttons; Return or pad A presses one.
    comps = [stretch(), image("#00000099", 0, shadow=False), {"type": "FocusGroup"}]
    if extra:
        comps.append({"type": "Settings", "IsMainMenu": False, "RamAssistToggle": "pause_ram_toggle"})
    return node(name, comps, [box], id=id, active=False)


if __name__ == "__main__":
    out = os.path.join(ROOT, "assets/scenes/GamePlay.json")
    with open(out, "w") as f:
        json.dump(build(), f, indent=1, ensure_ascii=False)
        f.write("\n")
    print("wrote", out, "with", HAVE)
