#!/usr/bin/env bash
# Formats every C++ source of the project in place with the house layout (.clang-format).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/style-tools.sh
sources | xargs -0 -r -n 16 -P "$(nproc)" "$CLANG_FORMAT" -i
