#!/usr/bin/python3
"""The real window against a bare Qt window on the same virtual display, in alternating order:
the time from process start to the window's first showing over a saved list of 0, 2,000 and
20,000 finished tasks (goals: ours <= 4 times the bare window's; under 1 s at 20,000); then the
memory (PSS, from /proc/PID/smaps_rollup) of each with all its child processes after a search
whose results are shown (goal: <= 150 MB), and their processor time over 30 s of idling after it
(goal: under 0.5 % of a core). A bare window with one page view of a small local page, its
engine set up as the program's, is measured beside them: what the browser engine costs alone.
The search is typed and pressed through the accessibility bus, as the window's checks do. Prints FIGURE lines as the other benchmarks do. scripts/bench runs it
inside a D-Bus session and a virtual display:
dbus-run-session -- xvfb-run -a -s "-screen 0 1280x1024x24" window_bench.py BINDIR [TURNS]"""
import os
import select
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

import pyatspi

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "gui"))
from atspi_check import find_app, isolated_env, search_through_bus, walk  # noqa: E402

SIZES = [0, 2000, 20000]
GOAL_RATIO = 4.0
GOAL_START_SECONDS = 1.0
GOAL_MEMORY_MB = 150.0
GOAL_IDLE_PERCENT = 0.5
IDLE_SECONDS = 30
KEYWORD = "love"


def figure(name, ours, peer="-", ratio="-", goal="-", met=None):
    result = "-" if met is None else ("met" if met else "missed")
    print("FIGURE %s\t%s\t%s\t%s\t%s\t%s" % (name, ours, peer, ratio, goal, result), flush=True)


def paired(name, ours, peer, goal):
    """Medians of both, the median of the turns' own ratios and their spread."""
    ratios = [o / p for o, p in zip(ours, peer)]
    median = statistics.median(ratios)
    figure(name, "%.0f ms" % (statistics.median(ours) * 1000),
           "%.0f ms" % (statistics.median(peer) * 1000),
           "%.3f (%.3f-%.3f)" % (median, min(ratios), max(ratios)),
           "<= %.2f x" % goal if goal else "-", median <= goal if goal else None)


def process_tree(pid):
    """The process and all its descendants that are still there."""
    found = [pid]
    for parent in found:
        try:
            threads = os.listdir("/proc/%d/task" % parent)
        except OSError:
            continue
        for thread in threads:
            try:
                with open("/proc/%d/task/%s/children" % (parent, thread)) as children:
                    found += [int(child) for child in children.read().split()]
            except OSError:
                pass
    return found


def memory_kb(pids, field):
    total = 0
    for pid in pids:
        try:
            with open("/proc/%d/smaps_rollup" % pid) as rollup:
                for line in rollup:
                    if line.startswith(field + ":"):
                        total += int(line.split()[1])
        except OSError:
            pass
    return total


def cpu_ticks(pids):
    ticks = {}
    for pid in pids:
        try:
            with open("/proc/%d/stat" % pid) as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
            ticks[pid] = int(fields[11]) + int(fields[12])
        except (OSError, IndexError):
            pass
    return ticks


class Program:
    """One start of a program, in a process group of its own, until stopped."""

    def __init__(self, argv, env):
        self.started = time.monotonic()
        self.process = subprocess.Popen(argv, env=env, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.PIPE, start_new_session=True)
        self.shown_after = None

    def wait_shown(self, seconds=120):
        """Seconds from the start to "first shown" on standard error."""
        seen = b""
        deadline = self.started + seconds
        while b"first shown" not in seen:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.process.stderr], [], [], left)[0]:
                raise RuntimeError("no first showing within %d s" % seconds)
            chunk = os.read(self.process.stderr.fileno(), 65536)
            if not chunk:
                raise RuntimeError("ended before its first showing: %s" % seen[-2000:])
            seen += chunk
        self.shown_after = time.monotonic() - self.started
        # Later output must not fill the pipe and stall the program.
        subprocess.Popen(["cat"], stdin=self.process.stderr, stdout=subprocess.DEVNULL)
        return self.shown_after

    def stop(self):
        # Its browser processes too, should one have left the group.
        children = process_tree(self.process.pid)[1:]
        os.killpg(self.process.pid, signal.SIGKILL)
        for pid in children:
            try:
                os.kill(pid, signal.SIGKILL)
            except OSError:
                pass
        self.process.wait(30)


def small_page(scratch):
    path = os.path.join(scratch, "small.html")
    with open(path, "w") as page:
        page.write("<!DOCTYPE html><html><head><title>Small</title></head><body>"
                   "<h1>A small page</h1><p>Some words, as a welcome page has.</p></body></html>")
    return path


