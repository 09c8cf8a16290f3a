#!/usr/bin/env bash
# Installs what is missing, builds ZELTORA (Release) and starts it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/tools/install-deps.sh"

build="$root/build/release"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DZELTORA_TESTS=OFF >/dev/null
# The program alone: the benchmarks are built with the other builds.
cmake --build "$build" --parallel "$(nproc)" --target zeltora

# A first start always has a camera to open: without a video device, the
# virtual Q71 is offered.
if [ -z "${ZELTORA_VIRTUAL_CAMERA:-}" ] && ! ls /dev/video* >/dev/null 2>&1; then
  export ZELTORA_VIRTUAL_CAMERA=Q71
  echo "No video device found: offering the virtual camera Q71 (ZELTORA_VIRTUAL_CAMERA=Q71)."
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display: starting under Xvfb."
  exec xvfb-run -a -s "-screen 0 1920x1080x24" "$build/zeltora" "$@"
fi
exec "$build/zeltora" "$@"
