#!/usr/bin/env bash
# Checks the Windows packages of the client (build/windows/packages, the quillmar_windows_packages
# target) under Wine on an X server of its own, as a school would use them: the zip unpacked
# anywhere starts; the installer, run silently, installs for the user alone with a Start-menu
# shortcut and an entry among the installed programs, and what it installed starts; the
# uninstaller, run silently, removes all of that and leaves the user's data (the local database
# and the protected storage). Prints the zip's size.
#   run-wine-package-tests.sh WINDOWS_BUILD_DIR
# Prints one PASS or FAIL line per case and "N passed, N failed"; exits 1 on any failure, and when
# something it needs is missing.
set -uo pipefail

if [ $# -ne 1 ]; then
  echo "usage: $0 WINDOWS_BUILD_DIR" >&2
  exit 2
fi
build="$(cd "$1" && pwd)" || exit 1
packages="$build/packages"
tools="$build/wine-client-tools"
zip="$packages/quillmar-windows-x64.zip"
setup="$packages/quillmar-windows-x64-setup.exe"

fail_early() {
  echo "FAIL: $1"
  echo "0 passed, 1 failed"
  exit 1
}
command -v wine >/dev/null && command -v xvfb-run >/dev/null ||
  fail_early "wine and xvfb-run are needed (scripts/setup installs them)"
for file in "$zip" "$setup" "$tools/quillmar_window_probe.exe"; do
  [ -f "$file" ] || fail_early "no $file: build the quillmar_windows_packages target of the windows preset first"
done

if [ -z "${QUILLMAR_WINE_TESTS_INNER:-}" ]; then
  export QUILLMAR_WINE_TESTS_INNER=1
  exec xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" bash "$0" "$@"
fi

# The prefix and home of the client's own Wine checks (run-wine-client-tests.sh).
export WINEPREFIX="$build/wine-client-prefix"
export HOME="$build/wine-client-home"
export WINEARCH=win64
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree=;mshtml="
export LC_ALL=C.UTF-8
# Wine's limit on a virtual display, not Windows': see run-wine-client-tests.sh.
export QSG_RHI_BACKEND=opengl
# Wine hands a child window's OpenGL frames to the window's own thread: with Qt Quick's render
# thread, closing the window then never ends. One thread renders and runs the window here.
export QSG_RENDER_LOOP=basic
unset QT_PLUGIN_PATH QT_QPA_PLATFORM QML_IMPORT_PATH QML2_IMPORT_PATH
mkdir -p "$HOME"

work="$(mktemp -d)"
client_pid=""
cleanup() {
  [ -n "$client_pid" ] && kill "$client_pid" 2>/dev/null
  timeout 20 wineserver -k >/dev/null 2>&1
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
windows_path() { local path="$1"; printf 'Z:%s' "${path//\//\\}"; }

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  timeout 240 wine wineboot -i >/dev/null 2>&1
  timeout 60 wineserver -w
fi
wineserver -p30 >/dev/null 2>&1

user_dir=""
for candidate in "$WINEPREFIX/drive_c/users"/*; do
  [ "$(basename "$candidate")" = Public ] || user_dir="$candidate"
done
[ -n "$user_dir" ] || fail_early "no user folder in $WINEPREFIX"
install_dir="$user_dir/AppData/Local/Programs/Quillmar"
shortcut="$user_dir/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Quillmar.lnk"
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quillmar'

passed=0
failed=0
problems=()
note() { problems+=("$1"); }
finish() {
  if [ ${#problems[@]} -eq 0 ]; then
    echo "PASS: $1"
    passed=$((passed + 1))
  else
    echo "FAIL: $1"
    local problem
    for problem in "${problems[@]}"; do
      echo "    $problem"
    done
    failed=$((failed + 1))
  fi
  problems=()
}
wait_until() {
  local seconds="$1"
  shift
  local tenth
  for ((tenth = 0; tenth < seconds * 10; tenth++)); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}
probe() { (cd "$tools" && timeout 90 wine quillmar_window_probe.exe "$@" 2>/dev/null | tr -d '\r'); }

# check_starts FOLDER: quill_mar.exe of that folder shows its window, reports its first frame and
# ends with 0 when closed.
check_starts() {
  local folder="$1" frame="$work/frame-$RANDOM"
  (cd "$folder" && exec env QUILLMAR_FIRST_FRAME_REPORT="$(windows_path "$frame")" \
    timeout 300 wine quill_mar.exe >"$work/client-output" 2>&1) &
  client_pid=$!
  local shown
  shown="$(probe wait-shown 120)"
  grep -q '^window title=Quillmar ' <<<"$shown" || note "window: ${shown:-none}"
  wait_until 120 grep -qs '^first-frame [0-9]' "$frame" || note "no first frame reported"
  probe close >/dev/null
  local code=timeout tenth
  for ((tenth = 0; tenth < 600; tenth++)); do
    if ! kill -0 "$client_pid" 2>/dev/null; then
      wait "$client_pid"
      code=$?
      break
    fi
    sleep 0.1
  done
  client_pid=""
  [ "$code" = 0 ] || note "exit code $code, expected 0: $(tr -d '\r' <"$work/client-output" | tail -5)"
}

size=$(stat -c %s "$zip")
echo "quillmar-windows-x64.zip: $((size / 1048576)) MiB ($size bytes)"

mkdir -p "$work/unzipped"
(cd "$work/unzipped" && cmake -E tar xf "$zip") || note "the zip does not unpack"
for file in quill_mar.exe quillmar_engine.dll data/app.so qt.conf plugins/platforms/qwindows.dll; do
  [ -f "$work/unzipped/Quillmar/$file" ] || note "the zip has no Quillmar/$file"
done
[ ${#problems[@]} -eq 0 ] && check_starts "$work/unzipped/Quillmar"
finish "the zip unpacked anywhere starts and closes with 0"

rm -rf "$install_dir" "$shortcut"
timeout 30 wine reg delete "$uninstall_key" /f >/dev/null 2>&1
(cd "$packages" && timeout 300 wine quillmar-windows-x64-setup.exe /S >/dev/null 2>&1) || note "the installer failed"
# The installer may hand over and end before its files are all written.
wait_until 60 test -f "$install_dir/uninstall.exe" || note "nothing installed in $install_dir"
for file in quill_mar.exe quillmar_engine.dll data/app.so qt.conf; do
  [ -f "$install_dir/$file" ] || note "no $file installed"
done
[ -f "$shortcut" ] || note "no Start-menu shortcut"
timeout 30 wine reg query "$uninstall_key" /v UninstallString >/dev/null 2>&1 || note "no entry among the installed programs"
[ ${#problems[@]} -eq 0 ] && check_starts "$install_dir"
finish "installed silently for the user alone, with a Start-menu shortcut, and started"

# What the client keeps of the user's: its database, and its protected storage once signed in.
kept=()
for data in "$user_dir/Documents/quillmar_offline.sqlite" "$user_dir/AppData/Roaming/Quillmar Labs/Quillmar"; do
  [ -e "$data" ] && kept+=("$data")
done
[ ${#kept[@]} -gt 0 ] || note "the client left no data of the user's to keep"
(cd "$work" && timeout 300 wine "$(windows_path "$install_dir/uninstall.exe")" /S >/dev/null 2>&1) || note "the uninstaller failed"
# The uninstaller runs from a copy of itself and ends after its caller has.
wait_until 60 test ! -e "$install_dir" || note "$install_dir is still there: $(ls -A "$install_dir" 2>/dev/null | head -5 | tr '\n' ' ')"
[ -e "$shortcut" ] && note "the Start-menu shortcut is still there"
timeout 30 wine reg query "$uninstall_key" >/dev/null 2>&1 && note "still listed among the installed programs"
for data in "${kept[@]}"; do
  [ -e "$data" ] || note "the uninstaller removed $data"
done
finish "uninstalled silently: program, shortcut and entry gone, the user's data kept"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
