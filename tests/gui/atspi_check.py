#!/usr/bin/python3
"""Reads the running window through the desktop's accessibility bus (AT-SPI), as a screen
reader does, and checks what it would speak. ctest runs it inside a D-Bus session and a
virtual display: dbus-run-session -- xvfb-run -a atspi_check.py PROGRAM [ARGS...]"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

import pyatspi

EXPECTED = [
    # (role, name) pairs that must be in the window's tree
    (pyatspi.ROLE_PUSH_BUTTON, "Search MP3 Now!"),
    (pyatspi.ROLE_CHECK_BOX, "Advance"),
    (pyatspi.ROLE_PUSH_BUTTON, "Download List"),
    (pyatspi.ROLE_PAGE_TAB, "Hot Songs"),
    (pyatspi.ROLE_PAGE_TAB, "Categories"),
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
    finally:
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
