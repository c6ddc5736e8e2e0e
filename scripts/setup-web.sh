#!/usr/bin/env bash
# Installs the web toolchain (Debian's emscripten, node-acorn, chromium) and builds the game's
# libraries with emcc from Debian's source packages, once, into a cache folder outside the tree.
# Prints the folder's path as its last line. A cache for other versions or another recipe is
# rebuilt, never reused. Exits 3 when the toolchain cannot be installed here (not root, or the
# packages are not to be had).
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(emscripten node-acorn chromium dpkg-dev xz-utils curl ca-certificates)
# Source packages and the versions the cache is built from. Recast/Detour come from the newer
# suite: its stable source tarball is not served by the archive these machines reach.
sources=(
  "libsdl2=2.26.5+dfsg-1"
  "libsdl2-mixer=2.6.2+dfsg-2"
  "bullet=3.24+dfsg-2"
  "recastnavigation=1.6.0+dfsg-3"
  "imgui=1.86+ds-1"
)
src_list=/etc/apt/sources.list.d/tiptoe-web-src.sources

need_root() {
  if [ "$(id -u)" -ne 0 ]; then
    echo "setup-web: $1 needs root. Run: sudo $0" >&2
    exit 3
  fi
}

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  need_root "installing ${missing[*]}"
  echo "setup-web: installing ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq || true
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null || {
    echo "setup-web: apt-get could not install ${missing[*]}" >&2
    exit 3
  }
fi

export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
emver=$(emcc --version | awk 'NR == 1' | grep -oE '[0-9]+\.[0-9]+\.[0-9]+' | awk 'NR == 1')
key=$( (echo "$emver"; printf '%s\n' "${sources[@]}"; sed -n '/^# recipe/,$p' "$0") | sha256sum | cut -c1-12)
cache="${TIPTOE_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tiptoe-web}/emsdk-$emver-$key"
if [ -f "$cache/done" ]; then
  echo "$cache"
  exit 0
fi

if [ ! -f "$src_list" ]; then
  need_root "adding the deb-src entry"
  echo "setup-web: adding a deb-src entry for Debian's archive ($src_list) to fetch source packages" >&2
  # The same archive the machine's own packages come from.
  archive=$(awk '/^URIs:/ {print $2; exit}' /etc/apt/sources.list.d/debian.sources 2>/dev/null || true)
  [ -n "$archive" ] || archive=$(awk '$1 == "deb" && $2 !~ /^\[/ && $2 !~ /security/ {print $2; exit}' /etc/apt/sources.list 2>/dev/null || true)
  if [ -z "$archive" ]; then
    echo "setup-web: no Debian archive found in the apt sources to fetch source packages from" >&2
    exit 3
  fi
  cat >"$src_list" <<EOF
Types: deb-src
URIs: $archive
Suites: bookworm bookworm-updates sid
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  apt-get update -qq
fi

start=$(date +%s)
work=$(mktemp -d "${TMPDIR:-/tmp}/tiptoe-web-deps.XXXXXX")
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
mkdir -p "$prefix" "$work/src"
(
  cd "$work/src"
  for s in "${sources[@]}"; do
    uris=$(apt-get source --print-uris -qq "$s")
    apt-get source -qq "$s" >"$work/apt-source.log" 2>&1 && continue
    # Some .dsc files are missing from the archive's pool: take the upstream tarball alone,
    # checked against the signed source index.
    echo "setup-web: apt-get source $s failed; using its upstream tarball alone" >&2
    read -r url file _ sum < <(awk '$2 ~ /\.orig\.tar\./ {print; exit}' <<<"$uris")
    url=${url//\'/}
    sum=${sum#SHA256:}
    if ! { [ -f "$file" ] || curl -fsS -m 300 -o "$file" "$url"; } || ! echo "$sum  $file" | sha256sum -c --quiet; then
      echo "setup-web: could not fetch the source of $s:" >&2
      cat "$work/apt-source.log" >&2
      exit 1
    fi
    tar xf "$file"
  done
)
jobs=${TIPTOE_WEB_JOBS:-6}
srcdir() { find "$work/src" -maxdepth 1 -type d -name "$1" -print -quit; }
cm() { # cm NAME SRC cmake-args...: configure, build and install one CMake project
  local name=$1 src=$2
  shift 2
  echo "setup-web: building $name with emcc" >&2
  emcmake cmake -S "$src" -B "$work/build-$name" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_POLICY_DEFAULT_CMP0077=NEW "$@" >"$work/$name.log" 2>&1 &&
    cmake --build "$work/build-$name" -j"$jobs" >>"$work/$name.log" 2>&1 &&
    cmake --install "$work/build-$name" >>"$work/$name.log" 2>&1 ||
    { echo "setup-web: $name did not build; its log:" >&2; tail -40 "$work/$name.log" >&2; exit 1; }
}

# recipe (a change below rebuilds the cache)
cm sdl2 "$(srcdir 'libsdl2-2*')" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=OFF \
  -DSDL_THREADS=OFF
cm sdl2-mixer "$(srcdir 'libsdl2-mixer-*')" -DBUILD_SHARED_LIBS=OFF -DSDL2MIXER_SAMPLES=OFF \
  -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF \
  -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF \
  -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVE=ON -DSDL2_DIR="$prefix/lib/cmake/SDL2" \
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix"
cm bullet "$(srcdir 'bullet-*')" -DBUILD_SHARED_LIBS=OFF -DBUILD_BULLET2_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF \
  -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF \
  -DBUILD_BULLET3=OFF -DINSTALL_LIBS=ON -DUSE_GRAPHICAL_BENCHMARK=OFF
cm recast "$(srcdir 'recastnavigation-*')" -DBUILD_SHARED_LIBS=OFF -DRECASTNAVIGATION_DEMO=OFF \
  -DRECASTNAVIGATION_TESTS=OFF -DRECASTNAVIGATION_EXAMPLES=OFF
imgui=$(srcdir 'imgui-*')
echo "setup-web: building imgui with emcc" >&2
mkdir -p "$work/build-imgui" "$prefix/include/imgui"
for f in imgui imgui_draw imgui_tables imgui_widgets; do
  em++ -O2 -c "$imgui/$f.cpp" -I"$imgui" -o "$work/build-imgui/$f.o"
done
emar rcs "$prefix/lib/libimgui.a" "$work/build-imgui"/*.o
cp "$imgui"/*.h "$prefix/include/imgui/"

mkdir -p "$(dirname "$cache")"
rm -rf "$cache.tmp" && mv "$prefix" "$cache.tmp" && rm -rf "$cache" && mv "$cache.tmp" "$cache"
echo "$(($(date +%s) - start))" >"$cache/build-seconds"
touch "$cache/done"
echo "setup-web: libraries built in $(cat "$cache/build-seconds")s into $cache" >&2
echo "$cache"
