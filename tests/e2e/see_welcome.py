"""Waits until the client shows its welcome screen, as a screen reader finds it: a showing
"Commencer" button in the client's accessible tree. Exits 0 once it is there, 1 after the time-out
with what was on screen instead.

    see_welcome.py PROGRAM SECONDS [SCREEN_GRAB PICTURES_FOLDER]"""

import sys

import pyatspi

import desktop


def run():
    program, seconds = sys.argv[1], float(sys.argv[2])
    grab = sys.argv[3] if len(sys.argv) > 3 else None
    pictures = sys.argv[4] if len(sys.argv) > 4 else "."
    screen = desktop.Desktop(program, pictures, grab)
    screen.find('le bouton "Commencer" de l\'écran d\'accueil', role=pyatspi.ROLE_PUSH_BUTTON,
                name="Commencer", timeout=seconds)


if __name__ == "__main__":
    desktop.main(run, budget_seconds=float(sys.argv[2]) + 60)
