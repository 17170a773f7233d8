#!/usr/bin/python3
"""The window's place under a real window manager (jwm): started, ended and started again, it
comes back where it was, at every restart, and the manager is not offered maximise. ctest
runs it on a virtual display: xvfb-run -a placement_check.py TUNEVALE"""
import configparser
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atspi_check import isolated_env  # noqa: E402

RESTARTS = 3


def wait_for(condition, seconds, what):
    deadline = time.time() + seconds
    while time.time() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.3)
    raise RuntimeError("waited in vain for " + what)


def main_window():
    """The id of the shown window whose name begins with "Tunevale", if any."""
    tree = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True, text=True).stdout
    for line in tree.splitlines():
        match = re.match(r'\s*(0x[0-9a-f]+) "Tunevale  [^"]*"', line)
        if match:
            info = subprocess.run(["xwininfo", "-id", match.group(1)], capture_output=True,
                                  text=True).stdout
            if "IsViewable" in info:
                return match.group(1)
    return None


def client_place(window):
    info = subprocess.run(["xwininfo", "-id", window], capture_output=True, text=True).stdout
    x = int(re.search(r"Absolute upper-left X:\s+(-?\d+)", info).group(1))
    y = int(re.search(r"Absolute upper-left Y:\s+(-?\d+)", info).group(1))
    return x, y


def stored_place(scratch):
    files = glob.glob(scratch + "/**/Setting.dat", recursive=True)
    if not files:
        return None
    settings = configparser.ConfigParser(strict=False, interpolation=None)
    settings.optionxform = str
    settings.read(files[0], encoding="utf-8")
    for section in settings.sections():
        values = settings[section]
        if "MainForm.Left" in values:
            return int(values["MainForm.Left"]), int(values["MainForm.Top"])
    return None


def main():
    program = sys.argv[1]
    scratch = tempfile.mkdtemp()
    env = isolated_env(scratch)
    manager = subprocess.Popen(["jwm"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    failures = []
    places = []
    try:
        time.sleep(1)
        for start in range(RESTARTS):
            child = subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
            window = wait_for(main_window, 60, "the main window")
            time.sleep(2)  # the manager has framed and placed it
            place = client_place(window)
            places.append(place)
            hints = subprocess.run(["xprop", "-id", window, "_MOTIF_WM_HINTS"],
                                   capture_output=True, text=True).stdout
            print("start %d: window at %s, %s" % (start + 1, place, hints.strip()))
            # Motif functions: bit 4 (16) is maximise; flag bit 0 says the functions count.
            numbers = [int(n, 0) for n in re.findall(r"0x[0-9a-f]+|\d+", hints.split("=")[-1])]
            if len(numbers) < 2 or not numbers[0] & 1 or numbers[1] & 16:
                failures.append("start %d: maximise is offered (%s)" % (start + 1, hints.strip()))
            subprocess.run([program, "-s"], env=env, timeout=60)
            child.wait(60)
            stored = stored_place(scratch)
            if start > 0 and stored != place:
                failures.append("start %d: shown at %s, stored %s" % (start + 1, place, stored))
        if len(set(places)) != 1:
            failures.append("the window moved between starts: %s" % places)
    finally:
        manager.terminate()
        manager.wait(10)
        shutil.rmtree(scratch, ignore_errors=True)
    for failure in failures:
        print(failure)
    print("placement check: %s" % ("failed" if failures else "passed"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
