#!/usr/bin/env bash
# Measures how the levels play, headless, over seeds 1..SEEDS (default 20), JOBS runs at a time
# (default 4, at most 8), and prints each figure against its goal:
#   human driver, levels 0-2 from level 0, no retries: share of the level runs won (>= 90 %), and
#     the median time of the level-0 wins (<= 60 game s);
#   expert driver, all ten levels: every level won in every seed, no restart on levels 0-4;
#   idle player on level 0: rammed within 20 s in every seed;
#   idle player, all ten levels: none won (enemies that ram a boat that never moves must not
#     sink themselves on it before the clock runs out);
#   no enemy dies in the first 10 s of a level without the player's boat having touched it;
#   the economy, from the balances the game prints: an expert run that wins each level at the
#     first try earns the second boat's price by level 4 (not by level 3) and then the third's
#     by level 8 (not by level 7); what a human who retries has then is shown beside it;
#   human driver on each level alone (no retries): share won, median win time and how the
#     losses happened (time up, boat rammed to pieces, mine); every level won at least once, and
#     none much easier than the one before.
# Usage: tools/driver_report.sh [BUILD_DIR]   (default build/default). Exit 1 if a goal is missed.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/default}
bin=$build/app/ironwake
[ -x "$bin" ] || { echo "driver_report: $bin is not built" >&2; exit 2; }
seeds=${SEEDS:-20}
jobs=${JOBS:-4}
[ "$jobs" -gt 8 ] && jobs=8
out=$(mktemp -d /tmp/iw-driver-report.XXXXXX)
trap 'rm -rf "$out"' EXIT
export SDL_AUDIODRIVER=dummy BIN=$bin OUT=$out

one() {  # one KIND SEED
  local kind=$1 s=$2 args
  case $kind in
    human) args=(--demo --driver human --level 0 --demo-levels 3 --demo-retries 0) ;;
    expert) args=(--demo --driver expert) ;;
    idle) args=(--demo --driver idle --level 0 --demo-levels 1 --demo-retries 0 --frames 1500) ;;
    idleall) args=(--demo --driver idle --level 0 --demo-levels 10 --demo-retries 0) ;;
    humanall) args=(--demo --driver human --level 0 --demo-levels 10 --demo-retries 5) ;;
    level[0-9]) args=(--demo --driver human --level "${kind#level}" --demo-levels 1 --demo-retries 0) ;;
  esac
  "$BIN" --headless --seed "$s" --data-dir "$OUT/data-$kind-$s" --fresh "${args[@]}" >"$OUT/$kind-$s.log" 2>&1 || true
  rm -rf "$OUT/data-$kind-$s"
}
export -f one
for kind in humanall human expert idle idleall level{0..9}; do
  for s in $(seq 1 "$seeds"); do echo "$kind $s"; done
done | xargs -P "$jobs" -n 2 bash -c 'one "$0" "$1"'

python3 - "$out" "$seeds" <<'PY'
import re, statistics, sys
out, seeds = sys.argv[1], int(sys.argv[2])
ok = True
def log(kind, s):
    return open(f"{out}/{kind}-{s}.log").read().splitlines()
def levels(lines):
    """(level, attempt, outcome, seconds) per level run, in order."""
    runs, cur = [], None
    for l in lines:
        m = re.match(r"level (\d) started: .*?(?:\(attempt (\d+)\))?$", l)
        if m: cur = [int(m.group(1)), int(m.group(2) or 1)]; continue
        m = re.match(r"level (\d) (complete|failed)(?: at ([\d.]+) s)?", l)
        if m and cur: runs.append((cur[0], cur[1], m.group(2), float(m.group(3) or 0))); cur = None
    return runs
def report(name, value, goal, good):
    global ok
    ok &= good
    print(f"{'ok  ' if good else 'MISS'} {name:<58} {value:>14}   goal {goal}")

early = []  # enemies destroyed untouched in a level's first 10 s
def scan_early(kind, s, lines):
    for l in lines:
        m = re.match(r"  enemy destroyed at ([\d.]+) s .*never touched by the player", l)
        if m and float(m.group(1)) < 10: early.append(f"{kind} seed {s} at {m.group(1)} s")

won = total = 0
l0 = []
for s in range(1, seeds + 1):
    lines = log("human", s); scan_early("human", s, lines)
    for lv, att, res, t in levels(lines):
        total += 1; won += res == "complete"
        if lv == 0 and res == "complete": l0.append(t)
share = 100.0 * won / total if total else 0
report(f"human: level runs 0-2 won ({won} of {total})", f"{share:.0f} %", ">= 90 %", share >= 90)
med = statistics.median(l0) if l0 else float("inf")
report(f"human: median level-0 win ({len(l0)} wins)", f"{med:.1f} s", "<= 60 s", med <= 60)

bad_seeds, restarts_early, lost = [], 0, 0
for s in range(1, seeds + 1):
    lines = log("expert", s); scan_early("expert", s, lines)
    runs = levels(lines)
    wins = {lv for lv, a, r, t in runs if r == "complete"}
    if wins != set(range(10)): bad_seeds.append(s); lost += 10 - len(wins)
    restarts_early += sum(1 for lv, a, r, t in runs if lv <= 4 and r == "failed")
