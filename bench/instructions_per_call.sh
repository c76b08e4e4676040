#!/usr/bin/env bash
# User-space instructions per sequential tool call of one server, counted by callgrind over the
# bench kit's driver: a session of 2,010 calls minus a session of 10, divided by 2,000, so that
# start-up, handshake and shut-down cancel out. Neither session has a warm-up or another phase.
# The count moves by about 0.1 % between runs; wall-clock time does not enter it.
#
# Usage: bench/instructions_per_call.sh [--build DIR] [SERVER_COMMAND | --null-server]
#   SERVER_COMMAND  a command line as the kit's driver takes it (it appends --db PATH); by default
#                   the veltu-mcp of DIR (build/release)
#   --null-server   the kit's own null server, the floor of the kit and the pipes
# Needs valgrind: scripts/install-deps --bench.
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$repo/build/release"
if [ "${1:-}" = "--build" ]; then
  build="$2"
  shift 2
fi
if ! command -v valgrind >/dev/null 2>&1; then
  echo "instructions_per_call: valgrind not found; run scripts/install-deps --bench" >&2
  exit 2
fi
source "$repo/bench/kit.sh"
kit="$(bench_kit "$build")"

server="${1:-$build/src/bin/veltu_mcp/veltu-mcp}"
if [ "$server" = "--null-server" ]; then
  server="$kit/driver --null-server"
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The server's instruction count over one session of $1 sequential calls.
session_instructions() {
  local calls="$1" counts="$work/callgrind.$1"
  if ! "$kit/driver" --server "valgrind -q --tool=callgrind --callgrind-out-file=$counts $server" \
      --skip startup,list,ping,throughput,raw,pinned,hol --warmup 0 --calls "$calls" \
      --timeout 120 >"$work/driver.$calls" 2>&1; then
    echo "instructions_per_call: the session of $calls calls failed:" >&2
    cat "$work/driver.$calls" >&2
    return 1
  fi
  sed -n 's/^summary: *//p' "$counts"
}

short=$(session_instructions 10)
long=$(session_instructions 2010)
echo "server: $server"
echo "instructions: $long in 2,010 calls, $short in 10 calls"
echo "instructions per call: $(((long - short + 1000) / 2000))"
