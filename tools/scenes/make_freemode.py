#!/usr/bin/env python3
"""Writes the free-mode scenes and the ramp track templates:

  assets/templates/Track_Ramp.json       one ramp piece (deck, rails, sockets, checkpoint gate)
  assets/templates/Track_CountDown.json  the off-track countdown display
  assets/scenes/FreeModeScene.json       open sea, the chosen boat and enemies, a ramp track
  assets/scenes/RampEditor.json          the track builder

The piece is written by one function so the template and the scenes' inline pieces always
match; the track root stands at the same place in both scenes, so a track finished in the
editor appears in the free mode where it was built.
"""
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from ui import bind, button, image, node, rect, stretch, text  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))

PIECE_LENGTH = 10.0
PIECE_WIDTH = 7.0
DECK = 0.6
TRACK_ROOT = [0.0, -1.0, 30.0]   # deck top a metre under the calm surface: boats slide on
TILT_STEP = -15.0
# The free mode's own track (tilt levels per piece); the last piece is the finish.
DEFAULT_TRACK = [1, 1, 2, 2]
DECK_COLOR, RAIL_COLOR, STRIPE_COLOR = "#f28c28", "#d62839", "#fdf6e3"
GATE_COLORS = {"Score": "#2a9d8f", "LastPoint": "#e9c46a", "CityGround": "#8d99ae"}


def e(name, comps=(), children=(), id=None, pos=None, euler=None, scale=None, active=True, tag=None):
    n = {"name": name, "components": list(comps)}
    if id:
        n["id"] = id
    if pos is not None:
        n["position"] = [round(v, 4) for v in pos]
    if euler is not None:
        n["euler"] = [round(v, 4) for v in euler]
    if scale is not None:
        n["scale"] = [round(v, 4) for v in scale]
    if not active:
        n["active"] = False
    if tag:
        n["tag"] = tag
    if children:
        n["children"] = list(children)
    return n


def mesh(kind, color, **kw):
    m = {"type": "MeshRenderer", "mesh": kind, "material": "lit", "color": color}
    m.update(kw)
    return m


def solid(friction=0.1):
    return {"type": "BoxCollider", "size": [1, 1, 1], "layer": 5, "material": {"friction": friction, "bounciness": 0.0}}


def piece_parts(p, checkpoint="Score"):
    """Components and children of one ramp piece; its origin is the near end of the deck top."""
    L, W, T = PIECE_LENGTH, PIECE_WIDTH, DECK
    comps = [{"type": "TrackSocketHolder", "NextPointRef": f"{p}next", "PrevPointRef": f"{p}prev"}]
    kids = [
        # The deck drives the boat up it: out of the water its propeller pushes nothing.
        e("Deck", [mesh("cube", DECK_COLOR), solid(), {"type": "RampDeck"}], pos=[0, -T / 2, L / 2], scale=[W, T, L]),
        e("Keel", [mesh("cube", "#264653")], pos=[0, -T - 0.35, L / 2], scale=[W * 0.55, 0.7, L * 0.98]),
        e("StripeLeft", [mesh("cube", STRIPE_COLOR)], pos=[-W / 2 + 0.45, 0.012, L / 2], scale=[0.25, 0.03, L]),
        e("StripeRight", [mesh("cube", STRIPE_COLOR)], pos=[W / 2 - 0.45, 0.012, L / 2], scale=[0.25, 0.03, L]),
        e("Arrow", [mesh("cube", STRIPE_COLOR)], pos=[0, 0.012, L * 0.25], scale=[0.5, 0.03, 2.2]),
        e("RailLeft", [mesh("cube", RAIL_COLOR), solid(0.05)], pos=[-W / 2 - 0.2, 0.35, L / 2], scale=[0.4, 0.7, L]),
        e("RailRight", [mesh("cube", RAIL_COLOR), solid(0.05)], pos=[W / 2 + 0.2, 0.35, L / 2], scale=[0.4, 0.7, L]),
        e("PrevPoint", id=f"{p}prev", pos=[0, 0, 0]),
        e("NextPoint", id=f"{p}next", pos=[0, 0, L]),
        e("CheckPoint", [
            {"type": "BoxCollider", "isTrigger": True, "size": [W, 5, 1.2], "center": [0, 2.5, 0]},
            # "type" names the component in scene files, so the checkpoint's kind goes in as checkpointType.
            {"type": "CheckPoint", "checkpointType": checkpoint},
            {"type": "CheckPointLook", "Gate": f"{p}gate", "Banner": f"{p}banner"},
        ], [
            e("PostLeft", [mesh("cylinder", "#fdf6e3")], pos=[-W / 2 - 0.9, 2.5, 0], scale=[0.45, 2.5, 0.45]),
            e("PostRight", [mesh("cylinder", "#fdf6e3")], pos=[W / 2 + 0.9, 2.5, 0], scale=[0.45, 2.5, 0.45]),
            e("Banner", [mesh("cube", GATE_COLORS[checkpoint])], id=f"{p}banner", pos=[0, 5.1, 0],
              scale=[W + 2.4, 0.8, 0.3]),
            e("Flag", [mesh("cube", RAIL_COLOR)], pos=[0, 5.85, 0], scale=[1.2, 0.7, 0.12]),
        ], id=f"{p}gate", pos=[0, 0, L / 2]),
    ]
    return comps, kids


