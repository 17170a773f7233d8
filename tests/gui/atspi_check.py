#!/usr/bin/python3
"""Reads the running window through the desktop's accessibility bus (AT-SPI), as a screen
reader does, and checks what it would speak. ctest runs it inside a D-Bus session and a
virtual display: dbus-run-session -- xvfb-run -a atspi_check.py PROGRAM [ARGS...]"""
import ctypes
import os
import shutil
import subprocess
import sys
import tempfile
import time

import pyatspi
from gi.repository import GLib

EXPECTED = [
    # (role, name) pairs that must be in the window's tree
    (pyatspi.ROLE_PUSH_BUTTON, "Search MP3 Now!"),
    (pyatspi.ROLE_CHECK_BOX, "Advance"),
    (pyatspi.ROLE_PUSH_BUTTON, "Download List"),
    (pyatspi.ROLE_PAGE_TAB, "Hot Songs"),
    (pyatspi.ROLE_PAGE_TAB, "Categories"),
    (pyatspi.ROLE_PAGE_TAB_LIST, "Pages"),
    (pyatspi.ROLE_MENU_ITEM, "File"),
    (pyatspi.ROLE_MENU_ITEM, "Help"),
] + [(pyatspi.ROLE_PUSH_BUTTON, extra) for extra in os.environ.get("ATSPI_ALSO", "").split("|")
     if extra]


def walk(node, depth=0):
    if node is None or depth > 40:
        return
    yield node
    for i in range(node.childCount):
        try:
            child = node.getChildAtIndex(i)
        except Exception:
            continue
        yield from walk(child, depth + 1)


# Where Tab may go, in the layout's order, and how a focused object shows where it is.
REGIONS = ["search panel", "pages", "player", "status strip", "download list"]


def region(node):
    chain = []
    while node is not None and node.getRole() != pyatspi.ROLE_APPLICATION:
        chain.append((node.getRole(), node.name))
        node = node.parent
    roles = {role for role, _ in chain}
    names = {name for _, name in chain}
    if "Search Keywords" in names or names & {"Search MP3 Now!", "Advance"}:
        return "search panel"
    if roles & {pyatspi.ROLE_PAGE_TAB_LIST, pyatspi.ROLE_LAYERED_PANE}:
        return "pages"
    if "Preview player" in names:
        return "player"
    if chain[0] == (pyatspi.ROLE_PUSH_BUTTON, "Download List"):
        return "status strip"
    if pyatspi.ROLE_TREE in roles or chain[0][1] in ("Download Settings", "Clear Completed",
                                                      "Remove All"):
        return "download list"
    return "elsewhere: %s %r" % (pyatspi.Role(chain[0][0]), chain[0][1])


def focused(app):
    """The innermost focused object; the pages' documents always say they are focused."""
    found = [n for n in walk(app) if n.getState().contains(pyatspi.STATE_FOCUSED)
             and n.getRole() != pyatspi.ROLE_DOCUMENT_WEB]
    return found[-1] if found else None


def press_tab():
    """A real Tab key on the display (XTest), as a person's keyboard gives it."""
    x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
    xtst = ctypes.cdll.LoadLibrary("libXtst.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    display = ctypes.c_void_p(x11.XOpenDisplay(None))
    tab = x11.XKeysymToKeycode(display, ctypes.c_ulong(0xff09))
    for down in (1, 0):
        xtst.XTestFakeKeyEvent(display, tab, down, ctypes.c_ulong(0))
    x11.XFlush(display)
    x11.XCloseDisplay(display)


def tab_order(app, presses, deadline):
    """The regions Tab passes through from the first focused object, each once in a row."""
    start = None
    while start is None and time.time() < deadline:
        start = focused(app)
        time.sleep(0.5)
    if start is None:
        return []
    order = [region(start)]
    for _ in range(presses):
        press_tab()
        time.sleep(0.5)
        now = focused(app)
        if now is not None and region(now) != order[-1]:
            order.append(region(now))
    return order


def result_document(app):
    """The result page's document name; None while it cannot be told. A page being replaced
    drops its objects from the bus between the walk and the question."""
    try:
        names = [n.name for n in walk(app) if n.getRole() == pyatspi.ROLE_DOCUMENT_WEB
                 and n.parent.name == "Result"]
    except GLib.GError:
        return None
    return names[0] if names else None


def shown(node):
    try:
        return node.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return False


def search_through_bus(program_name, keyword):
    """Types the keyword into the search box and presses the search button; waits for the
    result page's document to be named after the search."""
    app = find_app(program_name, time.time() + 60)
    if app is None:
        raise RuntimeError("the window never appeared on the accessibility bus")
    deadline = time.time() + 60
    box = button = None
    while time.time() < deadline and not (box and button):
        time.sleep(0.5)
        for node in walk(app):
            try:
                role = node.getRole()
                if (role == pyatspi.ROLE_PUSH_BUTTON and node.name == "Search MP3 Now!"
                        and shown(node)):
                    button = node
                elif role in (pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY) and shown(node):
                    labels = [node.parent.name, node.name]
                    for relation in node.parent.getRelationSet():
                        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
                            labels += [relation.getTarget(i).name
                                       for i in range(relation.getNTargets())]
                    if "Search Keywords" in labels:
                        box = node
            except Exception:
                continue
    if not (box and button):
        raise RuntimeError("no search box or button on the accessibility bus")
    # Once the welcome page is there the window is settled; focused first, as a person's click
    # does, the box drops its placeholder text.
    while time.time() < deadline and result_document(app) != "Welcome - Tunevale":
        time.sleep(0.5)
    box.queryComponent().grabFocus()
    time.sleep(0.5)
    box.queryEditableText().setTextContents(keyword)
    time.sleep(0.5)
    typed = box.queryText().getText(0, -1)
    if typed != keyword:
        raise RuntimeError("the search box holds %r, not the keyword" % typed)
    button.queryAction().doAction(0)
    title = keyword + " - Tunevale"
    while time.time() < deadline + 60 and result_document(app) != title:
        time.sleep(0.5)
    if result_document(app) != title:
        raise RuntimeError("the results were not shown (page: %r)" % result_document(app))


def find_app(name, deadline):
    desktop = pyatspi.Registry.getDesktop(0)
    while time.time() < deadline:
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name == name:
                return app
        time.sleep(0.5)
    return None


def isolated_env(scratch):
    """The program's environment on the bus and display, with its folders in scratch."""
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1",
               HOME=scratch, XDG_DATA_HOME=scratch + "/data",
               XDG_CONFIG_HOME=scratch + "/config", TUNEVALE_COMMON_DATA_DIR=scratch + "/common",
               XDG_RUNTIME_DIR=scratch + "/run")
    os.makedirs(scratch + "/run", mode=0o700, exist_ok=True)
    env.setdefault("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu")
    if os.geteuid() == 0:
        env["QTWEBENGINE_DISABLE_SANDBOX"] = "1"  # the engine refuses its sandbox to root
    env.pop("QT_QPA_PLATFORM", None)
    return env


