#!/usr/bin/env bash
# Runs the Windows host (quill_mar.exe, with the tests' engine) under Wine on an X server of its
# own and checks what it did: exit codes, window visibility, title, DPI-scaled geometry, the
# forwarded arguments, the plug-ins' registration and answers, the dark title bar, and the road of a
# screen reader's request to the engine.
#   run-wine-tests.sh WINDOWS_BUILD_DIR      (the build folder of the `windows` preset)
# Prints one PASS or FAIL line per case and "N passed, N failed"; exits 1 on any failure, and
# also when Wine or the build is missing: nothing is skipped.
set -uo pipefail

if [ $# -ne 1 ]; then
  echo "usage: $0 WINDOWS_BUILD_DIR" >&2
  exit 2
fi
build="$(cd "$1" && pwd)" || exit 1
bundle="$build/wine-test-bundle"

if ! command -v wine >/dev/null || ! command -v xvfb-run >/dev/null; then
  echo "FAIL: wine and xvfb-run are needed (scripts/setup installs them)"
  echo "0 passed, 1 failed"
  exit 1
fi
if [ ! -f "$bundle/quill_mar.exe" ] || [ ! -f "$bundle/quillmar_engine.dll" ]; then
  echo "FAIL: no Wine test bundle in $bundle: build the windows preset first"
  echo "0 passed, 1 failed"
  exit 1
fi

if [ -z "${QUILLMAR_WINE_TESTS_INNER:-}" ]; then
  export QUILLMAR_WINE_TESTS_INNER=1
  exec xvfb-run -a -s "-screen 0 2560x1600x24 -nolisten tcp" bash "$0" "$build"
fi

export WINEPREFIX="$build/wine-prefix"
export WINEARCH=win64
export WINEDEBUG=-all
# No Mono or Gecko prompts while the prefix is made; the tests' dwmapi.dll beside the program
# is preferred to Wine's own.
export WINEDLLOVERRIDES="mscoree=;mshtml=;dwmapi=n"
export LC_ALL=C.UTF-8

work="$(mktemp -d)"
cleanup() {
  timeout 20 wineserver -k >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  timeout 240 wine wineboot -i >/dev/null 2>&1
  timeout 60 wineserver -w
fi
# One server for every case, instead of one started and stopped per run.
wineserver -p30 >/dev/null 2>&1

passed=0
failed=0
problems=()
log="$work/engine.log"
exit_code=0

note() { problems+=("$1"); }

theme_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Themes\Personalize'
set_theme() { # 0 (dark), 1 (light) or none
  if [ "$1" = none ]; then
    timeout 30 wine reg delete "$theme_key" /v AppsUseLightTheme /f >/dev/null 2>&1
  else
    timeout 30 wine reg add "$theme_key" /v AppsUseLightTheme /t REG_DWORD /d "$1" /f >/dev/null 2>&1
  fi
}

# run_host FOLDER [NAME=VALUE...] -- PROGRAM [ARGUMENTS...]
run_host() {
  local folder="$1"
  shift
  local settings=()
  while [ "$1" != "--" ]; do
    settings+=("$1")
    shift
  done
  shift
  rm -f "$log"
  local windows_log="Z:${log//\//\\}"
  (cd "$folder" && env QUILLMAR_TEST_ENGINE_LOG="$windows_log" "${settings[@]}" \
    timeout 60 wine "$@" >"$work/output" 2>&1)
  exit_code=$?
  touch "$log"
}

expect_exit() { [ "$exit_code" -eq "$1" ] || note "exit code $exit_code, expected $1"; }
expect_line() { grep -Fxq -- "$1" "$log" || note "no line '$1'"; }
expect_no_match() { ! grep -Eq -- "$1" "$log" || note "unexpected line matching '$1'"; }
# The first line matching each pattern comes in the order given.
expect_order() {
  local previous=0 pattern number
  for pattern in "$@"; do
    number=$(grep -nE -- "$pattern" "$log" | head -1 | cut -d: -f1)
    if [ -z "$number" ] || [ "$number" -le "$previous" ]; then
      note "'$pattern' out of order"
      return
    fi
    previous=$number
  done
}
hex() { printf '%s' "$1" | od -An -tx1 | tr -d ' \n'; }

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
    sed 's/^/    log: /' "$log"
    failed=$((failed + 1))
  fi
  problems=()
}

# --- cases -------------------------------------------------------------------------------------

set_theme 0
run_host "$bundle" -- quill_mar.exe
expect_exit 0
expect_line 'project assets=data\app_assets icu=data\icudtl.dat module=data\app.so entry=- options=0,0,0'
expect_line 'argc 0'
expect_line 'frame visible=0'
expect_line 'shown visible=1 title=Quillmar rect=10,10,1290,730 view-fills-client=1'
expect_line 'dwm attribute=20 size=4 value=1'
expect_order '^project' '^view ' '^registrar quillmar.push_core$' '^registrar quillmar.secure_storage$' \
  '^registrar quillmar.url_launcher$' '^frame visible=0$' '^shown visible=1' '^destroyed'
expect_no_match '^destroyed hook-messages=0$'
# The view is created for the client area, which the frame makes smaller than 1280 x 720.
grep -Eq '^view (1[0-2][0-9]{2})x([5-7][0-9]{2})$' "$log" || note "no view of the client area's size"
finish "hidden until the first frame, titled Quillmar at (10, 10) 1280 x 720, plug-ins in order, dark title bar, closes with 0"

for case in "120 12,12,1612,912" "144 15,15,1935,1095"; do
  read -r dpi rect <<<"$case"
  run_host "$bundle" QUILLMAR_TEST_ENGINE_DPI="$dpi" -- quill_mar.exe
  expect_exit 0
  expect_line "shown visible=1 title=Quillmar rect=$rect view-fills-client=1"
  finish "origin and size scaled at $dpi DPI"
done

run_host "$bundle" -- quillmar_command_line_launcher.exe premier "deux mots" "é" "{lone-surrogate}" ""
expect_exit 0
expect_line 'argc 5'
expect_line "arg 0 $(hex premier)"
expect_line "arg 1 $(hex 'deux mots')"
expect_line "arg 2 $(hex 'é')"
expect_line 'arg 3 -'
expect_line 'arg 4 -'
finish "arguments forwarded without the program path, in order, in UTF-8, an unpaired surrogate as empty text"

set_theme 1
run_host "$bundle" -- quill_mar.exe
expect_exit 0
expect_line 'dwm attribute=20 size=4 value=0'
expect_no_match 'value=1'
finish "light theme gives the light title bar"

set_theme none
run_host "$bundle" -- quill_mar.exe
expect_exit 0
expect_no_match '^dwm '
finish "no theme setting leaves the title bar alone"

set_theme 0
run_host "$bundle" QUILLMAR_TEST_ENGINE_SCRIPT=retheme,close -- quill_mar.exe
expect_exit 0
expect_order '^dwm attribute=20 size=4 value=1$' '^shown' '^dwm attribute=20 size=4 value=0$'
finish "changing the setting while running changes the title bar"

run_host "$bundle" QUILLMAR_TEST_ENGINE_SCRIPT=dpichange,fontchange,plugins,close -- quill_mar.exe
expect_exit 0
expect_line 'dpi-changed rect=100,50,1700,950'
expect_line 'fonts reloaded'
expect_line 'push-core nothing'
expect_line 'secure-storage error unsupported'
expect_line 'url-launcher-mailto false'
finish "DPI change takes the suggested rectangle, font change reloads fonts, plug-ins answer"

run_host "$bundle" QUILLMAR_TEST_ENGINE_SCRIPT=accessible,close -- quill_mar.exe
expect_exit 0
# The tests' engine answers 0x5a11 for its view's root.
expect_line "accessible object=-4 answer=$((0x5a11))"
expect_line "accessible object=-25 answer=$((0x5a11))"
finish "a screen reader asking the main window for its accessible object gets the engine's answer for the view"

run_host "$bundle" QUILLMAR_TEST_ENGINE_FAIL=view -- quill_mar.exe
expect_exit 1
expect_line 'view refused'
expect_line 'host-window visible=0'
expect_no_match '^(frame|shown|registrar)'
finish "a view that cannot be created ends with 1 and no window shown"

run_host "$bundle" QUILLMAR_TEST_ENGINE_FAIL=engine -- quill_mar.exe
expect_exit 1
expect_line 'engine refused'
expect_no_match '^(view|frame|shown)'
finish "an engine that cannot be created ends with 1"

cp -r "$bundle" "$work/no-module"
rm -f "$work/no-module/data/app.so"
run_host "$work/no-module" -- quill_mar.exe
expect_exit 1
expect_line 'module missing'
expect_no_match '^(frame|shown)'
finish "a missing application module ends with 1"

cp -r "$bundle" "$work/no-plugin"
rm -f "$work/no-plugin/quillmar_url_launcher_plugin.dll"
run_host "$work/no-plugin" -- quill_mar.exe
[ "$exit_code" -ne 0 ] || note "started without its URL launcher library"
expect_no_match '^project'
finish "the program does not start without its plug-in libraries"

if [ -f "$build/windows/reduced_motion_check.exe" ]; then
  run_host "$build/windows" -- reduced_motion_check.exe
  expect_exit 0
  tr -d '\r' <"$work/output" | grep -Fxq 'reduced motion: all checks passed' || note "$(tr -d '\r' <"$work/output")"
else
  note "no reduced_motion_check.exe in $build/windows"
fi
finish "the reduced-motion reading follows the system's client-area animation setting"

# The Windows backends of the protected storage, each a program of its own.
run_check() { # PROGRAM SUCCESS_LINE DESCRIPTION
  if [ -f "$build/windows/$1" ]; then
    run_host "$build/windows" -- "$1"
    expect_exit 0
    tr -d '\r' <"$work/output" | grep -Fxq "$2" || note "$(tr -d '\r' <"$work/output")"
  else
    note "no $1 in $build/windows"
  fi
  finish "$3"
}
run_check aes_gcm_check.exe 'aes-gcm: all checks passed' \
  "the system's AES-256-GCM gives the known answers and refuses altered input"
run_check dpapi_key_vault_check.exe 'dpapi key vault: all checks passed' \
  "the DPAPI key vault keeps the protected storage's key"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
