#!/usr/bin/env bash
# Runs the full Windows bundle of the client (build/windows/bundle: the real engine, the
# application module, Qt) under Wine on an X server of its own, and checks it as a user would see
# it: the window shown, titled "Quillmar" at 1280 x 720 from (10, 10), the welcome screen's first
# frame reported and drawn, and closing it ending the program with 0.
#   run-wine-client-tests.sh WINDOWS_BUILD_DIR [DEMO_SERVER]
# Given DEMO_SERVER (the Linux demo server program, quillmar_demo_server), it also signs in by
# access code against it, typed as a user would: the server must receive the sign-in, the
# dashboard and the device registration; closed and started again, the client must still be
# signed in, with no token in the clear in the Wine user's files. The bundle talks to
# 127.0.0.1:8765 (the windows preset's address); a relay listens there and hands everything to the
# demo server on another port, keeping what went through.
# Prints one PASS or FAIL line per case and "N passed, N failed"; exits 1 on any failure, and when
# something it needs is missing.
set -uo pipefail

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: $0 WINDOWS_BUILD_DIR [DEMO_SERVER]" >&2
  exit 2
fi
build="$(cd "$1" && pwd)" || exit 1
here="$(cd "$(dirname "$0")" && pwd)"
server_program=""
if [ $# -eq 2 ]; then
  server_program="$(realpath "$2")" || exit 1
  [ -x "$server_program" ] || { echo "FAIL: no demo server at $server_program"; echo "0 passed, 1 failed"; exit 1; }
fi
bundle="$build/bundle"
tools="$build/wine-client-tools"
client_port=8765
server_port="${QUILLMAR_WINE_DEMO_PORT:-18765}"

fail_early() {
  echo "FAIL: $1"
  echo "0 passed, 1 failed"
  exit 1
}
command -v wine >/dev/null && command -v xvfb-run >/dev/null && command -v python3 >/dev/null ||
  fail_early "wine, xvfb-run and python3 are needed (scripts/setup installs them)"
for file in "$bundle/quill_mar.exe" "$bundle/data/app.so" "$bundle/qt.conf" \
  "$tools/quillmar_window_probe.exe" "$tools/quillmar_request_relay.exe"; do
  [ -f "$file" ] || fail_early "no $file: build the windows preset with the Windows SDK first"
done
grep -q '^client=ON$' "$build/windows-sdk-status.txt" 2>/dev/null ||
  fail_early "$build was configured without the Windows SDK: no client bundle"

# A network of its own where it can be had (root, as in CI): the port is then free whatever else
# runs on the machine, and nothing of this run is reachable from outside it.
if [ -z "${QUILLMAR_WINE_NETWORK:-}" ] && [ "$(id -u)" -eq 0 ] && command -v unshare >/dev/null &&
  command -v ip >/dev/null; then
  export QUILLMAR_WINE_NETWORK=own
  exec unshare --net bash -c 'ip link set lo up && exec bash "$0" "$@"' "$0" "$@"
fi
if [ -z "${QUILLMAR_WINE_TESTS_INNER:-}" ]; then
  export QUILLMAR_WINE_TESTS_INNER=1
  exec xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" bash "$0" "$@"
fi

# A prefix of its own, with a home of its own: the user's documents and application data, where
# the client keeps its database and its protected storage, then lie inside the build folder.
export WINEPREFIX="$build/wine-client-prefix"
export HOME="$build/wine-client-home"
export WINEARCH=win64
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree=;mshtml="
export LC_ALL=C.UTF-8
# Under Wine on a virtual display Qt Quick's Direct3D backend draws nothing; OpenGL draws all.
# This is Wine's limit, not Windows': set for these runs only.
export QSG_RHI_BACKEND=opengl
# Wine hands a child window's OpenGL frames to the window's own thread: with Qt Quick's render
# thread, closing the window then never ends. One thread renders and runs the window here.
export QSG_RENDER_LOOP=basic
unset QT_PLUGIN_PATH QT_QPA_PLATFORM QML_IMPORT_PATH QML2_IMPORT_PATH
mkdir -p "$HOME"

work="$(mktemp -d)"
server_pid=""
relay_pid=""
client_pid=""
cleanup() {
  [ -n "$client_pid" ] && kill "$client_pid" 2>/dev/null
  [ -n "$relay_pid" ] && kill "$relay_pid" 2>/dev/null
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null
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

users_dir="$WINEPREFIX/drive_c/users"
# Every run starts signed out, with no local database.
for user_dir in "$users_dir"/*; do
  [ "$(basename "$user_dir")" = Public ] && continue
  rm -rf "$user_dir/AppData/Roaming/Quillmar Labs"
  rm -f "$user_dir/Documents/quillmar_offline.sqlite"*
done
rm -rf "$HOME/Documents/quillmar_offline.sqlite"*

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
    [ -s "$work/client-output" ] && tr -d '\r' <"$work/client-output" | tail -20 | sed 's/^/    client: /'
    failed=$((failed + 1))
  fi
  problems=()
}
# Waits up to SECONDS for COMMAND to succeed.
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
# capture_view "WIDTH HEIGHT" NAME: what the view drew, as NAME.ppm. Wine never copies a child
# window's OpenGL frames into the top-level window on this X server, so a capture of the window
# or of the screen is one colour whatever the view drew; its frames are read where Wine keeps them.
capture_view() {
  local size
  read -r -a size <<<"$1"
  timeout 60 python3 "$here/capture_view_frames.py" "${size[0]}" "${size[1]}" "$work/$2.ppm"
}

# start_client NAME: the bundle's program, started as from its folder, its first frame reported.
start_client() {
  rm -f "$work/frame-$1" "$work/client-output"
  (cd "$bundle" && exec env QUILLMAR_FIRST_FRAME_REPORT="$(windows_path "$work/frame-$1")" \
    timeout 300 wine quill_mar.exe >"$work/client-output" 2>&1) &
  client_pid=$!
}
# stop_client: closes the window as its close box does; the exit code lands in $client_exit.
client_exit=""
stop_client() {
  probe close >/dev/null
  client_exit=timeout
  local tenth
  for ((tenth = 0; tenth < 600; tenth++)); do
    if ! kill -0 "$client_pid" 2>/dev/null; then
      wait "$client_pid"
      client_exit=$?
      break
    fi
    sleep 0.1
  done
  client_pid=""
}
requests_after() { tail -c +"$(($1 + 1))" "$requests" 2>/dev/null | tr -d '\r'; }
size_of() { stat -c %s "$1" 2>/dev/null || echo 0; }
# The relay keeps the bytes as they went: on a connection kept open, a request starts right after
# the body of the one before, on the same line.
at_request='(^|[^A-Za-z])'
# sent_since OFFSET PATTERN: whether a request past OFFSET of the relay's log matches; read anew
# at each call, so that a wait sees what arrives while it waits.
sent_since() { requests_after "$1" | grep -E -- "$at_request$2" >/dev/null; }

# --- first start: signed out --------------------------------------------------------------------

start_client first
shown="$(probe wait-shown 120)"
grep -q "^window title=Quillmar rect=10,10,1290,730 " <<<"$shown" || note "window: ${shown:-none}"
wait_until 120 grep -qs '^first-frame [0-9]' "$work/frame-first" || note "no first frame reported"
sleep 1
client_size="$(sed -n 's/.* client=\([0-9]*\)x\([0-9]*\)$/\1 \2/p' <<<"$shown")"
capture="$(capture_view "${client_size:-0 0}" welcome)"
colours="$(sed -n 's/^view colours=\([0-9]*\).*/\1/p' <<<"$capture")"
[ "${colours:-0}" -gt 1 ] || note "the view drew nothing but one colour: $capture"
finish "the bundle starts: window titled Quillmar at (10, 10) 1280 x 720, the welcome screen's first frame reported and drawn (${colours:-0} colours)"

stop_client
[ "$client_exit" = 0 ] || note "exit code $client_exit, expected 0"
finish "closing the window ends the program with 0"

if [ -n "$server_program" ]; then
  # --- the demo server behind the relay -----------------------------------------------------------

  if (exec 3<>"/dev/tcp/127.0.0.1/$client_port") 2>/dev/null; then
    fail_early "port $client_port is taken (a demo server of scripts/start?): the bundle talks to it"
  fi
  "$server_program" "$server_port" >"$work/server.log" 2>&1 &
  server_pid=$!
  wait_until 30 grep -qs 'Prêt' "$work/server.log" || fail_early "the demo server did not start: $(cat "$work/server.log")"
  # The first account with an access code, typed as its letters and digits: the field formats it.
  code="$(grep -oE '[PET]-[A-Z0-9]{3}-[A-Z0-9]{3}-[A-Z0-9]{3}' "$work/server.log" | head -1)"
  [ -n "$code" ] || fail_early "no access code among the demo accounts"

  mkdir -p "$work/relay"
  (cd "$tools" && exec timeout 900 wine quillmar_request_relay.exe "$client_port" "$server_port" \
    "$(windows_path "$work/relay")" 880 >"$work/relay-output" 2>&1) &
  relay_pid=$!
  wait_until 60 grep -qs 'relay ready' "$work/relay-output" || fail_early "the relay did not start: $(cat "$work/relay-output")"
  requests="$work/relay/requests.log"
  answers="$work/relay/answers.log"

  start_client signin
  probe wait-shown 120 >/dev/null
  wait_until 120 grep -qs '^first-frame [0-9]' "$work/frame-signin" || note "no first frame reported"
  # Keyboard only: the welcome screen's one button; the sign-in card opens in its access-code mode
  # with the focus in the code field.
  before=$(size_of "$requests")
  probe keys "{TAB}{SPACE}" >/dev/null
  # The sign-in card slides in before its field takes the keys.
  sleep 3
  probe keys "${code//-/}" >/dev/null
  sleep 1
  capture_view "${client_size:-0 0}" code >/dev/null
  probe keys "{ENTER}" >/dev/null
  wait_until 90 sent_since "$before" 'POST /api/devices ' || note "no device registration reached the server"
  sent="$(requests_after "$before")"
  grep -qE "${at_request}POST /api/auth/code " <<<"$sent" || note "no sign-in by access code reached the server"
  grep -qE "${at_request}GET /api/dashboard[ ?]" <<<"$sent" || note "no dashboard request reached the server"
  sleep 3
  capture_view "${client_size:-0 0}" dashboard >/dev/null
  finish "a sign-in by access code reaches the dashboard: the server got the sign-in, the dashboard and the device registration"

  stop_client
  [ "$client_exit" = 0 ] || note "exit code $client_exit, expected 0"
  finish "closing the window ends the program with 0"
  # The tokens as they travelled, and nowhere in the clear in the user's files.
  access_token="$(grep -aoiE '^authorization: bearer [^[:space:]]+' "$requests" | tail -1 | awk '{print $3}')"
  refresh_token="$(grep -aoE '"refresh_token" *: *"[^"]+"' "$answers" | tail -1 | sed 's/.*: *"//; s/"$//')"
  [ -n "$access_token" ] || note "no bearer token was sent"
  [ -n "$refresh_token" ] || note "no refresh token was answered"
  for token in "$access_token" "$refresh_token"; do
    [ -n "$token" ] || continue
    found="$(grep -RlaF -- "$token" "$users_dir" "$HOME" 2>/dev/null | head -3)"
    [ -z "$found" ] || note "a token lies in the clear in: $found"
  done
  ls "$users_dir"/*/AppData/Roaming/"Quillmar Labs"/Quillmar/* >/dev/null 2>&1 || note "no protected storage in the user's application data"
  finish "no token readable in the clear in the Wine user's files"

  # --- second start: the stored sign-in -----------------------------------------------------------

  before=$(size_of "$requests")
  start_client second
  shown="$(probe wait-shown 120)"
  [ -n "$shown" ] || note "no window"
  wait_until 120 grep -qs '^first-frame [0-9]' "$work/frame-second" || note "no first frame reported"
  wait_until 60 sent_since "$before" 'GET /api/dashboard[ ?]' || note "no dashboard request after the restart"
  sent="$(requests_after "$before")"
  grep -qE "${at_request}POST /api/auth/" <<<"$sent" && note "signed in again instead of restoring the session"
  grep -qiE '^authorization: bearer [^[:space:]]+' <<<"$sent" || note "the restored session sent no token"
  sleep 2
  capture_view "${client_size:-0 0}" restored >/dev/null
  stop_client
  [ "$client_exit" = 0 ] || note "exit code $client_exit, expected 0"
  finish "started again, the client is still signed in (the protected storage read back) and closes with 0"


fi


if [ -n "${QUILLMAR_WINE_SCREENSHOTS:-}" ]; then
  mkdir -p "$QUILLMAR_WINE_SCREENSHOTS"
  cp "$work"/*.ppm "$QUILLMAR_WINE_SCREENSHOTS"/ 2>/dev/null
fi
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