def main():
    program = sys.argv[1:]
    scratch = tempfile.mkdtemp()
    env = isolated_env(scratch)
    # A window without services: a site that refuses every connection, so that it does not
    # start its own yt-dlp service either.
    env["TUNEVALE_SITE"] = "http://127.0.0.1:9"
    # A window manager gives the window the keyboard focus, as on a desktop.
    manager = subprocess.Popen(["jwm"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(1)
    child = subprocess.Popen(program, env=env, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
    failures = []
    try:
        app = find_app(os.path.basename(program[0]), time.time() + 60)
        if app is None:
            print("the program never appeared on the accessibility bus")
            return 1
        time.sleep(2)
        nodes = list(walk(app))
        print("%d accessible objects read" % len(nodes))
        seen = {(n.getRole(), n.name) for n in nodes}
        for role, name in EXPECTED:
            if (role, name) not in seen:
                failures.append("no %s named %r" % (pyatspi.Role(role), name))
        combos = [n for n in nodes if n.getRole() == pyatspi.ROLE_COMBO_BOX]
        labelled = False
        for combo in combos:
            for relation in combo.getRelationSet():
                if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
                    targets = [relation.getTarget(i).name for i in range(relation.getNTargets())]
                    labelled = labelled or "Search Keywords" in targets
        if not labelled:
            failures.append("no combo box labelled by 'Search Keywords'")
        unnamed = [n for n in nodes if n.getRole() in (pyatspi.ROLE_PUSH_BUTTON,
                   pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_PAGE_TAB) and not n.name
                   and n.getState().contains(pyatspi.STATE_SHOWING)]
        if unnamed:
            failures.append("%d shown controls without a name" % len(unnamed))
        hidden_focus = [n.name for n in nodes if n.getRole() == pyatspi.ROLE_PAGE_TAB
                        and n.getState().contains(pyatspi.STATE_FOCUSED)
                        and not n.getState().contains(pyatspi.STATE_SHOWING)]
        if hidden_focus:
            failures.append("hidden tabs say they are focused: %s" % hidden_focus)
        top_level = [app.getChildAtIndex(i).name for i in range(app.childCount)]
        if len(top_level) != 1:
            failures.append("top-level objects besides the window: %s" % top_level)
        # A page view has a document once it has been shown or given a page. Without an
        # information address (no site here) the window starts on "Categories" and the hot
        # songs page is never loaded; the welcome page is, into the results' view.
        views = sorted(n.parent.name for n in nodes if n.getRole() == pyatspi.ROLE_DOCUMENT_WEB)
        if views != ["Categories", "Result"]:
            failures.append("page views and their names: %s" % views)
        # A page's content is there for the screen reader, its document named by the title.
        deadline = time.time() + 20
        while time.time() < deadline and result_document(app) != "Welcome - Tunevale":
            time.sleep(0.5)
        if result_document(app) != "Welcome - Tunevale":
            failures.append("the welcome page's document is named %r" % result_document(app))
        order = tab_order(app, 12, time.time() + 30)
        print("Tab goes through: %s" % " -> ".join(order))
        # The download list is hidden: from the status strip Tab starts over.
        if order[:5] != REGIONS[:4] + REGIONS[:1]:
            failures.append("Tab order is not the layout's: %s" % order)
    finally:
        manager.terminate()
        child.terminate()
        try:
            child.wait(10)
        except subprocess.TimeoutExpired:
            child.kill()
        shutil.rmtree(scratch, ignore_errors=True)
    for failure in failures:
        print(failure)
    print("AT-SPI check: %s" % ("failed" if failures else "passed"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
