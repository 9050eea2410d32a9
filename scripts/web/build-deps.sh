#!/usr/bin/env bash
# Builds the C libraries the game links for WebAssembly from Debian's own source packages, with
# Debian's emscripten: zlib, libpng, FreeType, HarfBuzz, SDL2, SDL2_ttf, SQLite, OpenSSL's
# libcrypto, and libzip and libsodium for the animal bundles. Sources come through apt-get source with a private apt configuration under
# build/web-deps/apt (the machine's /etc/apt is left alone); versions are pinned in
# scripts/web/deps.txt. Each library is built once into build/web-deps/prefix; its stamp file
# holds the version, so a later run rebuilds only a library whose pin changed.
set -euo pipefail
# emscripten's JavaScript tools need Debian's node modules (node-acorn); a Node.js from elsewhere
# does not look in Debian's folder by itself.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
cd "$(dirname "$0")/../.."
ROOT=$PWD
W=${WEB_DEPS_DIR:-$ROOT/build/web-deps}
P=$W/prefix
SRC=$W/src
APT=$W/apt
JOBS=${JOBS:-4}
# Debian ships emscripten's system libraries prebuilt in its frozen cache (/usr/share/emscripten/cache).
mkdir -p "$P"/{lib/pkgconfig,include} "$SRC" "$W/b" "$APT"/{lists/partial,cache/archives/partial,etc/sources.list.d}

command -v emcc >/dev/null || { echo "web-deps: emcc not found (Debian package emscripten)" >&2; exit 1; }
command -v tclsh >/dev/null || { echo "web-deps: tclsh not found (Debian package tcl, SQLite's generator)" >&2; exit 1; }
for t in autoreconf:autoconf automake:automake libtoolize:libtool; do
    command -v "${t%%:*}" >/dev/null \
        || { echo "web-deps: ${t%%:*} not found (Debian package ${t#*:}, libsodium's configure)" >&2; exit 1; }
done

OPTS=(-o Dir::Etc::SourceList=$APT/etc/sources.list -o Dir::Etc::SourceParts=$APT/etc/sources.list.d
      -o Dir::State::Lists=$APT/lists -o Dir::Cache=$APT/cache -o Debug::NoLocking=1 -o APT::Sandbox::User=root)
apt_ready=0
apt_update() {
    [ $apt_ready = 1 ] && return
    printf 'deb-src http://deb.debian.org/debian bookworm main\ndeb-src http://deb.debian.org/debian-security bookworm-security main\n' \
        > "$APT/etc/sources.list"
    apt-get "${OPTS[@]}" update -qq
    apt_ready=1
}

# Pinned version of a source package from scripts/web/deps.txt.
pin() { awk -v p="$1" '$1 == p { print $2 }' "$ROOT/scripts/web/deps.txt"; }

# Unpacks the pinned source of $1 into $SRC/$1 (once), after checking apt offers exactly it as its
# newest version.
fetch() {
    local pkg=$1 ver offered v
    ver=$(pin "$pkg")
    [ -n "$ver" ] || { echo "web-deps: $pkg has no pin in scripts/web/deps.txt" >&2; exit 1; }
    if [ -f "$SRC/$pkg/.version" ] && [ "$(cat "$SRC/$pkg/.version")" = "$ver" ]; then return; fi
    apt_update
    offered=$(apt-cache "${OPTS[@]}" showsrc "$pkg" | sed -n 's/^Version: //p' | sort -u)
    if ! grep -qxF -- "$ver" <<<"$offered"; then
        echo "web-deps: apt does not offer $pkg $ver (it offers: $(echo $offered)): check and update scripts/web/deps.txt" >&2
        exit 1
    fi
    for v in $offered; do
        if dpkg --compare-versions "$v" gt "$ver"; then
            echo "web-deps: note: apt also offers $pkg $v, newer than the pin $ver" >&2
        fi
    done
    rm -rf "$SRC/$pkg" "$SRC/$pkg.dl"
    mkdir -p "$SRC/$pkg.dl"
    (cd "$SRC/$pkg.dl" && apt-get "${OPTS[@]}" source -qq "$pkg=$ver" >/dev/null)
    local dir
    dir=$(find "$SRC/$pkg.dl" -mindepth 1 -maxdepth 1 -type d | head -1)
    mv "$dir" "$SRC/$pkg"
    rm -rf "$SRC/$pkg.dl"
    echo "$ver" > "$SRC/$pkg/.version"
}

