#!/usr/bin/env bash
# Runs the Qt SDK checks (with their DLLs and plug-ins) under Wine on an X server of its own:
# Schannel and SQLite.
#   run-qt-sdk-check.sh WINDOWS_BUILD_DIR      (the build folder of the `windows` preset)
# Prints PASS or FAIL; exits 1 on failure, and also when Wine or the laid-out check is missing.
set -uo pipefail

if [ $# -ne 1 ]; then
  echo "usage: $0 WINDOWS_BUILD_DIR" >&2
  exit 2
fi
build="$(cd "$1" && pwd)" || exit 1
layout="$build/qt-sdk-check"

if ! command -v wine >/dev/null || ! command -v xvfb-run >/dev/null; then
  echo "FAIL: wine and xvfb-run are needed (scripts/setup installs them)"
  exit 1
fi
if [ ! -f "$layout/qt_sdk_check.exe" ]; then
  echo "FAIL: no laid-out Qt SDK check in $layout: build the windows preset with the SDK first"
  exit 1
fi

if [ -z "${QUILLMAR_WINE_TESTS_INNER:-}" ]; then
  export QUILLMAR_WINE_TESTS_INNER=1
  exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" bash "$0" "$build"
fi

export WINEPREFIX="$build/wine-prefix"
export WINEARCH=win64
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree=;mshtml="
export LC_ALL=C.UTF-8
# Qt would otherwise also look for plug-ins where the SDK was built.
unset QT_PLUGIN_PATH QT_QPA_PLATFORM

output="$(mktemp)"
trap 'timeout 20 wineserver -k >/dev/null 2>&1; rm -f "$output"' EXIT
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  timeout 240 wine wineboot -i >/dev/null 2>&1
  timeout 60 wineserver -w
fi

failed=0
run_check() { # PROGRAM SUCCESS_LINE DESCRIPTION
  (cd "$layout" && timeout 120 wine "$1" >"$output" 2>&1)
  local code=$?
  tr -d '\r' <"$output" | sed 's/^/    /'
  if [ "$code" -eq 0 ] && tr -d '\r' <"$output" | grep -Fxq "$2"; then
    echo "PASS: $3"
  else
    echo "FAIL: $3 ($1 ended with $code)"
    failed=1
  fi
}
run_check qt_sdk_check.exe 'qt sdk: all checks passed' "the SDK's Qt has Schannel TLS and a working SQLite"
exit "$failed"
