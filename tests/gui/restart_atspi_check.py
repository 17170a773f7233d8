#!/usr/bin/python3
"""A person's restart, through the accessibility bus: songs download in the window, the user
chooses File, Exit and confirms, starts Tunevale again and presses OK on the question whether
the unfinished downloads go on; every song is then made once, valid and tagged. ctest runs it
inside a D-Bus session and a virtual display:
dbus-run-session -- xvfb-run -a restart_atspi_check.py TUNEVALE TUNEVALE_CLI TUNEVALE_SITE"""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.request

import mutagen.id3
import pyatspi

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atspi_check import find_app, isolated_env, walk  # noqa: E402

TITLES = ["Kept Alpha", "Kept Beta"]


def wait_for(condition, seconds, what):
    deadline = time.time() + seconds
    while time.time() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.3)
    raise RuntimeError("waited in vain for " + what)


def shown(app, role, name_part):
    for node in walk(app):
        try:
            if (node.getRole() == role and name_part in node.name
                    and node.getState().contains(pyatspi.STATE_SHOWING)):
                return node
        except Exception:
            continue
    return None


def press(app, role, name, seconds=60):
    node = wait_for(lambda: shown(app, role, name), seconds, "%s %r" % (pyatspi.Role(role), name))
    print("pressing %r" % name)
    try:
        node.queryAction().doAction(0)
    except Exception as error:
        # A press that opens a modal box answers only once the box is closed; it was pressed.
        if "Did not receive a reply" not in str(error):
            raise


class Session:
    def __init__(self, programs, scratch):
        self.gui, self.cli, site = programs
        self.env = isolated_env(scratch)
        self.music = os.path.join(scratch, "music")
        self.site = subprocess.Popen([site, "--port", "0", "--max-seconds", "900",
                                      "--stream-seconds", "60",
                                      "--cache", os.path.join(scratch, "site")],
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.base = "http://127.0.0.1:%s" % self.site.stdout.readline().strip()
        self.env["TUNEVALE_SITE"] = self.base
        self.window = None

    def get(self, path):
        with urllib.request.urlopen(self.base + path, timeout=30) as answer:
            return answer.read().decode("utf-8", "replace")

    def song_ids(self, count):
        page = self.get("/results?search_query=&page=1")
        ids = []
        for found in re.findall(r"/watch\?v=([\w-]{11})", page):
            if found not in ids:
                ids.append(found)
        return ids[:count]

    def queue(self):
        listed = subprocess.run([self.cli, "queue", "--json"], env=self.env, capture_output=True,
                                text=True, timeout=60)
        return json.loads(listed.stdout or "[]")

    def start_window(self):
        self.window = subprocess.Popen([self.gui], env=self.env, stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL)
        app = find_app(os.path.basename(self.gui), time.time() + 60)
        if app is None:
            raise RuntimeError("the window never appeared on the accessibility bus")
        return app

    def close(self):
        for process in (self.window, self.site):
            if process and process.poll() is None:
                process.kill()
                process.wait()


def check(session, ids):
    for song_id in ids:
        session.get("/_fault?target=%s&kind=slow" % song_id)
    app = session.start_window()
    args = [session.cli, "download", "--to", session.music]
    for song_id, title in zip(ids, TITLES):
        args += ["--id", song_id, "--title", title]
    handed = subprocess.run(args, env=session.env, capture_output=True, text=True, timeout=120)
    if handed.returncode != 0:
        return ["the songs were not handed to the window: " + handed.stderr]
    # The saved list lists running tasks as the next start takes them up: ready.
    wait_for(lambda: len(session.queue()) == len(ids), 60, "both songs in the saved list")
    time.sleep(3)

    # File, Exit, and OK to the question whether to stop the downloads.
    press(app, pyatspi.ROLE_MENU_ITEM, "File")
    press(app, pyatspi.ROLE_MENU_ITEM, "Exit")
    press(app, pyatspi.ROLE_PUSH_BUTTON, "OK")
    session.window.wait(60)
    failures = []
    states = [t["state"] for t in session.queue()]
    if len(states) != len(ids):
        failures.append("after the exit the saved list holds %s" % states)

    for song_id in ids:
        session.get("/_fault?target=%s&kind=none" % song_id)
    app = session.start_window()
    question = wait_for(lambda: shown(app, pyatspi.ROLE_LABEL, "were not finished"), 60,
                        "the question whether to go on")
    print("asked: %s" % question.name)
    if not session.queue():
        failures.append("the list was emptied before the answer")
    press(app, pyatspi.ROLE_PUSH_BUTTON, "OK")
    wait_for(lambda: [t["state"] for t in session.queue()] == ["finished"] * len(ids), 240,
             "both songs made")
    subprocess.run([session.gui, "-s"], env=session.env, timeout=60)
    session.window.wait(60)

    made = sorted(os.listdir(session.music))
    if made != sorted(t + ".mp3" for t in TITLES):
        failures.append("the music folder holds %s" % made)
    for title in TITLES:
        path = os.path.join(session.music, title + ".mp3")
        if not os.path.exists(path):
            continue
        probe = subprocess.run(["ffprobe", "-v", "error", "-show_entries", "format=duration",
                                "-of", "csv=p=0", path], capture_output=True, text=True)
        if probe.returncode != 0 or float(probe.stdout.strip() or 0) < 50:
            failures.append("%s is no whole song: %s" % (path, probe.stdout + probe.stderr))
        if str(mutagen.id3.ID3(path).get("TIT2")) != title:
            failures.append("%s is not tagged with its title" % path)
    return failures


def run_session(check, songs, name):
    """Runs check(session, song_ids) in a session of its own and reports its failures; the
    exit status."""
    scratch = tempfile.mkdtemp()
    session = Session(sys.argv[1:4], scratch)
    session.scratch = scratch
    try:
        failures = check(session, session.song_ids(songs))
    except Exception as error:  # a step that never came is the failure to report
        failures = [str(error)]
    finally:
        session.close()
        shutil.rmtree(scratch, ignore_errors=True)
    for failure in failures:
        print(failure)
    print("%s: %s" % (name, "failed" if failures else "passed"))
    return 1 if failures else 0


def main():
    return run_session(check, len(TITLES), "restart check")


if __name__ == "__main__":
    sys.exit(main())
