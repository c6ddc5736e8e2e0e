#!/usr/bin/env bash
# House style checks, run by ./check:
#   scripts/check-style.sh format           fails listing every source clang-format would change
#   scripts/check-style.sh tidy BUILD_DIR   fails on any clang-tidy finding in the changed code
#   scripts/check-style.sh tidy BUILD_DIR --all   the same over every source
#   scripts/check-style.sh targets BUILD_DIR  lists the changed code tidy would check
#
# The changed code is every .cpp that differs from the commit in scripts/style-base (the last
# commit at which the whole tree was tidy-clean), committed or not, together with the .cpp of
# each changed header (or, for a header without one, of every file including it); the header is
# checked through them. The set is read from git, so a clean clone checks exactly what a
# working copy does. A clone without that commit (a shallow one)
# checks every source. TIPTOE_STYLE_BASE names another base for one run. Move the base forward
# only to a commit at which `--all` passes, or findings older than it go unseen.
# A file that passed is remembered under BUILD_DIR/tidy-passed until it, a header, the compile
# command or the configuration changes.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/style-tools.sh

check_format() {
  local bad
  bad=$(sources | xargs -0 -r -n 16 -P "$(nproc)" "$CLANG_FORMAT" --dry-run 2>&1 |
    sed -n 's/^\(.*\):[0-9]*:[0-9]*: warning: code should be clang-formatted.*/\1/p' | sort -u)
  if [ -n "$bad" ]; then
    echo "check-style: not in the house layout (scripts/format.sh fixes them):"
    echo "$bad" | sed 's/^/  /'
    return 1
  fi
}

# The .cpp files to tidy, one per line, as paths relative to the source root.
tidy_targets() {
  local all=$1 db=$2 base
  base=${TIPTOE_STYLE_BASE:-$(tr -d '[:space:]' < scripts/style-base)}
  if [ "$all" = yes ] || ! git cat-file -e "${base}^{commit}" 2>/dev/null; then
    [ "$all" = yes ] || echo "check-style: base $base is not in this clone; tidying every source" >&2
    compiled "$db"
    return
  fi
  local changed built header
  changed=$({ git diff --name-only "$base" -- engine game app bench tests
              git ls-files --others --exclude-standard -- engine game app bench tests; } | sort -u)
  built=$(compiled "$db")
  { echo "$changed" | grep '\.cpp$' || true
    # A header is checked through its own .cpp, or, having none, through every file including it.
    for header in $(echo "$changed" | grep '\.h$' || true); do
      if echo "$built" | grep -qFx "${header%.h}.cpp"; then
        echo "${header%.h}.cpp"
      else
        echo "$built" | tr '\n' '\0' | xargs -0 -r grep -lE "#include \"(.*/)?$(basename "$header")\"" || true
      fi
    done; } | sort -u | grep -Fxf <(echo "$built") || true
}

# Sources the build compiles, relative to the source root.
compiled() {
  sed -n 's|^  "file": "\(.*\)",\{0,1\}$|\1|p' "$1" | sed "s|^$PWD/||" | grep -v '^/' | sort -u
}

check_tidy() {
  local build=$1 all=$2 db="$1/compile_commands.json"
  [ -f "$db" ] || { echo "check-style: no $db; configure first"; return 1; }
  local targets
  targets=$(tidy_targets "$all" "$db" | sort -u)
  [ -n "$targets" ] || { echo "check-style: tidy: no changed sources"; return 0; }
  local passed="$build/tidy-passed" shared
  mkdir -p "$passed"
  # What every file's result depends on besides itself.
  shared=$({ "$CLANG_TIDY" --version; cat .clang-tidy game/.clang-tidy
             sources | tr '\0' '\n' | grep '\.h$' | xargs -r cat; } | sha1sum | cut -c1-40)
  export CLANG_TIDY build passed shared db
  local count failed=0
  count=$(echo "$targets" | wc -l)
  echo "check-style: tidy: $count file(s)"
  # shellcheck disable=SC2016
  echo "$targets" | tr '\n' '\0' | xargs -0 -r -n 1 -P "${TIPTOE_JOBS:-$(nproc)}" bash -c '
    f=$1
    key=$( { echo "$shared"; grep -F -- "$PWD/$f" "$db"; cat "$f"; } | sha1sum | cut -c1-40)
    [ -e "$passed/$key" ] && exit 0
    if out=$("$CLANG_TIDY" -p "$build" --quiet "$f" 2>&1); then
      touch "$passed/$key"
    else
      printf "%s\n" "$out" | grep -v "warnings generated\|^Suppressed\|^Use -header-filter\|^Error while processing" >&2
      echo "check-style: tidy findings in $f" >&2
      exit 1
    fi' _ || failed=1
  return $failed
}

case "${1:-}" in
  format) check_format ;;
  tidy) check_tidy "${2:?tidy needs the build folder}" "$([ "${3:-}" = --all ] && echo yes || echo no)" ;;
  targets) tidy_targets no "${2:?targets needs the build folder}/compile_commands.json" | sort -u ;;
  *) echo "usage: $0 format | tidy BUILD_DIR [--all] | targets BUILD_DIR" >&2; exit 2 ;;
esac
