#!/usr/bin/env bash
# scripts/run on a machine without a display, as a newcomer runs it the first time: it creates the
# data folder and the demo databases owner-only from the start, and the command it prints to open
# the window works from any folder. The package check and the build are stand-ins on PATH (the
# program and the demo generator are the ones already built in BUILD), so the test needs no
# network and rebuilds nothing.
#   run_without_display_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
fuente=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/bin" "$dir/home" "$dir/otra"
cat >"$dir/bin/dpkg-query" <<'STUB'
#!/usr/bin/env bash
echo -n "install ok installed"
STUB
cat >"$dir/bin/cmake" <<'STUB'
#!/usr/bin/env bash
exit 0
STUB
chmod +x "$dir/bin/"*
fail() { echo "FAIL: $*"; echo "--- salida:"; cat "$dir/salida" 2>/dev/null || true; exit 1; }

# The build folder named relative to the repository, as the default "build" is; the script is
# started from another folder, with the usual umask of a desktop session.
relativo=$(realpath --relative-to="$fuente" "$build")
(cd "$dir/otra" && umask 022 && env -u DISPLAY -u WAYLAND_DISPLAY -u AGENDA_DATA_DIR HOME="$dir/home" \
  XDG_DATA_HOME= PATH="$dir/bin:$PATH" BUILD_DIR="$relativo" bash "$fuente/scripts/run") >"$dir/salida" 2>&1 ||
  fail "scripts/run failed"

datos="$dir/home/.local/share/agenda"
[ -d "$datos" ] || fail "no data folder at $datos"
[ "$(stat -c %a "$datos")" = 700 ] || fail "data folder is $(stat -c %a "$datos"), not 700"
[ -f "$datos/DEMO.db" ] || fail "no demo database"
while IFS= read -r -d '' f; do
  modo=$(stat -c %a "$f")
  [ $((8#$modo & 8#077)) = 0 ] || fail "$f is $modo: readable by others"
done < <(find "$datos" -mindepth 1 -print0)

# The printed command, taken from the line after "Para abrir la ventana", read as the shell reads it.
linea=$(grep -A1 "Para abrir la ventana" "$dir/salida" | tail -n1)
[ -n "$linea" ] || fail "no command printed"
eval "set -- $linea"
[ $# = 3 ] || fail "the command is not 'AGENDA_DATA_DIR=... program parameters': $linea"
case "$1" in AGENDA_DATA_DIR=*) ;; *) fail "first word is not the data folder: $1" ;; esac
[ "${1#AGENDA_DATA_DIR=}" = "$datos" ] || fail "data folder printed as ${1#AGENDA_DATA_DIR=}"
# From any folder: the program's path reaches the program wherever the command is typed.
cd /
[ -x "$2" ] || fail "program $2 not found from /"
[ "$(realpath "$2")" = "$(realpath "$build/src/main/agenda")" ] || fail "program $2 is not the one built"
case "$3" in @Server=sqlite\;@DbName=DEMO\;*) ;; *) fail "parameters: $3" ;; esac
echo "ok"
