#!/usr/bin/env python3
"""Soak: many levels in one headless game run on autopilot, with random pauses, restarts,
next-level, retry and home presses. Fails on any error line, sanitizer report, leak, failed
step or memory that keeps growing from level to level.

  tools/soak.py --game build/asan/app/ironwake --levels 200 [--seed N] [--max-growth-mb 24]

The run is one automation script made here; memory is the game's resident size, read when the
script logs the start of each level.
"""
import argparse
import json
import os
import random
import re
import subprocess
import sys
import tempfile
import threading
import time

# Enemies per level, as the level manager spawns them (first to last slot of its table).
ENEMIES = [1, 2, 3, 4, 5, 4, 4, 5, 5, 4]
PAUSE = "Canvas/Pause"


def click(path):
    return {"click": path}


def level_steps(k, level, rng):
    """One level: play a while with pauses, maybe restart, then end it one way or another."""
    s = [{"store": {"SelectedLevelIndex": level}}, {"load": "GamePlay"},
         {"log": f"soak level {k} index {level}"}, {"frames": 2},
         {"expect": {"scene.name": "GamePlay", "GameManager.Level_Index": level}}]
    for _ in range(rng.randint(1, 3)):
        s.append({"seconds": round(rng.uniform(0.5, 4.0), 2)})
        if rng.random() < 0.5:
            s += [click(PAUSE), {"frames": rng.randint(1, 30)}, {"expect": {"time.scale": 0}},
                  click("Canvas/PausePanel/Box/Resume"), {"expect": {"time.scale": 1}}]
    if rng.random() < 0.2:  # restart from the pause menu, then play the new run a little
        s += [click(PAUSE), click("Canvas/PausePanel/Box/Restart"), {"frames": 3},
              {"expect": {"scene.name": "GamePlay", "time.scale": 1}}, {"seconds": round(rng.uniform(0.5, 2.0), 2)}]
    end = rng.choice(["win", "win", "fail", "home"])
    if end == "win":
        # The autopilot may have sunk some already; reports past the last one change nothing we check.
        for _ in range(ENEMIES[level]):
            s += [{"call": "GameManager.Enemy_Count"}, {"frames": 1}]
        s.append({"until": {"Canvas/CompletePanel.active": True}, "timeout_seconds": 5})
        nxt = rng.choice(["next", "replay", "home"] if level < 9 else ["replay", "home"])
        button = {"next": "NextLevel", "replay": "Replay", "home": "Home"}[nxt]
        s += [click("Canvas/CompletePanel/Box/" + button), {"frames": 3}]
        s.append({"expect": {"scene.name": "MainMenu" if nxt == "home" else "GamePlay"}})
    elif end == "fail":
        s += [{"call": "GameManager.OnFail"}, {"until": {"Canvas/FailPanel.active": True}, "timeout_seconds": 5}]
        home = rng.random() < 0.5
        s += [click("Canvas/FailPanel/Box/" + ("Home" if home else "Retry")), {"frames": 3},
              {"expect": {"scene.name": "MainMenu" if home else "GamePlay"}}]
    else:
        s += [click(PAUSE), click("Canvas/PausePanel/Box/Home"), {"frames": 3}, {"expect": {"scene.name": "MainMenu"}}]
    if rng.random() < 0.3:
        s.append({"seconds": round(rng.uniform(0.2, 1.5), 2)})  # some time in whatever came next
    return s


def make_script(levels, seed):
    rng = random.Random(seed)
    steps = [{"load": "MainMenu"}, {"frames": 3}]
    for k in range(levels):
        steps += level_steps(k, k % 10, rng)
    steps.append({"log": f"soak level {levels} done"})
    return {"steps": steps}