# A library's stamp: its pinned version and a digest of the function that builds it, so a changed
# recipe rebuilds it as a changed pin does.
stamp() { echo "$(pin "$1") $(declare -f "${FUNCNAME[2]}" | sha256sum | cut -c1-16)"; }
built() { [ -f "$W/stamps/$1" ] && [ "$(cat "$W/stamps/$1")" = "$(stamp "$1")" ]; }
mark() { mkdir -p "$W/stamps"; stamp "$1" > "$W/stamps/$1"; echo "web-deps: $1 $(pin "$1") built"; }

CFLAGS_WEB="-O2"
CM=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=$P -DCMAKE_PREFIX_PATH=$P
    -DCMAKE_FIND_ROOT_PATH=$P -DBUILD_SHARED_LIBS=OFF -DCMAKE_C_FLAGS=$CFLAGS_WEB
    -DCMAKE_CXX_FLAGS=$CFLAGS_WEB)

build_zlib() {
    built zlib && return; fetch zlib
    local b=$W/b/zlib
    rm -rf "$b"; cp -a "$SRC/zlib" "$b"
    (cd "$b" && CFLAGS=$CFLAGS_WEB emconfigure ./configure --static --prefix="$P" >/dev/null \
        && emmake make -j"$JOBS" libz.a >/dev/null && emmake make install >/dev/null)
    mark zlib
}

build_png() {
    built libpng1.6 && return; fetch libpng1.6
    rm -rf "$W/b/png"; mkdir -p "$W/b/png"
    (cd "$W/b/png" && emcmake cmake "$SRC/libpng1.6" "${CM[@]}" -DPNG_SHARED=OFF -DPNG_TESTS=OFF \
        -DPNG_EXECUTABLES=OFF -DZLIB_ROOT=$P -DZLIB_LIBRARY=$P/lib/libz.a -DZLIB_INCLUDE_DIR=$P/include >/dev/null \
        && cmake --build . -j"$JOBS" --target png_static >/dev/null && cmake --install . >/dev/null 2>&1 || true)
    [ -f "$P/lib/libpng16.a" ] || { echo "web-deps: libpng did not build" >&2; exit 1; }
    [ -f "$P/lib/libpng.a" ] || ln -sf libpng16.a "$P/lib/libpng.a"
    mark libpng1.6
}

build_freetype() {
    built freetype && return; fetch freetype
    rm -rf "$W/b/ft"; mkdir -p "$W/b/ft"
    (cd "$W/b/ft" && emcmake cmake "$SRC/freetype" "${CM[@]}" -DFT_DISABLE_HARFBUZZ=ON \
        -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_BROTLI=ON -DFT_DISABLE_PNG=ON -DFT_REQUIRE_ZLIB=ON \
        -DZLIB_LIBRARY=$P/lib/libz.a -DZLIB_INCLUDE_DIR=$P/include \
        >/dev/null \
        && sed -i 's/^#undef HAVE_\(UNISTD\|FCNTL\)_H/#define HAVE_\1_H 1/' include/freetype/config/ftconfig.h \
        && cmake --build . -j"$JOBS" >/dev/null && cmake --install . >/dev/null)
    mark freetype
}

# HarfBuzz's single-file build (src/harfbuzz.cc) with its FreeType glue.
build_harfbuzz() {
    built harfbuzz && return; fetch harfbuzz
    local s=$SRC/harfbuzz/src b=$W/b/hb
    rm -rf "$b"; mkdir -p "$b" "$P/include/harfbuzz"
    em++ $CFLAGS_WEB -std=c++17 -fno-exceptions -fno-rtti -DHAVE_FREETYPE=1 -DHB_NO_MT \
        -I"$P/include/freetype2" -I"$s" -c "$s/harfbuzz.cc" -o "$b/harfbuzz.o"
    emar rcs "$P/lib/libharfbuzz.a" "$b/harfbuzz.o"
    cp "$s"/hb.h "$s"/hb-*.h "$P/include/harfbuzz/"
    rm -f "$P/include/harfbuzz/"hb-*-impl.h
    cat > "$P/lib/pkgconfig/harfbuzz.pc" <<PC
prefix=$P
Name: harfbuzz
Description: HarfBuzz text shaping (WebAssembly)
Version: 6.0.0
Requires: freetype2
Libs: -L\${prefix}/lib -lharfbuzz
Cflags: -I\${prefix}/include/harfbuzz
PC
    mark harfbuzz
}

