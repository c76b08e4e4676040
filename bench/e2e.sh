#!/usr/bin/env bash
# The built binary end to end: the bench kit's compare.sh against the kit's own null server (the
# floor on this machine), then the memory probes. Usage: bench/e2e.sh [BUILD_DIR]
# The kit is read from VELTU_BENCH_KIT, else from the shared folder beside the repository, and
# copied into BUILD_DIR/bench-kit to be built there (the shared folder is read-only).
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$repo/build/release}"

kit_source="${VELTU_BENCH_KIT:-}"
if [ -z "$kit_source" ]; then
  for candidate in "$repo/../shared/bench" "$repo/../../shared/bench"; do
    if [ -f "$candidate/driver.cpp" ]; then
      kit_source="$candidate"
      break
    fi
  done
fi
if [ -z "$kit_source" ]; then
  echo "bench/e2e.sh: bench kit not found; set VELTU_BENCH_KIT" >&2
  exit 2
fi

kit="$build/bench-kit"
mkdir -p "$kit"
for file in driver.cpp build.sh compare.sh; do
  cp -f "$kit_source/$file" "$kit/$file"
  chmod u+w "$kit/$file"
done
"$kit/build.sh"

veltu="$build/src/bin/veltu_mcp/veltu-mcp"
echo "load before the comparison: $(uptime)"
"$kit/compare.sh" --label-a veltu --label-b null "$veltu" "$kit/driver --null-server" \
  -- --pin split --skip hol
echo "load after the comparison: $(uptime)"
"$build/bench/veltu_memory_probe"
