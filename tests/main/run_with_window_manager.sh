#!/usr/bin/env bash
# Runs a test program on a virtual 1280 x 800 display managed by a stacking window manager
# (openbox), on the xcb platform, and stops both afterwards.
#   run_with_window_manager.sh PROGRAM [gtest arguments...]
set -euo pipefail
programa=$1
shift
for cmd in Xvfb openbox xprop; do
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
# A window mapped before the window manager took the display is never managed, so it may never get
# the focus: the program starts once the manager has announced itself on the root window. On a
# loaded machine the manager can fail to open a display that has just started ("Failed to open the
# display"): it is started again, and the program never runs on a display without one.
anunciado() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
listo=0
for _ in 1 2 3 4 5; do
  HOME="$dir" openbox --sm-disable >>"$dir/openbox.log" 2>&1 &
  wm=$!
  for _ in $(seq 1 300); do
    if anunciado; then listo=1; break; fi
    kill -0 "$wm" 2>/dev/null || break
    sleep 0.1
  done
  [ "$listo" = 1 ] && break
  kill "$wm" 2>/dev/null || true
  wait "$wm" 2>/dev/null || true
done
[ "$listo" = 1 ] || { echo "openbox no arrancó"; cat "$dir/openbox.log"; exit 1; }
pids+=("$wm")
QT_QPA_PLATFORM=xcb "$programa" "$@"