build_sdl2() {
    built libsdl2 && return; fetch libsdl2
    rm -rf "$W/b/sdl2"; mkdir -p "$W/b/sdl2"
    (cd "$W/b/sdl2" && emcmake cmake "$SRC/libsdl2" "${CM[@]}" -DSDL_SHARED=OFF -DSDL_STATIC=ON \
        -DSDL_TEST=OFF -DSDL_THREADS=OFF -DSDL_PTHREADS=OFF >/dev/null \
        && cmake --build . -j"$JOBS" >/dev/null && cmake --install . >/dev/null)
    mark libsdl2
}

# SDL2_ttf is one C file over FreeType and HarfBuzz.
build_sdl2_ttf() {
    built libsdl2-ttf && return; fetch libsdl2-ttf
    local s=$SRC/libsdl2-ttf b=$W/b/ttf
    rm -rf "$b"; mkdir -p "$b"
    emcc $CFLAGS_WEB -DTTF_USE_HARFBUZZ=1 -I"$P/include/SDL2" -I"$P/include/freetype2" \
        -I"$P/include/harfbuzz" -c "$s/SDL_ttf.c" -o "$b/SDL_ttf.o"
    emar rcs "$P/lib/libSDL2_ttf.a" "$b/SDL_ttf.o"
    cp "$s/SDL_ttf.h" "$P/include/SDL2/"
    cat > "$P/lib/pkgconfig/SDL2_ttf.pc" <<PC
prefix=$P
Name: SDL2_ttf
Description: SDL2 TrueType fonts (WebAssembly)
Version: 2.20.1
Requires: sdl2 freetype2 harfbuzz
Libs: -L\${prefix}/lib -lSDL2_ttf
Cflags: -I\${prefix}/include/SDL2
PC
    mark libsdl2-ttf
}

# SQLite's amalgamation is generated on the host (tclsh), then compiled for the browser:
# one connection at a time on the main thread, no extensions, and no WAL: it needs shared memory
# the browser's file system cannot give, so the store's rollback journal is used instead.
build_sqlite() {
    built sqlite3 && return; fetch sqlite3
    local b=$W/b/sqlite
    rm -rf "$b"; mkdir -p "$b"
    (cd "$b" && "$SRC/sqlite3/configure" >/dev/null && make sqlite3.c >/dev/null)
    emcc $CFLAGS_WEB -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_OMIT_WAL -DSQLITE_DEFAULT_MEMSTATUS=0 \
        -c "$b/sqlite3.c" -o "$b/sqlite3.o"
    emar rcs "$P/lib/libsqlite3.a" "$b/sqlite3.o"
    cp "$b/sqlite3.h" "$b/sqlite3ext.h" "$P/include/"
    cat > "$P/lib/pkgconfig/sqlite3.pc" <<PC
prefix=$P
Name: SQLite
Description: SQLite (WebAssembly)
Version: 3.40.1
Libs: -L\${prefix}/lib -lsqlite3
Cflags: -I\${prefix}/include
PC
    mark sqlite3
}

