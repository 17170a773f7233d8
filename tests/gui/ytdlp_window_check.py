#!/usr/bin/python3
"""A search in the real window through the yt-dlp service, over the accessibility bus: Debian's
yt-dlp reads the stand-in site through the tests' extractor plugin, and the result page shows the
songs the stand-in lists for the words. ctest runs it inside a D-Bus session and a virtual
display: dbus-run-session -- xvfb-run -a ytdlp_window_check.py TUNEVALE TUNEVALE_SITE PLUGIN"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.request

import pyatspi

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atspi_check import find_app, isolated_env, search_through_bus, walk  # noqa: E402

KEYWORD = "love"
EXTRACTORS = "tunevalesite,tunevalesite:search"


def start_site(program, args, env):
    site = subprocess.Popen([program, "--port", "0", "--max-seconds", "600"] + args, env=env,
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    port = site.stdout.readline().strip()
    base = site.stdout.readline().strip()
    return site, (base if base.startswith("http") else "http://127.0.0.1:" + port)


def page_text(app):
    """The text of the result page's document, gathered from its objects' names and text."""
    texts = []
    for node in walk(app):
        try:
            if node.getRole() == pyatspi.ROLE_DOCUMENT_WEB and node.parent.name == "Result":
                for part in walk(node):
                    texts.append(part.name or "")
                    try:
                        texts.append(part.queryText().getText(0, -1))
                    except NotImplementedError:
                        pass
        except Exception:
            continue
    return "\n".join(texts)


def main():
    gui, site_program, plugin = sys.argv[1:4]
    scratch = tempfile.mkdtemp()
    env = isolated_env(scratch)
    processes = []
    failures = []
    try:
        stand_in, stand_in_base = start_site(site_program, ["--cache", scratch + "/cache"], env)
        processes.append(stand_in)
        service_env = dict(env, PYTHONPATH=plugin, TUNEVALE_STANDIN_SITE=stand_in_base)
        service, service_base = start_site(
            site_program, ["--source", "yt-dlp", "--search-prefix", "tvsitesearch",
                           "--extractors", EXTRACTORS, "--stream-ext", "m4a"], service_env)
        processes.append(service)
        with urllib.request.urlopen(stand_in_base + "/api/search?q=%s&page=1" % KEYWORD,
                                    timeout=30) as answer:
            expected = [hit["title"] for hit in json.load(answer)["entries"]][:3]
        window = subprocess.Popen([gui], env=dict(env, TUNEVALE_SITE=service_base),
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        processes.append(window)
        search_through_bus(os.path.basename(gui), KEYWORD)
        app = find_app(os.path.basename(gui), time.time() + 30)
        deadline = time.time() + 60
        shown = ""
        while time.time() < deadline:
            shown = page_text(app)
            if all(title in shown for title in expected):
                break
            time.sleep(1)
        for title in expected:
            if title not in shown:
                failures.append("the result page does not show %r" % title)
        print("the page shows %s" % ", ".join(expected))
    except Exception as error:  # a step that never came is the failure to report
        failures.append(str(error))
    finally:
        for process in reversed(processes):
            if process.poll() is None:
                process.kill()
                process.wait()
        shutil.rmtree(scratch, ignore_errors=True)
    for failure in failures:
        print(failure)
    print("yt-dlp window check: %s" % ("failed" if failures else "passed"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
