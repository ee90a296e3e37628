#!/usr/bin/env bash
# scripts/install-deps asks dpkg which packages are installed and calls apt only for the missing
# ones. Here dpkg-query, apt-get and sudo are stand-ins on PATH that record their calls, so the
# test needs no network and no administrator rights.
set -euo pipefail
script=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/bin"
log="$dir/calls"
: >"$log"

# dpkg-query -W -f='${Status}' NAME: "installed" unless NAME is listed in $dir/missing.
cat >"$dir/bin/dpkg-query" <<STUB
#!/usr/bin/env bash
name=\${@: -1}
if grep -qx "\$name" "$dir/missing" 2>/dev/null; then echo -n "unknown ok not-installed"; exit 1; fi
echo -n "install ok installed"
STUB
for cmd in apt-get sudo; do
  cat >"$dir/bin/$cmd" <<STUB
#!/usr/bin/env bash
echo "$cmd \$*" >>"$log"
if [ "$cmd" = sudo ]; then exec "\$@"; fi
STUB
done
# odbcinst: the FreeTDS driver is registered.
cat >"$dir/bin/odbcinst" <<STUB
#!/usr/bin/env bash
echo "odbcinst \$*" >>"$log"
exit 0
STUB
chmod +x "$dir/bin/"*
run() { PATH="$dir/bin:$PATH" bash "$script" "$@"; }
fail() { echo "FAIL: $*"; echo "--- calls:"; cat "$log"; exit 1; }

# 1. Everything installed: no apt at all, nothing listed as missing.
: >"$dir/missing"
run || fail "install-deps failed with nothing missing"
grep -q "apt-get" "$log" && fail "apt-get ran although nothing was missing"
[ -z "$(run --faltantes)" ] || fail "--faltantes listed packages although nothing was missing"

# 2. One package missing: it alone is installed, once.
: >"$log"
echo "tdsodbc" >"$dir/missing"
[ "$(run --faltantes)" = "tdsodbc" ] || fail "--faltantes did not list exactly tdsodbc"
grep -q "apt-get" "$log" && fail "--faltantes ran apt-get"
run >/dev/null || fail "install-deps failed with one package missing"
grep -q "apt-get update" "$log" || fail "the package lists were not updated before installing"
install_line=$(grep "apt-get install" "$log") || fail "apt-get install did not run"
case "$install_line" in
  *" tdsodbc") ;;
  *) fail "installed more than the missing package: $install_line" ;;
esac

# 3. The program's packages are a part of the tests' ones: a test package missing is installed
#    only with --pruebas.
: >"$log"
echo "libgtest-dev" >"$dir/missing"
[ -z "$(run --faltantes)" ] || fail "the program's list names a package only the tests need"
[ "$(run --pruebas --faltantes)" = "libgtest-dev" ] || fail "--pruebas did not list libgtest-dev"
run >/dev/null || fail "install-deps failed"
grep -q "apt-get" "$log" && fail "apt-get ran for a package only the tests need"
run --pruebas >/dev/null || fail "install-deps --pruebas failed"
grep -q "apt-get install.* libgtest-dev" "$log" || fail "--pruebas did not install libgtest-dev"

# 4. On this machine, once the script has run, nothing it names is missing. A virtual package in
#    the list would be reported missing on every run (dpkg never sees it installed).
if command -v dpkg-query >/dev/null && [ "${AGENDA_SIN_PAQUETES_REALES:-}" = "" ]; then
  missing_here=$(bash "$script" --pruebas --faltantes)
  [ -z "$missing_here" ] || fail "packages still missing after install-deps (virtual names?): $missing_here"
fi
echo "ok"