def rot_x(deg, v):
    a = math.radians(deg)
    x, y, z = v
    # Euler (a, 0, 0): forward (0, 0, 1) turns into (0, -sin a, cos a).
    return [x, y * math.cos(a) - z * math.sin(a), y * math.sin(a) + z * math.cos(a)]


def chain(levels):
    """World positions and pitch angles of chained pieces starting at the track root."""
    out, pos = [], list(TRACK_ROOT)
    for lv in levels:
        ang = lv * TILT_STEP
        out.append((list(pos), ang))
        d = rot_x(ang, [0, 0, PIECE_LENGTH])
        pos = [pos[i] + d[i] for i in range(3)]
    return out


def track_root(levels, with_list):
    """The track root (the base piece with FirstTrack) and, below it, the further pieces."""
    placed = chain(levels)
    n = len(levels)
    kinds = ["Score"] * n
    if n > 1:
        kinds[-1] = "LastPoint"
    comps, kids = piece_parts("p0_", kinds[0])
    base_pos, base_ang = placed[0]
    for i in range(1, n):
        pos, ang = placed[i]
        rel = [pos[k] - base_pos[k] for k in range(3)]
        local = rot_x(-base_ang, rel)
        pc, pk = piece_parts(f"p{i}_", kinds[i])
        kids.append(e(f"Track_Ramp{i}", pc, pk, id=f"piece{i}", pos=local, euler=[ang - base_ang, 0, 0]))
    first = {"type": "FirstTrack", "CountDownTemplate": "Track_CountDown"}
    if with_list:
        # As the editor leaves it: the root and every piece but the newest.
        first["AllTracks"] = ["track"] + [f"piece{i}" for i in range(1, n - 1)]
    return e("Track", comps + [first], kids, id="track", pos=base_pos, euler=[base_ang, 0, 0]), kinds


def environment():
    sun = e("Sun", [{"type": "Light", "color": [1.0, 0.95, 0.85], "intensity": 1.15}], id="sun", euler=[30, 215, 0])
    return [
        e("Environment", [{"type": "Environment", "ambient": [0.42, 0.5, 0.6], "skyTop": [0.16, 0.36, 0.72],
                           "skyHorizon": [0.72, 0.83, 0.92], "skyBottom": [0.5, 0.6, 0.68],
                           "sunSize": 0.025, "sunGlow": 10}], id="env"),
        sun,
        e("Ocean", [{"type": "Ocean", "mat": "OceanWater", "sun": "sun"}], id="ocean"),
        e("RampHolder", [{"type": "CustomizedRampHolder"}], id="holder"),
    ]


def canvas(children):
    return node("Canvas", [{"type": "Canvas", "sortingOrder": 0},
                           {"type": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize",
                            "referenceResolution": [1280, 720], "matchWidthOrHeight": 0.5}, stretch()],
                children, id="canvas")


