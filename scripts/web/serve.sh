#!/usr/bin/env bash
# make serve-web: build/web/ read-only on 127.0.0.1:PORT with the right MIME types
# (application/wasm) through pellix-server's static mode, built in the desktop tree; the animal
# bundles beside the page (build/web/pellix/android/animals/) are the game's downloads.
set -euo pipefail
cd "$(dirname "$0")/../.."
PORT=${1:-8095}
DESKTOP=${DESKTOP_BUILD:-build/default}
cmake --build "$DESKTOP" -j "${JOBS:-4}" --target pellix-server >/dev/null
echo "web: http://127.0.0.1:$PORT/index.html"
exec "$DESKTOP/pellix-server" --static --root build/web --host 127.0.0.1 --port "$PORT"
