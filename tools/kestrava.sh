#!/usr/bin/env bash
# The two set-up commands of README.md:
#   bash tools/kestrava.sh run    install what is missing, build, run the main job
#   bash tools/kestrava.sh test   install what is missing, build, run every test
# An optional second argument names the CMake preset (default, asan).
#   bash tools/kestrava.sh fuzz [SECONDS]   build the libFuzzer targets and run each
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
job=${1:-run}
preset=${2:-default}
bash "$root/tools/install-deps.sh"
cd "$root"
if [ "$job" = fuzz ]; then
  bash "$root/tools/install-deps.sh" "$root/tools/packages-fuzz.txt"
  cmake --preset fuzz >/dev/null
  cmake --build build-fuzz -j"$(nproc)"
  seconds=${2:-60}
  # Findings name functions and lines through the symbolizer of the same LLVM.
  export ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-19/bin/llvm-symbolizer
  export UBSAN_OPTIONS="print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
  # A finding in one target does not stop the others; the run fails at the end.
  found=()
  rows=()
  for target in build-fuzz/fuzz_*; do
    [ -x "$target" ] && [ -f "$target" ] || continue
    name=$(basename "$target")
    mkdir -p "build-fuzz/corpus/$name"
    mapfile -t seeds < "build-fuzz/$name.seeds"
    # Inputs as large as the largest real file, and no smaller than 4 KB.
    max_len=$(find "${seeds[@]}" -type f -printf '%s\n' 2>/dev/null | sort -n | tail -1)
    if [ -z "$max_len" ] || [ "$max_len" -lt 4096 ]; then max_len=4096; fi
    # ... unless the target names a smaller size (fuzz/max_len.txt).
    cap=$(awk -v t="$name" '$1 == t { print $2 }' "$root/fuzz/max_len.txt")
    if [ -n "$cap" ] && [ "$max_len" -gt "$cap" ]; then max_len=$cap; fi
    # The target's report goes to the terminal and into its log, read for the table below.
    log="build-fuzz/$name.log"
    status=0
    "$target" -max_total_time="$seconds" -max_len="$max_len" -print_final_stats=1 \
      -artifact_prefix="build-fuzz/$name-" "build-fuzz/corpus/$name" "${seeds[@]}" 2>&1 | tee "$log" || status=$?
    runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*$' || true)
    cov=$(grep -o ' cov: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*$' || true)
    findings=$(grep -c 'Test unit written to' "$log" || true)
    if [ "$status" -ne 0 ]; then
      found+=("$name")
      [ "${findings:-0}" -eq 0 ] && findings="exit $status"
    fi
    rows+=("$(printf '%-22s %12s %9s  %s' "$name" "${runs:-?}" "${cov:-?}" "$findings")")
  done
  printf '\n%-22s %12s %9s  %s\n' target runs coverage findings
  printf '%s\n' "${rows[@]}"
  if [ ${#found[@]} -gt 0 ]; then
    echo "findings (build-fuzz/<target>-crash-*): ${found[*]}" >&2
    exit 1
  fi
  exit 0
fi
builddir=build
[ "$preset" != default ] && builddir="build-$preset"
cmake --preset "$preset" >/dev/null
cmake --build "$builddir" -j"$(nproc)"
case "$job" in
  run)
    demo="$builddir/data/demo/demo.ksv"
    # The editor where a display exists; the command-line tool otherwise.
    if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x "$builddir/kestrava" ]; then
      "$builddir/kestrava" "$demo"
    else
      # Headless: the project summary, its compiled image, every screen as
      # PNG, and two seconds of the simulated panel running the image.
      out="$builddir/out"
      mkdir -p "$out"
      "$builddir/kestrava-cli" info "$demo"
      "$builddir/kestrava-cli" compile "$demo" -o "$out/demo.img"
      "$builddir/kestrava-cli" render "$demo" --all -o "$out"
      "$builddir/kestrava-cli" simulate "$out/demo.img" --for 2000 --screen "$out/panel.png" --state "$out/panel.json"
    fi
    ;;
  test)
    cd "$builddir"
    ctest --output-on-failure -j"$(nproc)" --timeout 900
    ;;
  *)
    echo "usage: tools/kestrava.sh run|test [preset]" >&2
    exit 2
    ;;
esac
