# The bench kit, built inside a build tree; sourced by the bench scripts.
# bench_kit BUILD_DIR: copies the kit's driver and scripts into BUILD_DIR/bench-kit, builds the
# driver there (the shared folder is read-only) and prints that folder. The kit is read from
# VELTU_BENCH_KIT, else from the shared folder beside the repository.
bench_kit() {
  local build="$1" repo kit_source="${VELTU_BENCH_KIT:-}" candidate
  repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
  if [ -z "$kit_source" ]; then
    for candidate in "$repo/../shared/bench" "$repo/../../shared/bench"; do
      if [ -f "$candidate/driver.cpp" ]; then
        kit_source="$candidate"
        break
      fi
    done
  fi
  if [ -z "$kit_source" ]; then
    echo "bench: bench kit not found; set VELTU_BENCH_KIT" >&2
    return 2
  fi
  local kit="$build/bench-kit" file
  mkdir -p "$kit"
  for file in driver.cpp build.sh compare.sh; do
    cp -f "$kit_source/$file" "$kit/$file"
    chmod u+w "$kit/$file"
  done
  "$kit/build.sh" >&2
  (cd "$kit" && pwd)
}
