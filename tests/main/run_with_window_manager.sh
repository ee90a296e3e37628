#!/usr/bin/env bash
# Runs a test program on a virtual 1280 x 800 display managed by a stacking window manager
# (openbox), on the xcb platform, and stops both afterwards.
#   run_with_window_manager.sh PROGRAM [gtest arguments...]
set -euo pipefail
programa=$1
shift
for cmd in Xvfb openbox; do
  command -v "$cmd" >/dev/null || { echo "falta $cmd (scripts/install-deps --pruebas)"; exit 1; }
done
dir=$(mktemp -d)
pids=()
fin() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  rm -rf "$dir"
}
trap fin EXIT
# The server picks a free display number and writes it once it accepts clients.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$dir/pantalla" 2>"$dir/xvfb.log" &
pids+=($!)
for _ in $(seq 1 300); do
  [ -s "$dir/pantalla" ] && break
  sleep 0.1
done
[ -s "$dir/pantalla" ] || { echo "Xvfb no arrancó"; cat "$dir/xvfb.log"; exit 1; }
export DISPLAY=":$(tr -d '\n' <"$dir/pantalla")"
HOME="$dir" openbox --sm-disable >"$dir/openbox.log" 2>&1 &
pids+=($!)
# A window mapped before the window manager took the display is never managed, so it may never get
# the focus: the program starts once the manager has announced itself on the root window.
if command -v xprop >/dev/null; then
  for _ in $(seq 1 300); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
  done
fi
QT_QPA_PLATFORM=xcb "$programa" "$@"
