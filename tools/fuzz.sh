#!/usr/bin/env bash
# Runs each fuzz target for a bounded time with a seed corpus made from our own files.
#   FUZZ_SECONDS  time per target (default 60)
#   FUZZ_TARGETS  which targets (default: all three)
#   FUZZ_JOBS     parallel build jobs (default 3)
#   FUZZ_NO_BUILD=1  run the targets as they are built
# Corpora grow in build/fuzz/corpus/<target>; crashing inputs land in build/fuzz/crashes/.
# A crash found here becomes a fixture in tests/reliability/fixtures/<kind>/ with a fix.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/fuzz"
seconds="${FUZZ_SECONDS:-60}"
targets=(${FUZZ_TARGETS:-fuzz_scene fuzz_script fuzz_store})
jobs="${FUZZ_JOBS:-3}"

if [ -z "${FUZZ_NO_BUILD:-}" ]; then
  cmake --preset fuzz -S "$root" >/dev/null
  cmake --build "$build" -j "$jobs" --target "${targets[@]}"
fi

# The store's fsyncs make a disk-backed scratch folder slow; tmpfs when there is one.
scratch="$(mktemp -d "${TMPDIR:-/tmp}/iw-fuzz-XXXXXX")"
[ -d /dev/shm ] && [ -w /dev/shm ] && scratch="$(mktemp -d /dev/shm/iw-fuzz-XXXXXX)"
trap 'rm -rf "$scratch"' EXIT

seed_dir() {  # target -> folder of seeds from the repository
  local t="$1" d="$scratch/seeds-$1"
  mkdir -p "$d"
  case "$t" in
    fuzz_scene)
      cp "$root"/assets/scenes/*.json "$root"/assets/templates/*.json "$d"/
      cp "$root"/tests/fixtures/assets/scenes/*.json "$root"/tests/fixtures/assets/templates/*.json "$d"/ 2>/dev/null || true
      cp "$root"/tests/reliability/fixtures/scene/* "$d"/ 2>/dev/null || true ;;
    fuzz_script)
      cp "$root"/tests/e2e/*.json "$d"/
      cp "$root"/tests/reliability/fixtures/script/* "$d"/ 2>/dev/null || true ;;
    fuzz_store)
      IW_FUZZ_MAKE_SEEDS="$d" TMPDIR="$scratch" "$build/fuzz/fuzz_store"
      cp "$root"/tests/reliability/fixtures/store/* "$d"/ 2>/dev/null || true ;;
  esac
  echo "$d"
}

declare -A maxlen=([fuzz_scene]=65536 [fuzz_script]=16384 [fuzz_store]=65536)
# The scene and script targets know the words our files use.
dict="$scratch/json.dict"
printf '%s\n' '"{"' '"}"' '"["' '"]"' '":"' '","' '"true"' '"false"' '"null"' '"\"entities\""' '"\"entity\""' \
  '"\"components\""' '"\"children\""' '"\"type\""' '"\"template\""' '"\"steps\""' '"\"load\""' '"\"frames\""' \
  '"\"call\""' '"\"expect\""' '"\"store\""' '"\"click\""' '"\"until\""' '"1e400"' '"-2147483649"' > "$dict"

status=0
summary=()
for t in "${targets[@]}"; do
  corpus="$build/corpus/$t"
  crashes="$build/crashes/$t"
  mkdir -p "$corpus" "$crashes"
  seeds="$(seed_dir "$t")"
  extra=()
  [ "$t" != fuzz_store ] && extra=(-dict="$dict")
  echo "== $t for ${seconds}s"
  log="$scratch/$t.log"
  set +e
  (cd "$scratch" && TMPDIR="$scratch" "$build/fuzz/$t" "$corpus" "$seeds" -max_total_time="$seconds" \
      -max_len="${maxlen[$t]}" -timeout=20 -rss_limit_mb=4096 -print_final_stats=1 \
      -artifact_prefix="$crashes/" "${extra[@]}" >"$log" 2>&1)
  rc=$?
  set -e
  runs="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo '?')"
  if [ $rc -ne 0 ]; then
    status=1
    grep -E 'ERROR|SUMMARY|runtime error|Test unit written' "$log" | head -20 || true
    summary+=("$t: CRASH after $runs executions (see $crashes)")
  else
    summary+=("$t: $runs executions, no crash")
  fi
done
printf '%s\n' "${summary[@]}"
exit $status