report(f"expert: seeds with every level won", f"{seeds - len(bad_seeds)} of {seeds}", "all", not bad_seeds)
report("expert: restarts on levels 0-4 (all seeds)", str(restarts_early), "0", restarts_early == 0)

# Balance after each level won, per run; a run with a failed level before it earns more.
import json
prices = [c["price"] for c in json.load(open("assets/data/PlayerCars.json"))["cars"]]
def balances(lines):
    out, failed = {}, False
    for l in lines:
        if re.match(r"level \d failed", l): failed = True
        if m := re.match(r"level (\d) complete at [\d.]+ s, balance (\d+)", l): out[int(m.group(1))] = (int(m.group(2)), failed)
    return out
once = {}
for s in range(1, seeds + 1):
    for lv, (b, failed) in balances(log("expert", s)).items():
        if not failed: once.setdefault(lv, b)
if all(lv in once for lv in (3, 4, 7, 8)):
    good = once[3] < prices[1] <= once[4] and once[7] - prices[1] < prices[2] <= once[8] - prices[1]
    report("economy, each level won once: balance after levels 3/4/7/8",
           "/".join(str(once[lv]) for lv in (3, 4, 7, 8)), f"boats {prices[1]}, then {prices[2]}", good)
else:
    report("economy, each level won once: balance after levels 3/4/7/8", "no clean run", "a run", False)
retry = [balances(log("humanall", s)) for s in range(1, seeds + 1)]
def med(lv):
    v = [r[lv][0] for r in retry if lv in r]
    return f"{statistics.median(v):.0f}" if v else "-"
early2 = sum(1 for r in retry if 3 in r and r[3][0] >= prices[1])
early3 = sum(1 for r in retry if 7 in r and r[7][0] - prices[1] >= prices[2])
print(f"     human who retries (up to 5 times): median balance after levels 3/4/7/8 "
      f"{med(3)}/{med(4)}/{med(7)}/{med(8)}; second boat after level 3 in {early2}, third after level 7 in {early3} of {seeds}")

late = []
firsts = []
for s in range(1, seeds + 1):
    lines = log("idle", s); scan_early("idle", s, lines)
    hit = next((float(m.group(1)) for l in lines if (m := re.match(r"  player hit at ([\d.]+) s", l))), None)
    firsts.append(hit)
    if hit is None or hit > 20: late.append(s)
worst = max((h for h in firsts if h is not None), default=float("inf")) if not late else float("inf")
report("idle player, level 0: seeds rammed within 20 s", f"{seeds - len(late)} of {seeds}", "all", not late)
if firsts and None not in firsts:
    print(f"     first hit: median {statistics.median(firsts):.1f} s, latest {max(firsts):.1f} s")
idle_wins = []
for s in range(1, seeds + 1):
    lines = log("idleall", s); scan_early("idle", s, lines)
    for lv, a, r, t in levels(lines):
        if r == "complete": idle_wins.append((s, lv))
report("idle player, all levels: levels won untouched", f"{len(idle_wins)} of {10 * seeds}", "0", not idle_wins)
if idle_wins:
    by = {}
    for s, lv in idle_wins: by[lv] = by.get(lv, 0) + 1
    print("      idle wins by level:", dict(sorted(by.items())))

print("     human, each level alone:  level  won    median win  losses: time up / rammed / mine")
rates, never = [], []
for lv in range(10):
    wins, causes = [], {"time up": 0, "rammed": 0, "mine": 0}
    for s in range(1, seeds + 1):
        lines = log(f"level{lv}", s); scan_early("human", s, lines)
        for l in lines:
            if m := re.match(r"level \d complete at ([\d.]+) s", l): wins.append(float(m.group(1)))
            elif m := re.match(r"level \d failed.*\((time up|boat lost)(?:: (\w+))?\)", l):
                causes["time up" if m.group(1) == "time up" else (m.group(2) or "rammed")] += 1
    rates.append(100.0 * len(wins) / seeds)
    if not wins: never.append(lv)
    med = f"{statistics.median(wins):.1f} s" if wins else "-"
    print(f"                                {lv:>5}  {rates[-1]:>3.0f} %  {med:>10}  "
          f"{causes['time up']:>3} / {causes['rammed']:>3} / {causes['mine']:>3}")
report("human, each level alone: levels never won", str(len(never)) + (f" {never}" if never else ""), "0", not never)
jumps = [lv for lv in range(1, 10) if rates[lv] > rates[lv - 1] + 25]
report("human: levels won much more often than the one before", str(len(jumps)) + (f" {jumps}" if jumps else ""),
       "0 (by > 25 points)", not jumps)
report("enemies dead in a level's first 10 s, untouched", str(len(early)), "0", not early)
for e in early[:10]: print("     ", e)
if bad_seeds: print("      expert seeds with a level lost:", bad_seeds)
if late: print("      idle seeds not rammed within 20 s:", late)
sys.exit(0 if ok else 1)
PY
