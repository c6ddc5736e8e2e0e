#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs them.
#   tests/fuzz/run.sh build              configure and build every target
#   tests/fuzz/run.sh TARGET [SECONDS]   replay regressions/TARGET, then fuzz from corpus/TARGET
# SECONDS defaults to $TIPTOE_FUZZ_SECONDS, else 20. The build lives in $TIPTOE_FUZZ_BUILD
# (default build/fuzz). New corpus entries go to a scratch folder; a crash's input is kept in
# the build folder's artifacts/TARGET/ to be copied into regressions/TARGET/ once fixed.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${TIPTOE_FUZZ_BUILD:-$root/build/fuzz}"
target="${1:?usage: run.sh build | TARGET [SECONDS]}"

if [ "$target" = build ]; then
  cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
  cmake --build "$build" -j"$(nproc)"
  exit 0
fi

seconds="${2:-${TIPTOE_FUZZ_SECONDS:-20}}"
binary="$build/fuzz_$target"
[ -x "$binary" ] || { echo "fuzz: $binary is not built (run.sh build)"; exit 1; }
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0:allocator_may_return_null=1"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-}:print_stacktrace=1:halt_on_error=1"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"

regressions="$here/regressions/$target"
if compgen -G "$regressions/*" >/dev/null; then
  echo "fuzz_$target: replaying $(ls "$regressions" | wc -l) regression inputs"
  replay="$(mktemp "${TMPDIR:-/tmp}/tiptoe-fuzz-replay-XXXXXX")"
  if ! "$binary" "$regressions"/* >"$replay" 2>&1; then
    cat "$replay"
    rm -f "$replay"
    echo "fuzz_$target: a regression input fails again"
    exit 1
  fi
  rm -f "$replay"
fi

scratch="$(mktemp -d "${TMPDIR:-/tmp}/tiptoe-fuzz-$target-XXXXXX")"
artifacts="$build/artifacts/$target"
mkdir -p "$artifacts"
trap 'rm -rf "$scratch"' EXIT
dict=()
[ -f "$here/dict/$target.dict" ] && dict=(-dict="$here/dict/$target.dict")
echo "fuzz_$target: fuzzing for $seconds s from $here/corpus/$target"
"$binary" "${dict[@]}" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=4096 -max_len=8192 -print_final_stats=1 \
  -artifact_prefix="$artifacts/" "$scratch" "$here/corpus/$target"
