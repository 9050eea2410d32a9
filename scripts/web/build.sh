#!/usr/bin/env bash
# make web: the game for the browser in build/web/ (index.html, pellix.js, pellix.wasm,
# pellix.data). The libraries come from scripts/web/build-deps.sh (built once, cached in
# build/web-deps/), the art, sound and the packaged Elephant from the desktop build's generated
# folder (the same pictures, sounds and puppet, made by the host's tools), the fonts from the
# game's assets/fonts or the system's copies the desktop game falls back on. The other animals
# are downloaded bundles, served beside the page: the desktop build's bundles tree goes to
# build/web/pellix/android/animals/<name>, where the game looks by default (its page's folder).
set -euo pipefail
# emscripten's JavaScript tools need Debian's node modules (node-acorn); a Node.js from elsewhere
# does not look in Debian's folder by itself.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
cd "$(dirname "$0")/../.."
ROOT=$PWD
JOBS=${JOBS:-4}
DESKTOP=${DESKTOP_BUILD:-build/default}
B=$ROOT/build/web-build
OUT=$ROOT/build/web
P=$ROOT/build/web-deps/prefix
STAGE=$B/pkg
# ccache would hash emcc's launcher script instead of the compiler behind it.
unset CMAKE_CXX_COMPILER_LAUNCHER CMAKE_C_COMPILER_LAUNCHER

t0=$(date +%s)
scripts/web/build-deps.sh
t1=$(date +%s)

# The package: what the desktop game reads from its resource and generated folders.
cmake --build "$DESKTOP" -j "$JOBS" --target art sound animals bundles >/dev/null
GEN=$(sed -n 's/^PELLIX_GENERATED_DIR:PATH=//p' "$DESKTOP/CMakeCache.txt")
rm -rf "$STAGE.new"
mkdir -p "$STAGE.new/generated" "$STAGE.new/assets/fonts"
cp -a data "$STAGE.new/data"
# The site's public addresses (terms and privacy pages, remote configuration) for a deployment:
# a page has no data folder of the operator's to read them from. Keys are never packed.
if [ -n "${WEB_SITE_SETTINGS:-}" ]; then
    [ -f "$WEB_SITE_SETTINGS" ] || { echo "web: WEB_SITE_SETTINGS=$WEB_SITE_SETTINGS is no file" >&2; exit 1; }
    cp "$WEB_SITE_SETTINGS" "$STAGE.new/data/site.json"
fi
cp -a "$GEN/art" "$GEN/sound" "$STAGE.new/generated/"
[ -f "$GEN/animals/elephant/rig.json" ] || { echo "web: $GEN/animals/elephant not built" >&2; exit 1; }
mkdir -p "$STAGE.new/generated/animals"
cp -a "$GEN/animals/elephant" "$STAGE.new/generated/animals/"
fonts="Comfortaa-Regular.ttf Comfortaa-Bold.ttf Quicksand-Medium.ttf Quicksand-Bold.ttf
       NotoSans-Regular.ttf NotoSans-Bold.ttf DejaVuSans.ttf DejaVuSans-Bold.ttf"
for f in $fonts; do
    found=
    for d in assets/fonts /usr/share/fonts/truetype/comfortaa /usr/share/fonts/truetype/quicksand \
             /usr/share/fonts/truetype/noto /usr/share/fonts/truetype/dejavu; do
        if [ -f "$d/$f" ]; then cp "$d/$f" "$STAGE.new/assets/fonts/"; found=1; break; fi
    done
    [ -n "$found" ] || { echo "web: font $f not found (Debian packages fonts-comfortaa, fonts-quicksand, fonts-noto-core, fonts-dejavu-core)" >&2; exit 1; }
done
# Relink only when the package changed.
sum=$(cd "$STAGE.new" && find . -type f -print0 | sort -z | xargs -0 sha256sum | sha256sum | cut -d' ' -f1)
if [ ! -f "$STAGE.stamp" ] || [ "$(cat "$STAGE.stamp")" != "$sum" ] || [ ! -d "$STAGE" ]; then
    rm -rf "$STAGE"; mv "$STAGE.new" "$STAGE"; echo "$sum" > "$STAGE.stamp"
else
    rm -rf "$STAGE.new"
fi

if [ ! -f "$B/build.ninja" ]; then
    PKG_CONFIG_LIBDIR=$P/lib/pkgconfig PKG_CONFIG_PATH= cmake -S . -B "$B" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_FIND_ROOT_PATH="$P" -DCMAKE_PREFIX_PATH="$P" \
        -DPELLIX_WEB_PREFIX="$P" -DPELLIX_WEB_STAGE="$STAGE" \
        -DPELLIX_RESOURCE_DIR=/pkg -DPELLIX_GENERATED_DIR=/pkg/generated
fi
PKG_CONFIG_LIBDIR=$P/lib/pkgconfig cmake --build "$B" -j "$JOBS" --target pellix
mkdir -p "$OUT"
cp "$B/pellix.js" "$B/pellix.wasm" "$B/pellix.data" "$OUT/"
cp web/index.html "$OUT/index.html"
# The bundles as the asset server lays them out; a bundle no longer built does not linger.
rm -rf "$OUT/pellix.new"
cp -a "$DESKTOP/bundles/pellix" "$OUT/pellix.new"
rm -rf "$OUT/pellix"
mv "$OUT/pellix.new" "$OUT/pellix"
t2=$(date +%s)
echo "web: build/web ready (libraries $((t1 - t0)) s, game $((t2 - t1)) s)"
