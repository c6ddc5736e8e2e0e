#!/usr/bin/env bash
# Fails, naming the file and the include, when a module includes one it may not: the layers
# of ARCHITECTURE.md. Reads the "engine/...", "game/..." and "app/..." includes of engine/,
# game/, app/ and bench/; tests may include what they test.
#   scripts/check-includes.sh [ROOT]    check the tree at ROOT (default: this checkout)
#   scripts/check-includes.sh --self-test
set -euo pipefail

# Who may include what, besides its own module. The first row whose module pattern matches
# the including file's module decides; "!pattern" forbids what a later pattern would allow.
rules=(
  "engine/core   |"
  "engine/render | engine/*"
  "engine/*      | !engine/render engine/*"
  "game/shell    | !engine/render engine/*"
  "game/player   | !engine/render engine/* game/shell"
  "game/guards   | !engine/render engine/* game/shell game/player"
  "game/levels   | !engine/render engine/* game/shell game/player game/guards"
  "app           | engine/* game/*"
  "bench         | engine/* game/* app"
)

rule_from=() rule_to=()
for row in "${rules[@]}"; do
  read -r pattern <<<"${row%%|*}"
  rule_from+=("$pattern") rule_to+=("${row#*|}")
done

module_of() {  # engine/nav/NavMeshAgent.h -> engine/nav; app/Game.cpp -> app (into REPLY)
  local top=${1%%/*} rest=${1#*/}
  if [[ ($top == engine || $top == game) && $rest == */* ]]; then REPLY=$top/${rest%%/*}; else REPLY=$top; fi
}

allowed() {  # allowed FROM_MODULE TO_MODULE
  local from=$1 to=$2 i t
  [ "$from" = "$to" ] && return 0
  for i in "${!rule_from[@]}"; do
    # shellcheck disable=SC2053
    [[ $from == ${rule_from[$i]} ]] || continue
    for t in ${rule_to[$i]}; do
      if [[ $t == !* ]]; then
        # shellcheck disable=SC2053
        [[ $to == ${t#!} ]] && return 1
      else
        # shellcheck disable=SC2053
        [[ $to == $t ]] && return 0
      fi
    done
    return 1
  done
  return 1
}

check_tree() {
  local root=$1 failed=0 file line target from to
  cd "$root"
  while IFS=: read -r file line target; do
    module_of "$file"; from=$REPLY
    module_of "$target"; to=$REPLY
    if ! allowed "$from" "$to"; then
      echo "check-includes: $file:$line includes \"$target\", which $from may not include"
      failed=1
    fi
  done < <(grep -rnoE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]+"(engine|game|app)/[^"]+"' \
             engine game app bench 2>/dev/null | sed -E 's/^([^:]+):([0-9]+):.*"([^"]+)".*/\1:\2:\3/')
  return $failed
}

self_test() {
  local dir
  dir=$(mktemp -d)
  trap 'rm -rf "$dir"' RETURN
  mkdir -p "$dir/engine/core" "$dir/engine/nav" "$dir/game/shell" "$dir/game/guards"
  printf '#include "engine/core/Component.h"\n' >"$dir/engine/nav/Agent.cpp"
  printf '#include "game/shell/Flags.h"\n#include "engine/nav/Agent.h"\n' >"$dir/game/guards/Guard.cpp"
  (check_tree "$dir" >/dev/null) || { echo "check-includes self-test: a clean tree was refused"; return 1; }
  local bad
  for bad in "game/shell/Menu.cpp game/guards/Guard.h" "engine/core/Scene.cpp engine/nav/Agent.h" \
             "engine/nav/Agent.h game/shell/Flags.h" "game/guards/Cone.cpp engine/render/Mesh.h"; do
    printf '#include "%s"\n' "${bad#* }" >"$dir/${bad%% *}"
    if (check_tree "$dir" >/dev/null); then
      echo "check-includes self-test: \"${bad#* }\" in ${bad%% *} went unnoticed"
      return 1
    fi
    rm "$dir/${bad%% *}"
  done
  echo "check-includes self-test: passed"
}

if [ "${1:-}" = "--self-test" ]; then
  self_test
else
  check_tree "${1:-$(cd "$(dirname "$0")/.." && pwd)}"
fi