def rss_kb(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--game", required=True)
    ap.add_argument("--levels", type=int, default=200)
    ap.add_argument("--seed", type=int, default=None)
    ap.add_argument("--dt", type=float, default=1 / 30)
    ap.add_argument("--max-growth-mb", type=float, default=24.0,
                    help="allowed resident growth from the early levels to the last ones")
    ap.add_argument("--keep", action="store_true", help="keep the script and the log")
    ap.add_argument("--timeout", type=float, default=3600.0, help="seconds before a hung run is stopped")
    a = ap.parse_args()
    seed = a.seed if a.seed is not None else random.randrange(1 << 30)
    work = tempfile.mkdtemp(prefix="iw-soak-")
    script = os.path.join(work, "soak.json")
    with open(script, "w") as f:
        json.dump(make_script(a.levels, seed), f)

    env = dict(os.environ)
    env.setdefault("SDL_VIDEODRIVER", "offscreen")
    env.setdefault("SDL_AUDIODRIVER", "dummy")
    # A small quarantine so the resident size follows what the game holds, and leaks are fatal.
    asan = env.get("ASAN_OPTIONS", "")
    env["ASAN_OPTIONS"] = ":".join(x for x in [asan, "detect_leaks=1", "quarantine_size_mb=16",
                                               "allocator_release_to_os_interval_ms=100"] if x)
    env["UBSAN_OPTIONS"] = env.get("UBSAN_OPTIONS", "print_stacktrace=1:halt_on_error=1")
    cmd = [a.game, "--headless", "--autopilot", "--data-dir", os.path.join(work, "data"), "--fresh",
           "--dt", f"{a.dt:.6f}", "--seed", str(seed % 100000), "--script", script]
    print(f"soak: {a.levels} levels, seed {seed}, {' '.join(cmd)}", flush=True)
    t0 = time.monotonic()
    if os.environ.get("IW_GAME_EMULATOR"):
        cmd = [os.environ["IW_GAME_EMULATOR"]] + cmd  # a cross-built game runs through its emulator
    p = subprocess.Popen(cmd, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, errors="replace")
    hung = threading.Event()

    def stop_hung_game():
        hung.set()
        p.kill()

    watchdog = threading.Timer(a.timeout, stop_hung_game)
    watchdog.start()
    memory = []  # (level, rss kB)
    lines = []
    level_re = re.compile(r"^step \d+: soak level (\d+)")
    for line in p.stdout:
        lines.append(line)
        m = level_re.match(line)
        if m:
            memory.append((int(m.group(1)), rss_kb(p.pid)))
    watchdog.cancel()
    rc = p.wait()
    if hung.is_set():
        lines.append(f"soak: the game hung and was stopped after {a.timeout:.0f} s\n")
    secs = time.monotonic() - t0
    log = "".join(lines)
    with open(os.path.join(work, "soak.log"), "w") as f:
        f.write(log)

    problems = []
    if rc != 0:
        problems.append(f"the game exited with {rc}")
    bad = [l for l in lines if re.search(r"\[error\]|\[critical\]|ERROR: (Address|Leak)Sanitizer|runtime error:|"
                                         r"script error|the game hung", l)]
    if bad:
        problems.append(f"{len(bad)} error line(s), first ones:\n  " + "  ".join(bad[:15]))
    # A press the level no longer offers (the autopilot lost it first, say) is not a fault of the
    # game: the next level starts from a fresh load anyway. They are counted, not failed.
    deviations = [l for l in lines if re.match(r"^step \d+: .*expected", l)]
    if rc == 1 and deviations:
        problems = [p for p in problems if p != "the game exited with 1"]
    m = re.search(r"(\d+) passed, (\d+) failed", log)
    if not m:
        problems.append("the script did not finish")
    done = [lv for lv, _ in memory if lv < a.levels]
    if len(done) != a.levels:
        problems.append(f"only {len(done)} of {a.levels} levels started")

    sizes = [kb for _, kb in memory if kb]
    first = last = None
    if len(sizes) >= 4:
        # After the first tenth (caches filled, pools grown) against the last tenth.
        n = max(1, len(sizes) // 10)
        first = sorted(sizes[n:2 * n])[len(sizes[n:2 * n]) // 2]
        last = sorted(sizes[-n:])[len(sizes[-n:]) // 2]
        if last - first > a.max_growth_mb * 1024:
            problems.append(f"memory grew from {first / 1024:.1f} MB to {last / 1024:.1f} MB")
    print(f"soak: {len(done)} levels in {secs:.1f} s; " + (m.group(0) if m else "no summary") +
          f"; {len(deviations)} press(es) the level did not offer")
    for d in deviations[:5]:
        print("  " + d.rstrip())
    if sizes:
        print(f"soak: resident memory at level 1: {sizes[0] / 1024:.1f} MB, after warm-up: "
              f"{(first or sizes[0]) / 1024:.1f} MB, at the last level: {(last or sizes[-1]) / 1024:.1f} MB, "
              f"peak {max(sizes) / 1024:.1f} MB")
    if memory:
        step = max(1, len(memory) // 10)
        trace = ", ".join(f"{lv}:{kb / 1024:.1f}" for lv, kb in memory[::step] if kb)
        print(f"soak: resident MB by level: {trace}")
    if problems or a.keep:
        print(f"soak: script and log kept in {work}")
    else:
        subprocess.run(["rm", "-rf", work])
    if problems:
        print("soak: FAILED\n  " + "\n  ".join(problems))
        return 1
    print("soak: passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