def readout(name, caption, value_id, y, color, dot):
    return node(name, [rect((0, 1), (300, 64), (24, y), pivot=(0, 1)), image("#0d1b2acc", 16)], [
        node("Dot", [rect((0, 0.5), (32, 32), (14, 0), pivot=(0, 0.5)), image(dot, 16, shadow=False, outline="#00000040")]),
        node("Caption", [rect((0, 0.5), (100, 40), (54, 0), pivot=(0, 0.5)), text(caption, 18, color, "MiddleLeft", True)]),
        node("Amount", [rect((1, 0.5), (120, 56), (-14, 0), pivot=(1, 0.5)), text(" 0", 34, "#ffffff", "MiddleRight", True)],
             id=value_id),
    ])


def pads():
    def pad(name, glyph, anchor, pos):
        return node(name, [rect(anchor, (130, 130), pos, pivot=anchor), image("#ffffff30", 65, outline="#ffffff80"),
                           {"type": "HoldButton"}],
                    [node("Glyph", [stretch(), text(glyph, 54, "#ffffffdd", bold=True)])], id=f"ctl_{name.lower()}")
    kids = [pad("Left", "\u25c0", (0, 0), (40, 40)), pad("Right", "\u25b6", (0, 0), (200, 40)),
            pad("Accelerate", "\u25b2", (1, 0), (-40, 190)), pad("Reverse", "\u25bc", (1, 0), (-40, 40))]
    # Boost, as in a level: beside the throttle, in the thumb's reach.
    boost = pad("Boost", "BOOST", (1, 0), (-190, 115))
    boost["components"][0]["sizeDelta"] = [120, 120]
    boost["children"][0]["components"][1]["fontSize"] = 24
    kids.append(boost)
    # Faded back on a desktop, where the keys or a pad drive, like a level's pads.
    return node("DriveControls", [stretch(), {"type": "DriveControls", "accelerate": "ctl_accelerate",
                                              "reverse": "ctl_reverse", "left": "ctl_left", "right": "ctl_right",
                                              "boostButton": "ctl_boost"},
                                  {"type": "CanvasGroup"}, {"type": "TouchControlsFade"}],
                kids, id="controls")


def tracks_panel():
    """MY TRACKS in the free mode: ten rows for the saved tracks, the scene's own track, close."""
    rows = []
    for i in range(10):
        col, line = i % 2, i // 2
        rows.append(node(f"Row{i}", [rect((0.5, 1), (340, 64), (-176 + col * 352, -96 - line * 76), pivot=(0.5, 1)),
                                     image("#1b2f45", 16, gradient="#14263a", shadow=False, outline="#ffffff30"),
                                     {"type": "Button", "onClick": [bind("freemode", "SavedTrackList", "RideRow", i)]}],
                         [node("Clip", [rect((0.5, 0.5), (312, 60)), {"type": "RectMask2D"}], [
                             node("Name", [rect((0, 1), (312, 34), (0, -4), pivot=(0, 1)),
                                           text("", 20, "#ffffff", "MiddleLeft", True, wrap=False)]),
                             node("Pieces", [rect((0, 0), (312, 24), (0, 4), pivot=(0, 0)),
                                             text("", 15, "#8ecae6", "MiddleLeft", True, wrap=False)])])],
                         id=f"track_row{i}", active=False))
    dialog = node("Dialog", [rect((0.5, 0.5), (760, 560), (0, -10)), image("#0d1b2af2", 24, outline="#ffffff30")], [
        node("Title", [rect((0.5, 1), (600, 60), (0, -22), pivot=(0.5, 1)), text("MY TRACKS", 36, "#ffffff", bold=True)]),
        node("Empty", [rect((0.5, 0.5), (640, 90), (0, 40)),
                       text("No saved tracks yet: build one in the RAMP EDITOR and press SAVE.", 22, "#ffffffb0",
                            wrap=True)], id="tracks_empty"),
        *rows,
        button("Own", "FREE RIDE TRACK", rect((0.5, 0), (300, 68), (-162, 28), pivot=(0.5, 0)),
               [bind("freemode", "SavedTrackList", "RideDefault")], color="#2a9d8f", gradient="#1f776c", size=22,
               id="own_track_button"),
        button("Close", "CLOSE", rect((0.5, 0), (300, 68), (162, 28), pivot=(0.5, 0)),
               [bind("freemode", "SavedTrackList", "Close")], color="#7f8c8d", gradient="#5d6d6e", size=22,
               hotkey="Escape", id="tracks_close"),
    ])
    # The arrow keys and the d-pad walk the rows and the two buttons; pad B closes.
    return node("TracksPanel", [stretch(), image("#00000090", 0, shadow=False), {"type": "FocusGroup"}], [dialog],
                id="tracks_panel", active=False)


