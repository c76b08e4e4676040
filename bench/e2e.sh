#!/usr/bin/env bash
# The built binary end to end: the bench kit's compare.sh against the kit's own null server (the
# floor on this machine), then the memory probes. Usage: bench/e2e.sh [BUILD_DIR]
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$repo/build/release}"
source "$repo/bench/kit.sh"
kit="$(bench_kit "$build")"

veltu="$build/src/bin/veltu_mcp/veltu-mcp"
echo "load before the comparison: $(uptime)"
"$kit/compare.sh" --label-a veltu --label-b null "$veltu" "$kit/driver --null-server" \
  -- --pin split --skip hol
echo "load after the comparison: $(uptime)"
"$build/bench/veltu_memory_probe"
