#!/bin/sh
# Runs a command in a D-Bus session of its own, with a runtime folder of its own. The session's
# accessibility bus puts its socket in the runtime folder under a name made of the display's
# number only; tests beside it reuse display numbers, and a bus of another session ending on the
# same number would remove this one's socket from a shared folder.
set -eu
runtime="$(mktemp -d "${TMPDIR:-/tmp}/quillmar-session.XXXXXX")"
chmod 700 "$runtime"
status=0
XDG_RUNTIME_DIR="$runtime" dbus-run-session -- "$@" || status=$?
rm -rf -- "$runtime"
exit "$status"
