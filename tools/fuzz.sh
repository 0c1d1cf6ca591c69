#!/usr/bin/env bash
# Runs every fuzz target of build/fuzz for a bounded time, all at once, each on a
# working copy of its seed corpus (fuzz/corpus/<target>/ stays as committed). Prints
# one line per target with its executions and coverage; fails when a target finds a
# crash, a leak or a broken property (the input is kept in build/fuzz/artifacts/).
#   TORVELLA_FUZZ_SECONDS   seconds per target (default 20)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${TORVELLA_FUZZ_SECONDS:-20}"
bin=build/fuzz/fuzz
work=build/fuzz/corpus
artifacts=build/fuzz/artifacts
mkdir -p "$work" "$artifacts"

targets=()
for t in "$bin"/fuzz_*; do [ -x "$t" ] && targets+=("$(basename "$t")"); done
[ ${#targets[@]} -gt 0 ] || { echo "fuzz: no targets in $bin (cmake --preset fuzz && cmake --build --preset fuzz)" >&2; exit 1; }

pids=()
for t in "${targets[@]}"; do
  mkdir -p "$work/$t"
  # The working corpus comes first: libFuzzer adds what it finds there only.
  "$bin/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$artifacts/$t-" "$work/$t" "fuzz/corpus/$t" >"build/fuzz/$t.log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  t="${targets[$i]}"
  if wait "${pids[$i]}"; then status=ok; else status=FAILED; failed=1; fi
  log="build/fuzz/$t.log"
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  cov=$(grep -Eo 'cov: [0-9]+ ft: [0-9]+' "$log" | tail -1 || true)
  corpus=$(grep -Eo 'corp: [0-9]+/[0-9]+[a-zA-Z]*' "$log" | tail -1 || true)
  printf 'fuzz %-22s %-6s %s runs (%s/s), %s, %s\n' "$t" "$status" "${runs:-?}" "${rate:-?}" "${cov:-cov: ?}" \
    "${corpus:-corp: ?}"
  if [ "$status" = FAILED ]; then
    echo "---- $log (last lines)"
    tail -40 "$log"
  fi
done
exit $failed