def menu_panel():
    """The free ride's menu: the game waits; the keys and the pad walk its buttons."""
    rows = [("Resume", "RESUME", bind("freemode", "FreeModePause", "Close"), "#27ae60", "#1e8449", "Escape", "menu_resume"),
            ("Tracks", "MY TRACKS", bind("freemode", "SavedTrackList", "Open"), "#34495e", "#22313f", None, None),
            ("RampEditor", "RAMP EDITOR", bind("freemode", "FreeModeNavigation", "OpenRampEditor"), "#e76f51", "#c4553b",
             None, None),
            ("Home", "HOME", bind("freemode", "FreeModeNavigation", "Home"), "#7f8c8d", "#5d6d6e", None, None)]
    kids = [node("Title", [rect((0.5, 1), (400, 70), (0, -24), pivot=(0.5, 1)), text("PAUSED", 44, "#ffffff", bold=True)])]
    for i, (name, caption, b, col, grad, key, bid) in enumerate(rows):
        binds = [b] if name != "Tracks" else [bind("freemode", "FreeModePause", "Close"), b]
        kids.append(button(name, caption, rect((0.5, 1), (320, 68), (0, -110 - i * 84), pivot=(0.5, 1)), binds,
                           color=col, gradient=grad, size=24, hotkey=key, id=bid))
    dialog = node("Dialog", [rect((0.5, 0.5), (420, 470)), image("#0d1b2af2", 24, outline="#ffffff30")], kids)
    return node("MenuPanel", [stretch(), image("#00000090", 0, shadow=False),
                              {"type": "FocusGroup", "firstSelected": "menu_resume"}], [dialog],
                id="menu_panel", active=False)


