#!/usr/bin/env bash
# Builds the browser version into build/web/web/page (index.html, tiptoe.js/.wasm/.data).
# Installs the web toolchain and builds its libraries first when they are missing.
set -euo pipefail
cd "$(dirname "$0")/.."
deps=$(scripts/setup-web.sh | tail -1)
export TIPTOE_WEB_DEPS="$deps" NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
cmake --preset web >/dev/null
cmake --build --preset web -j"${TIPTOE_WEB_JOBS:-$(nproc)}" --target tiptoe >&2
echo "$PWD/build/web/web/page"