# Only libcrypto (hashes, HMAC, Ed25519, random bytes); no assembly, threads, engines or DSOs.
build_openssl() {
    built openssl && return; fetch openssl
    local b=$W/b/openssl
    rm -rf "$b"; cp -a "$SRC/openssl" "$b"
    (cd "$b" && CC=emcc AR=emar RANLIB=emranlib ./Configure linux-generic32 no-asm no-threads \
        no-shared no-dso no-engine no-tests no-afalgeng no-async no-sock no-ui-console \
        no-secure-memory --prefix="$P" --libdir=lib -O2 >/dev/null \
        && make -j"$JOBS" build_generated >/dev/null && make -j"$JOBS" libcrypto.a >/dev/null)
    cp "$b/libcrypto.a" "$P/lib/"
    mkdir -p "$P/include/openssl"
    cp "$b"/include/openssl/*.h "$P/include/openssl/"
    mark openssl
}

# libzip reads the animal bundles from memory: deflate through the zlib above, no other codecs, no
# encryption (a bundle is checked by its SHA-256, not opened with a password), no tools. Its type
# size probes run the probe under node and read a wrong answer back, so wasm32's sizes are given.
build_libzip() {
    built libzip && return; fetch libzip
    rm -rf "$W/b/zip"; mkdir -p "$W/b/zip"
    (cd "$W/b/zip" && emcmake cmake "$SRC/libzip" "${CM[@]}" -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF \
        -DENABLE_OPENSSL=OFF -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF \
        -DENABLE_COMMONCRYPTO=OFF -DENABLE_WINDOWS_CRYPTO=OFF -DBUILD_TOOLS=OFF \
        -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF \
        -DHAVE_SIZEOF_OFF_T=TRUE -DSIZEOF_OFF_T=8 -DHAVE_SIZEOF_SIZE_T=TRUE -DSIZEOF_SIZE_T=4 \
        -DZLIB_LIBRARY=$P/lib/libz.a -DZLIB_INCLUDE_DIR=$P/include >/dev/null \
        && cmake --build . -j"$JOBS" --target zip >/dev/null && cmake --install . >/dev/null)
    [ -f "$P/lib/libzip.a" ] || { echo "web-deps: libzip did not build" >&2; exit 1; }
    mark libzip
}

# libsodium's portable C code only: the browser runs neither its assembly nor threads. Debian's
# source has no generated configure (its packaging runs autoreconf, as here); a cross build, so
# configure does not try to run what it compiles.
build_libsodium() {
    built libsodium && return; fetch libsodium
    local b=$W/b/sodium
    rm -rf "$b"; cp -a "$SRC/libsodium" "$b"
    (cd "$b" && autoreconf -fi >/dev/null 2>&1 \
        && CFLAGS=$CFLAGS_WEB emconfigure ./configure --host=wasm32-unknown-emscripten --prefix="$P" --disable-shared \
        --enable-static --disable-asm --without-pthreads --disable-ssp --disable-pie >/dev/null && emmake make -j"$JOBS" >/dev/null && emmake make install >/dev/null)
    [ -f "$P/lib/libsodium.a" ] || { echo "web-deps: libsodium did not build" >&2; exit 1; }
    mark libsodium
}

# nlohmann-json is header-only: the host's Debian headers, seen through the prefix so the cross
# build never looks into /usr/include.
headers_json() {
    [ -d /usr/include/nlohmann ] || { echo "web-deps: nlohmann-json3-dev is not installed" >&2; exit 1; }
    rm -rf "$P/include/nlohmann"; cp -a /usr/include/nlohmann "$P/include/"
}

# A cache copied from another checkout names that checkout's prefix in its pkg-config and CMake
# files: point them at this one, or the game would build against the other's headers and libraries.
relocate() {
    local old
    # Nothing built yet (a fresh checkout): nothing to move.
    [ -f "$P/lib/pkgconfig/zlib.pc" ] || return 0
    old=$(sed -n 's/^prefix=//p' "$P/lib/pkgconfig/zlib.pc")
    [ -n "$old" ] && [ "$old" != "$P" ] || return 0
    grep -rlF -- "$old" "$P/lib/pkgconfig" "$P/lib/cmake" 2>/dev/null | xargs -r sed -i "s|$old|$P|g"
    echo "web-deps: the cached libraries now name $P (were $old)"
}

T0=$(date +%s)
relocate
build_zlib
build_png
build_freetype
build_harfbuzz
build_sdl2
build_sdl2_ttf
build_sqlite
build_openssl
build_libzip
build_libsodium
headers_json
# The sources and build trees are needed again only when a pin or recipe changes: the disk is
# shared, so only the built prefix (and apt's small lists) stay.
rm -rf "$W/b" "$SRC"
echo "web-deps: ready in $P ($(($(date +%s) - T0)) s)"
