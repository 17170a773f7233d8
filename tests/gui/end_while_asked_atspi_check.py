#!/usr/bin/python3
"""The program ended while it asks, through the accessibility bus: the start question open and
`tunevale -s`, then SIGTERM, keeps every task for the next start; Cancel to it empties the list
on screen too; SIGTERM with the exit question open ends the window within seconds and keeps
the list. ctest runs it inside a D-Bus session and a virtual display:
dbus-run-session -- xvfb-run -a end_while_asked_atspi_check.py TUNEVALE TUNEVALE_CLI SITE"""
import glob
import os
import signal
import subprocess
import sys
import time

import pyatspi

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atspi_check import walk  # noqa: E402
from restart_atspi_check import press, run_session, shown, wait_for  # noqa: E402


def list_rows(app):
    """The rows of the download list: the table whose second column is the save location."""
    for node in walk(app):
        try:
            if node.getRole() not in (pyatspi.ROLE_TREE, pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_TABLE):
                continue
            table = node.queryTable()
            if table.nColumns == 4 and table.getColumnDescription(1) == "Save Location":
                return table.nRows
        except Exception:
            continue
    return None


def show_list_at_start(scratch):
    """The download list panel shown from the start, so that it is on screen before Cancel."""
    files = glob.glob(scratch + "/**/Setting.dat", recursive=True)
    path = files[0] if files else os.path.join(scratch, "data", "Setting.dat")
    text = open(path, encoding="utf-8").read() if files else ""
    lines = text.splitlines()
    for i, line in enumerate(lines):
        if line.strip().lower() == "[setting]":
            lines.insert(i + 1, "DLVisible=1")
            break
    else:
        lines += ["[setting]", "DLVisible=1"]
    with open(path, "w", encoding="utf-8") as out:
        out.write("\r\n".join(lines) + "\r\n")


def ask_at_start(session):
    app = session.start_window()
    wait_for(lambda: shown(app, pyatspi.ROLE_LABEL, "were not finished"), 60,
             "the question whether to go on")
    return app


def ended_within(process, seconds):
    try:
        process.wait(seconds)
        return True
    except subprocess.TimeoutExpired:
        return False


def make_saved_list(session, ids):
    """One song made, one download cut off by kill -9: a finished and an unfinished task."""
    made = subprocess.run([session.cli, "download", "--to", session.music,
                           "--id", ids[0], "--title", "Kept Alpha"],
                          env=session.env, capture_output=True, text=True, timeout=180)
    if made.returncode != 0:
        raise RuntimeError("the first song was not made: " + made.stderr)
    session.get("/_fault?target=%s&kind=slow" % ids[1])
    cut = subprocess.Popen([session.cli, "download", "--to", session.music,
                            "--id", ids[1], "--title", "Kept Beta"], env=session.env,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wait_for(lambda: len(session.queue()) == 2, 60, "the second song in the saved list")
    time.sleep(2)
    cut.kill()
    cut.wait()
    session.get("/_fault?target=%s&kind=none" % ids[1])


def check(session, ids):
    failures = []
    make_saved_list(session, ids)
    before = [t["state"] for t in session.queue()]
    print("saved list: %s" % before)

    ask_at_start(session)
    stop = subprocess.run([session.gui, "-s"], env=session.env, capture_output=True, text=True,
                          timeout=150)
    if not ended_within(session.window, 30):
        failures.append("tunevale -s did not end the window while it asked")
    if stop.returncode != 0:
        failures.append("tunevale -s said: " + stop.stderr)
    if len(session.queue()) != 2:
        failures.append("after tunevale -s the saved list holds %s" % session.queue())

    ask_at_start(session)
    session.window.send_signal(signal.SIGTERM)
    if not ended_within(session.window, 5):
        failures.append("SIGTERM did not end the window within 5 s while it asked")
    if len(session.queue()) != 2:
        failures.append("after SIGTERM the saved list holds %s" % session.queue())

    # Cancel takes what the saved list brought, from the queue and from the screen.
    show_list_at_start(session.scratch)
    app = ask_at_start(session)
    wait_for(lambda: list_rows(app) == 2, 30, "both tasks in the list on screen")
    press(app, pyatspi.ROLE_PUSH_BUTTON, "Cancel")
    try:
        wait_for(lambda: list_rows(app) == 0, 30, "the list on screen to empty")
    except RuntimeError:
        failures.append("after Cancel the list on screen shows %s rows, the queue %s"
                        % (list_rows(app), session.queue()))

    # The exit question over a running download, then SIGTERM: no question holds the end up.
    session.get("/_fault?target=%s&kind=slow" % ids[1])
    handed = subprocess.run([session.cli, "download", "--to", session.music,
                             "--id", ids[1], "--title", "Kept Beta"],
                            env=session.env, capture_output=True, text=True, timeout=120)
    if handed.returncode != 0:
        failures.append("the song was not handed to the window: " + handed.stderr)
    wait_for(lambda: [t["state"] for t in session.queue()] == ["ready"], 60,
             "the handed song in the saved list")
    time.sleep(3)
    press(app, pyatspi.ROLE_MENU_ITEM, "File")
    press(app, pyatspi.ROLE_MENU_ITEM, "Exit")
    wait_for(lambda: shown(app, pyatspi.ROLE_LABEL, "still being downloaded"), 30,
             "the exit question")
    session.window.send_signal(signal.SIGTERM)
    if not ended_within(session.window, 5):
        failures.append("SIGTERM did not end the window within 5 s with the exit question open")
    if len(session.queue()) != 1:
        failures.append("after SIGTERM at the exit question the saved list holds %s"
                        % session.queue())
    return failures


def main():
    return run_session(check, 2, "end while asked check")


if __name__ == "__main__":
    sys.exit(main())
