#!/bin/sh
# Runs a command on an X server of its own, with a screen large enough for the host's window and
# a depth that OpenGL accepts (xvfb-run's default screen is 640x480 at 8 bits).
set -eu
exec xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" "$@"