def free_mode_scene():
    ents = environment()
    cam = e("MainCamera", [{"type": "Camera", "fieldOfView": 60, "nearClipPlane": 0.3, "farClipPlane": 1500},
                           {"type": "OceanCamera"},
                           {"type": "CausticsImageEffect", "mat": "Caustics", "sun": "sun"},
                           {"type": "FollowCamera"}], id="cam", tag="MainCamera", pos=[0, 6, -62])
    ents.append(cam)
    ents.append(e("PlayerSpawns", [], [e("Start0", id="pspawn0", pos=[0, 0.3, -45], euler=[0, 0, 0])]))
    slots = []
    for k in range(10):
        # Around the bay, clear of the track's run-up and landing lane.
        a = math.radians(60 + k * 24)
        slots.append(e(f"Slot{k}", id=f"espawn{k}", pos=[round(110 * math.sin(a), 2), 0.3, round(110 * math.cos(a), 2)],
                       euler=[0, round((math.degrees(a) + 180) % 360, 1), 0]))
    ents.append(e("EnemySpawns", [], slots))
    track, kinds = track_root(DEFAULT_TRACK, with_list=True)
    ents.append(track)
    # Landing lane buoys after the jump.
    buoys = []
    for i in range(8):
        side = -1 if i % 2 else 1
        b = e(f"Buoy{i}", [mesh("cylinder", "#f2d230" if i % 4 < 2 else "#d8462a")],
              pos=[side * 12, 0.3, 110 + (i // 2) * 30], scale=[1.4, 1.6, 1.4])
        buoys.append(b)
    ents.append(e("LandingLane", [], buoys))
    # Edge arrows toward enemies out of view; they and the lock markers keep clear of the HUD boxes
    # (readouts top left, the ride's buttons top right).
    ents.append(e("EnemyArrows", [{"type": "EnemyArrows", "KeepOut": [[0, 0, 340, 170], [990, 0, 290, 270]]}],
                  id="enemy_arrows"))
    ents.append(e("GameManager", [{"type": "Free_Mode_GameManager", "Player_Spawn": ["pspawn0"],
                                   "Player_Vehicles": [f"PlayerBoat_{i}" for i in range(4)],
                                   "Enemy_Vehicles": [f"EnemyBoat_{k % 4}" for k in range(10)],
                                   "Enemy_Spawn": [f"espawn{k}" for k in range(10)]}], id="gm"))
    ents.append(e("FreeMode", [{"type": "FreeModeTrack", "DefaultTrack": "track", "TrackTemplate": "Track_Ramp"},
                               {"type": "FreeModeNavigation"},
                               {"type": "SavedTrackList", "Track": "freemode", "Panel": "tracks_panel",
                                "Rows": [f"track_row{i}" for i in range(10)], "EmptyText": "tracks_empty",
                                "NowText": "riding_text", "Hud": "hud_buttons"},
                               {"type": "FreeModePause", "Panel": "menu_panel", "Hud": "hud_buttons"},
                               {"type": "PadShortcut", "Buttons": ["menu_resume", "menu_button"], "Control": "Start"},
                               {"type": "FreeModeHud", "CurrencyText": "currency_text", "SessionText": "session_text"}],
                  id="freemode"))
    hud_buttons = node("HudButtons", [stretch()], [
        button("RampEditor", "RAMP EDITOR", rect((1, 1), (250, 72), (-24, -20), pivot=(1, 1)),
               [bind("freemode", "FreeModeNavigation", "OpenRampEditor")], color="#e76f51", gradient="#c4553b",
               size=26, hotkey="E", id="editor_button"),
        button("Menu", "MENU", rect((1, 1), (250, 72), (-24, -104), pivot=(1, 1)),
               [bind("freemode", "FreeModePause", "Open")], color="#7f8c8d", gradient="#5d6d6e", size=26,
               hotkey="Escape", id="menu_button"),
        button("Tracks", "MY TRACKS", rect((1, 1), (250, 72), (-24, -188), pivot=(1, 1)),
               [bind("freemode", "SavedTrackList", "Open")], color="#34495e", gradient="#22313f", size=26,
               hotkey="T", id="tracks_button"),
    ], id="hud_buttons")
    ui = [
        readout("CurrencyBox", "BALANCE", "currency_text", -20, "#ffd166", "#ffd166"),
        readout("PointsBox", "POINTS", "session_text", -96, "#8ecae6", "#2a9d8f"),
        node("Title", [rect((0.5, 1), (460, 56), (0, -20), pivot=(0.5, 1)), image("#0d1b2ab3", 18)],
             [node("Text", [stretch(), text("FREE RIDE", 30, "#ffffff", bold=True)])]),
        hud_buttons,
        node("Riding", [rect((0.5, 1), (460, 34), (0, -80), pivot=(0.5, 1))],
             [node("Text", [stretch(), text("", 20, "#ffe8a3", bold=True)], id="riding_text")]),
        pads(),
        menu_panel(),
        tracks_panel(),
    ]
    ents.append(canvas(ui))
    return {"entities": ents}


def leave_prompt():
    """Asked before an unsaved track is thrown away. Staying is the bright, focused choice; Escape
    and pad B stay too."""
    g = ("editor", "EditorLeaveGuard")
    dialog = node("Dialog", [rect((0.5, 0.5), (640, 330)), image("#0d1b2af2", 24, outline="#ffffff30")], [
        node("Question", [rect((0.5, 1), (580, 56), (0, -24), pivot=(0.5, 1)),
                          text("Leave without saving your track?", 30, "#ffffff", bold=True)], id="leave_question"),
        node("Sub", [rect((0.5, 1), (580, 30), (0, -80), pivot=(0.5, 1)),
                     text("SAVE & LEAVE keeps it in MY TRACKS.", 20, "#ffffffb0")]),
        button("Stay", "KEEP BUILDING", rect((0.5, 0), (560, 72), (0, 116), pivot=(0.5, 0)), [bind(*g, "KeepBuilding")],
               color="#27ae60", gradient="#1e8449", size=26, hotkey="Escape", id="leave_stay"),
        button("SaveLeave", "SAVE & LEAVE", rect((0.5, 0), (272, 64), (-144, 28), pivot=(0.5, 0)), [bind(*g, "SaveAndLeave")],
               color="#34495e", gradient="#22313f", size=22, id="leave_save"),
        node("Leave", [rect((0.5, 0), (272, 64), (144, 28), pivot=(0.5, 0)), image("#ffffff1f", 12, gradient="#ffffff08",
                                                                                     shadow=False, outline="#ffffff40"),
                       {"type": "Button", "onClick": [bind(*g, "LeaveAnyway")]}],
             [node("Text", [stretch(), text("LEAVE", 22, "#ffffff", bold=True)], id="leave_label")], id="leave_go"),
    ])
    return node("LeavePrompt", [stretch(), image("#000000a0", 0, shadow=False),
                                {"type": "FocusGroup", "firstSelected": "leave_stay"}], [dialog],
                id="leave_prompt", active=False)


def ramp_editor_scene():
    ents = environment()
    ents.append(e("CamTarget", id="camtarget", pos=TRACK_ROOT))
    ents.append(e("EditorCamera", [{"type": "Camera", "fieldOfView": 55, "nearClipPlane": 0.3, "farClipPlane": 1500},
                                   {"type": "OceanCamera"},
                                   {"type": "TrackEditorCamera", "target": "camtarget", "offset": [18, 11, -16],
                                    "lookOffset": [0, 1.5, 6]}],
                  id="cam", tag="MainCamera", pos=[18, 10, 14]))
    track, _ = track_root([0], with_list=False)
    ents.append(track)
    ents.append(e("Editor", [{"type": "AdditionalWorks", "TrackTemplate": "Track_Ramp", "FirstTrack": "track",
                              "Ramp": "track", "MaxTrackLimit": 30, "PlusBtn": "plus_button",
                              "MinusBtn": "minus_button", "AttachBtn": "attach_button", "OtherCamTarget": "camtarget"},
                             {"type": "RampEditorHud", "Editor": "editor", "PiecesText": "pieces_text",
                              "TiltText": "tilt_text", "HintText": "hint_text"},
                             {"type": "FreeModeNavigation"},
                             {"type": "TrackCodes", "Editor": "editor", "MessageText": "track_message",
                              "NameField": "name_field"},
                             {"type": "EditorLeaveGuard", "Editor": "editor", "Codes": "editor", "Prompt": "leave_prompt",
                              "QuestionText": "leave_question", "LeaveLabel": "leave_label",
                              "Behind": ["save_button", "rename_button", "tracks_button", "share_button", "load_button",
                                         "plus_button", "minus_button", "attach_button", "done_button",
                                         "restart_button", "home_button"]}], id="editor"))

    def side_button(name, caption, op, y, color, grad, id, hotkey, active=True, target=("editor", "AdditionalWorks")):
        return button(name, caption, rect((1, 0.5), (260, 76), (-28, y), pivot=(1, 0.5)), [bind(target[0], target[1], op)],
                      color=color, gradient=grad, size=26, hotkey=hotkey, id=id, active=active)
    def track_button(name, caption, op, y, id, hotkey, width=300, x=24, size=24):
        return button(name, caption, rect((0, 0.5), (width, 64), (x, y), pivot=(0, 0.5)), [bind("editor", "TrackCodes", op)],
                      color="#34495e", gradient="#22313f", size=size, hotkey=hotkey, id=id)
    # The track's name: typed here, given by SAVE, changed by RENAME.
    name_field = node("TrackName", [rect((0, 0.5), (300, 64), (24, 150), pivot=(0, 0.5)),
                                    image("#0d1b2ae6", 18, outline="#ffe8a380"), {"type": "RectMask2D"},
                                    {"type": "TextField", "placeholder": "TRACK NAME", "maxLength": 24, "upperCase": True,
                                     "allowed": "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 -",
                                     "onSubmit": [bind("editor", "TrackCodes", "RenameFromField")]}],
                      [node("Text", [rect((0.5, 0.5), (280, 64)), text("", 20, "#ffe8a3", bold=True, wrap=False)])],
                      id="name_field")
    ui = [
        name_field,
        track_button("Save", "SAVE", "Save", 72, "save_button", "S", width=144),
        track_button("Rename", "RENAME", "RenameFromField", 72, "rename_button", None, width=144, x=180),
        track_button("Tracks", "MY TRACKS", "NextSaved", -6, "tracks_button", "T"),
        track_button("Share", "SHARE CODE", "Share", -84, "share_button", "C"),
        track_button("Load", "PASTE CODE", "Load", -162, "load_button", "V"),
        node("Message", [rect((0.5, 0), (760, 40), (0, 80), pivot=(0.5, 0))],
             [node("Text", [stretch(), text("", 22, "#ffe8a3")], id="track_message")]),
        node("Title", [rect((0.5, 1), (520, 64), (0, -20), pivot=(0.5, 1)), image("#0d1b2ab3", 20)],
             [node("Text", [stretch(), text("RAMP EDITOR", 34, "#ffffff", bold=True)])]),
        readout("PiecesBox", "PIECES", "pieces_text", -20, "#f4a261", "#f28c28"),
        readout("TiltBox", "TILT", "tilt_text", -96, "#8ecae6", "#2a9d8f"),
        node("Hint", [rect((0.5, 0), (760, 44), (0, 24), pivot=(0.5, 0)), image("#0d1b2a99", 14, shadow=False)],
             [node("Text", [stretch(), text("Tilt the newest piece, attach the next one, DONE to ride it", 20,
                                            "#ffffffcc")], id="hint_text")]),
        # The arrow keys and Return walk and press the buttons (the canvas is one focus group), so
        # the tilt and done keys are keys of their own.
        side_button("Plus", "\u25b2 TILT UP", "Plus", 190, "#2a9d8f", "#1f776c", "plus_button", "PageUp"),
        side_button("Minus", "\u25bc TILT DOWN", "Minus", 100, "#2a9d8f", "#1f776c", "minus_button", "PageDown", active=False),
        side_button("Attach", "+ ATTACH", "AttachAnOther", 10, "#2b7de9", "#1d5fb8", "attach_button", "Space"),
        side_button("Done", "\u2714 DONE", "Done", -80, "#27ae60", "#1e8449", "done_button", "D"),
        # RESTART and HOME (Escape, pad B) ask first when the track is not saved.
        side_button("Restart", "RESTART", "RestartTrack", -170, "#e67e22", "#ca6f1e", "restart_button", "R",
                    target=("editor", "EditorLeaveGuard")),
        button("Home", "HOME", rect((0, 0), (200, 68), (24, 24), pivot=(0, 0)), [bind("editor", "EditorLeaveGuard", "Home")],
               color="#7f8c8d", gradient="#5d6d6e", size=26, hotkey="Escape", id="home_button"),
        leave_prompt(),
    ]
    c = canvas(ui)
    c["components"].append({"type": "FocusGroup", "firstSelected": "attach_button"})
    ents.append(c)
    return {"entities": ents}


def piece_template():
    comps, kids = piece_parts("", "Score")
    return {"entity": e("Track_Ramp", comps, kids)}


def countdown_template():
    box = node("Box", [rect((0.5, 0.5), (640, 110), (0, 150)), image("#c0392bee", 24, outline="#ffffff60")], [
        node("Label", [stretch(), text("", 40, "#ffffff", "MiddleCenter", True)], id="cd_label")])
    root = node("Track_CountDown", [{"type": "Canvas", "sortingOrder": 5},
                                    {"type": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize",
                                     "referenceResolution": [1280, 720], "matchWidthOrHeight": 0.5}, stretch(),
                                    {"type": "TrackCountDown", "Label": "cd_label", "Seconds": 3}], [box], id="cd_root")
    return {"entity": root}


def write(rel, doc):
    out = os.path.join(ROOT, rel)
    with open(out, "w") as f:
        json.dump(doc, f, indent=1, ensure_ascii=False)
        f.write("\n")
    print("wrote", out)


if __name__ == "__main__":
    write("assets/templates/Track_Ramp.json", piece_template())
    write("assets/templates/Track_CountDown.json", countdown_template())
    write("assets/scenes/FreeModeScene.json", free_mode_scene())
    write("assets/scenes/RampEditor.json", ramp_editor_scene())
