"""Drives a running client from outside its process, as a user and a screen reader reach it: the
accessible tree over the desktop's accessibility bus (AT-SPI, through pyatspi) to find what is on
screen, and the X server's pointer and keyboard (xdotool) to act on it.

Every wait is bounded; a failure says what was looked for and saves a picture of the screen."""

import faulthandler
import os
import subprocess
import sys
import time

import pyatspi

DEFAULT_TIMEOUT = 60.0
STARTED = time.monotonic()

# A call into the client waits at most this long for its answer. By default the accessibility
# library waits without limit on a program's first 15 seconds, so a client that stops answering
# while it starts would hold the driver until CTest kills it, with nothing said of where.
CALL_TIMEOUT_MS = 3000
pyatspi.setTimeout(CALL_TIMEOUT_MS, CALL_TIMEOUT_MS)


def trace(message):
    """One line on the driver's output, with the time since it started: CTest shows it when the
    test fails, so a failure or a time-out says which step it reached."""
    print("[%6.1f s] %s" % (time.monotonic() - STARTED, message), flush=True)


class DriverError(Exception):
    pass


def _states(node):
    try:
        return node.getState()
    except Exception:  # a node that went away while being read
        return None


def showing(node):
    states = _states(node)
    return states is not None and states.contains(pyatspi.STATE_SHOWING) and states.contains(
        pyatspi.STATE_VISIBLE)


def _name(node):
    try:
        return node.name or ""
    except Exception:
        return ""


def _role(node):
    try:
        return node.getRole()
    except Exception:
        return None


def text_of(node):
    try:
        text = node.queryText()
        return text.getText(0, text.characterCount)
    except Exception:
        return ""


def walk(root, max_depth=40):
    """Every showing node under root, depth first, in the order a screen reader reads them."""
    stack = [(root, 0)]
    while stack:
        node, depth = stack.pop()
        yield node
        if depth >= max_depth:
            continue
        try:
            count = node.childCount
        except Exception:
            continue
        children = []
        for index in range(count):
            try:
                child = node.getChildAtIndex(index)
            except Exception:
                continue
            if child is not None and showing(child):
                children.append((child, depth + 1))
        stack.extend(reversed(children))


def describe(node):
    try:
        role = node.getRoleName()
    except Exception:
        role = "?"
    return "%s %r" % (role, _name(node))


class Desktop:
    def __init__(self, program, screenshots, grab=None):
        self.program = program
        self.screenshots = screenshots
        self.grab = grab
        self.shot = 0

    def application(self, timeout=DEFAULT_TIMEOUT):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            try:
                desktop = pyatspi.Registry.getDesktop(0)
                for index in range(desktop.childCount):
                    app = desktop.getChildAtIndex(index)
                    if app is not None and _name(app) == self.program and _states(app) is not None:
                        return app
            except Exception:  # the registry itself slow to answer: ask again
                pass
            time.sleep(0.25)
        raise self.fail("le programme %s n'apparaît pas sur le bus d'accessibilité" % self.program)

    def nodes(self):
        return list(walk(self.application()))

    def search(self, role=None, name=None, contains=None, where=None):
        """The first showing node of the client with that role and name (or a name that contains
        `contains`) for which where(node) holds, or None."""
        for node in walk(self.application()):
            if role is not None and _role(node) != role:
                continue
            node_name = _name(node)
            if name is not None and node_name != name:
                continue
            if contains is not None and contains not in node_name:
                continue
            if where is not None and not where(node):
                continue
            return node
        return None

    def find(self, what, timeout=DEFAULT_TIMEOUT, between=None, **criteria):
        """search(), waiting for the node; `what` names it in the failure's message. between(),
        when given, runs after each miss instead of a short sleep."""
        trace("cherche " + what)
        deadline = time.monotonic() + timeout
        while True:
            node = self.search(**criteria)
            if node is not None:
                return node
            if time.monotonic() >= deadline:
                raise self.fail("introuvable à l'écran : " + what)
            if between is None:
                time.sleep(0.25)
            else:
                between()

    def reveal(self, what, timeout=DEFAULT_TIMEOUT, **criteria):
        """Like find, scrolling the window's content down with the wheel, as a user does, until the
        node is on screen."""
        return self.find(what + " (en faisant défiler)", timeout, between=self.scroll_down, **criteria)

    def scroll_down(self):
        frame = self.find("la fenêtre", role=pyatspi.ROLE_FRAME, timeout=5)
        extents = frame.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        xdotool("mousemove", "--sync", str(extents.x + extents.width * 2 // 3),
                str(extents.y + extents.height * 2 // 3))
        xdotool("click", "--repeat", "3", "--delay", "80", "5")
        time.sleep(0.5)

    def wait_gone(self, what, predicate, timeout=DEFAULT_TIMEOUT):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if not any(predicate(node) for node in walk(self.application())):
                return
            time.sleep(0.25)
        raise self.fail("toujours à l'écran : " + what)

    def centre(self, node):
        extents = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        if extents.width <= 0 or extents.height <= 0:
            raise self.fail("sans taille à l'écran : " + describe(node))
        return extents.x + extents.width // 2, extents.y + extents.height // 2

    def click(self, node):
        x, y = self.centre(node)
        xdotool("mousemove", "--sync", str(x), str(y))
        time.sleep(0.1)
        xdotool("click", "1")
        time.sleep(0.3)

    def type(self, text):
        xdotool("type", "--delay", "60", "--", text)
        time.sleep(0.3)

    def key(self, *keys):
        xdotool("key", "--delay", "60", *keys)
        time.sleep(0.3)

    def picture(self, label):
        if not self.grab:
            return None
        self.shot += 1
        path = os.path.join(self.screenshots, "%02d-%s.png" % (self.shot, label))
        subprocess.run([self.grab, path], check=False, timeout=30)
        return path

    def fail(self, message):
        path = self.picture("echec")
        lines = [message]
        if path:
            lines.append("capture de l'écran : " + path)
        try:
            shown = [describe(node) for node in walk(self.application(timeout=1)) if _name(node)]
            lines.append("à l'écran : " + "; ".join(shown[:80]))
        except Exception:
            pass
        return DriverError("\n".join(lines))


def xdotool(*arguments):
    subprocess.run(["xdotool", *arguments], check=True, timeout=60)


def main(scenario, budget_seconds):
    """Runs scenario(), printing a failure's message and exiting non-zero. Past budget_seconds
    the driver prints where each of its threads stands and exits, before CTest's own limit."""
    faulthandler.dump_traceback_later(budget_seconds, exit=True)
    try:
        scenario()
    except DriverError as error:
        print("ÉCHEC : %s" % error, file=sys.stderr)
        sys.exit(1)