def start_times(bindir, env, scratch, turns):
    ours_argv = [os.path.join(bindir, "tunevale")]
    bare_argv = [os.path.join(bindir, "bare_window")]
    bare_web_argv = [os.path.join(bindir, "bare_web_window"), small_page(scratch)]
    saved = os.path.join(scratch, "common", "tunevale", "downloadlist.sav")
    os.makedirs(os.path.dirname(saved), exist_ok=True)

    def once(argv):
        program = Program(argv, env)
        try:
            return program.wait_shown()
        finally:
            program.stop()

    # The first start of each writes its first settings and warms the disk cache: not counted.
    once(ours_argv)
    once(bare_argv)
    once(bare_web_argv)
    web, bare = [], []
    runs = [(bare_web_argv, web), (bare_argv, bare)]
    for turn in range(turns):
        for argv, times in runs if turn % 2 == 0 else runs[::-1]:
            times.append(once(argv))
    paired("bare web window start to first shown vs bare Qt window", web, bare, None)
    for size in SIZES:
        ours, bare = [], []

        def run_ours():
            subprocess.run([os.path.join(bindir, "saved_list_file"), str(size), saved],
                           check=True)
            ours.append(once(ours_argv))

        def run_bare():
            bare.append(once(bare_argv))

        for turn in range(turns):
            for run in (run_ours, run_bare) if turn % 2 == 0 else (run_bare, run_ours):
                run()
        print("  %d saved tasks: window %s s, bare %s s" % (
            size, " ".join("%.3f" % t for t in ours), " ".join("%.3f" % t for t in bare)),
            flush=True)
        paired("window start to first shown vs bare Qt window, %d saved tasks" % size, ours,
               bare, GOAL_RATIO if size == 0 else None)
        if size == max(SIZES):
            figure("window start to first shown, %d saved tasks" % size,
                   "%.3f s" % statistics.median(ours), goal="< %.0f s" % GOAL_START_SECONDS,
                   met=statistics.median(ours) < GOAL_START_SECONDS)
    os.remove(saved)


def kind(pid):
    """The program's name, with a browser process's --type."""
    try:
        with open("/proc/%d/cmdline" % pid, "rb") as cmdline:
            # Browser processes rewrite theirs into one line with blanks.
            words = cmdline.read().decode(errors="replace").replace("\0", " ").split()
    except OSError:
        return "?"
    if not words:
        return "?"
    types = [word.split("=", 1)[1] for word in words if word.startswith("--type=")]
    return os.path.basename(words[0]) + (" " + types[0] if types else "")


def weigh(program, idle_seconds):
    """PSS and RSS (MB) of the program's processes now, and their processor time over the
    following seconds (% of one core)."""
    pids = process_tree(program.process.pid)
    for pid in pids:
        print("    %s: PSS %.1f MB" % (kind(pid), memory_kb([pid], "Pss") / 1024), flush=True)
    pss = memory_kb(pids, "Pss") / 1024
    rss = memory_kb(pids, "Rss") / 1024
    before = cpu_ticks(pids)
    time.sleep(idle_seconds)
    after = cpu_ticks(pids)
    ticks = sum(after.get(pid, before[pid]) - before[pid] for pid in before)
    percent = 100.0 * ticks / os.sysconf("SC_CLK_TCK") / idle_seconds
    return len(pids), pss, rss, percent


def weigh_started(argv, env, then=None):
    """Starts the program, does `then` once it is shown, lets it settle and weighs it."""
    program = Program(argv, env)
    try:
        program.wait_shown()
        if then:
            then()
        time.sleep(3)  # the page's pictures and painting settle
        return weigh(program, IDLE_SECONDS)
    finally:
        program.stop()


def weights(bindir, env, scratch):
    ours_weight = weigh_started([os.path.join(bindir, "tunevale")], env,
                                lambda: search_through_bus("tunevale", KEYWORD))
    bare_weight = weigh_started([os.path.join(bindir, "bare_window")], env)
    web_weight = weigh_started([os.path.join(bindir, "bare_web_window"), small_page(scratch)],
                               env)
    for name, (count, pss, rss, percent) in (("window", ours_weight), ("bare", bare_weight),
                                             ("bare web", web_weight)):
        print("  %s: %d processes, PSS %.1f MB, RSS %.1f MB, idle %.2f %% of a core over %d s"
              % (name, count, pss, rss, percent, IDLE_SECONDS), flush=True)
    figure("memory (PSS) of the window and its %d child processes after a search"
           % (ours_weight[0] - 1), "%.1f MB" % ours_weight[1], "%.1f MB" % bare_weight[1],
           "%.3f" % (ours_weight[1] / bare_weight[1]), "<= %.0f MB" % GOAL_MEMORY_MB,
           ours_weight[1] <= GOAL_MEMORY_MB)
    figure("memory (PSS) of a bare web window and its %d child processes" % (web_weight[0] - 1),
           "%.1f MB" % web_weight[1], "%.1f MB" % bare_weight[1],
           "%.3f" % (web_weight[1] / bare_weight[1]))
    figure("idle processor of the window's processes, %d s after a search" % IDLE_SECONDS,
           "%.2f %%" % ours_weight[3], "%.2f %%" % bare_weight[3], "-",
           "< %.1f %%" % GOAL_IDLE_PERCENT, ours_weight[3] < GOAL_IDLE_PERCENT)


def main():
    bindir = os.path.abspath(sys.argv[1])
    turns = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    load = os.getloadavg()[0]
    print("window: load average at the start %.2f on %d cores" % (load, os.cpu_count()))
    print("LOAD window\t%.2f" % load, flush=True)
    scratch = tempfile.mkdtemp()
    site = subprocess.Popen([os.path.join(bindir, "tunevale-site"), "--port", "0",
                             "--max-seconds", "1800", "--cache", os.path.join(scratch, "site")],
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    try:
        env = isolated_env(scratch)
        env["TUNEVALE_SITE"] = "http://127.0.0.1:%s" % site.stdout.readline().strip()
        env["QT_LOGGING_RULES"] = "tunevale.start.debug=true"
        # Started as a user without a screen reader; the search below needs the bus.
        quiet = {k: v for k, v in env.items()
                 if k not in ("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "QT_ACCESSIBILITY")}
        start_times(bindir, quiet, scratch, turns)
        weights(bindir, env, scratch)
    finally:
        site.kill()
        site.wait()
        shutil.rmtree(scratch, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
