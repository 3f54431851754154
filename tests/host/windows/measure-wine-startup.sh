#!/usr/bin/env bash
# The start-up figure of the Windows bundle under Wine on an X server of its own: from starting
# quill_mar.exe (signed out) to the welcome screen's first frame, against a minimal Qt Quick
# program of the same Qt (bench/minimal_window.cpp: one window, one text) run beside the same
# DLLs. The two alternate in rounds after one warm-up round each; prints every round and the
# medians with their ratio. Both tell their first frame the same way (QUILLMAR_FIRST_FRAME_REPORT);
# the time runs from the start of `wine` until that line is written, so Wine's own start counts on
# both sides.
#   measure-wine-startup.sh WINDOWS_BUILD_DIR [ROUNDS]     (default 7 rounds)
set -uo pipefail

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: $0 WINDOWS_BUILD_DIR [ROUNDS]" >&2
  exit 2
fi
build="$(cd "$1" && pwd)" || exit 1
rounds="${2:-7}"
bundle="$build/bundle"
reference="$build/startup-reference/minimal_window.exe"
for file in "$bundle/quill_mar.exe" "$reference"; do
  [ -f "$file" ] || { echo "no $file: build the windows preset with the Windows SDK first" >&2; exit 1; }
done

if [ -z "${QUILLMAR_WINE_TESTS_INNER:-}" ]; then
  export QUILLMAR_WINE_TESTS_INNER=1
  exec xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" bash "$0" "$@"
fi

export WINEPREFIX="$build/wine-client-prefix"
export HOME="$build/wine-client-home"
export WINEARCH=win64
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree=;mshtml="
export LC_ALL=C.UTF-8
export QSG_RHI_BACKEND=opengl
# Wine hands a child window's OpenGL frames to the window's own thread: with Qt Quick's render
# thread, closing the window then never ends. One thread renders and runs the window here.
export QSG_RENDER_LOOP=basic
unset QT_PLUGIN_PATH QT_QPA_PLATFORM QML_IMPORT_PATH QML2_IMPORT_PATH
mkdir -p "$HOME"

work="$(mktemp -d)"
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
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
wineserver -p60 >/dev/null 2>&1

# The reference beside a copy of the bundle: the same DLLs, plug-ins and qt.conf.
cp -r "$bundle" "$work/reference"
cp "$reference" "$work/reference/"

# run FOLDER PROGRAM: milliseconds from the start to the first frame, or "-" after 120 s.
run() {
  local folder="$1" program="$2" report="$work/frame"
  rm -f "$report"
  # Signed out at every start: the welcome screen, not a restored session.
  rm -rf "$WINEPREFIX"/drive_c/users/*/AppData/Roaming/"Quillmar Labs"
  local start
  start=$(date +%s%N)
  (cd "$folder" && exec env QUILLMAR_FIRST_FRAME_REPORT="$(windows_path "$report")" \
    timeout 180 wine "$program" >/dev/null 2>&1) &
  pid=$!
  local elapsed=- tick
  for ((tick = 0; tick < 12000; tick++)); do
    if grep -q '^first-frame' "$report" 2>/dev/null; then
      elapsed=$((($(date +%s%N) - start) / 1000000))
      break
    fi
    sleep 0.01
  done
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  pid=""
  # Nothing of one run may still be running into the next.
  sleep 1
  echo "$elapsed"
}
median() { printf '%s\n' "$@" | grep -v '^-$' | sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else if (NR % 2) print v[(NR + 1) / 2]; else print int((v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }

run "$work/reference" minimal_window.exe >/dev/null
run "$bundle" quill_mar.exe >/dev/null
client=()
minimal=()
for ((round = 1; round <= rounds; round++)); do
  minimal+=("$(run "$work/reference" minimal_window.exe)")
  client+=("$(run "$bundle" quill_mar.exe)")
  echo "round $round: minimal ${minimal[-1]} ms, client ${client[-1]} ms"
done
m=$(median "${minimal[@]}")
c=$(median "${client[@]}")
ratio=-
[ "$m" != - ] && [ "$c" != - ] && ratio=$(awk -v c="$c" -v m="$m" 'BEGIN { printf "%.2f", c / m }')
echo "median start to first frame under Wine: client $c ms, minimal Qt Quick program $m ms, ratio $ratio (goal: at most 1.5)"
