#!/usr/bin/env python3
"""Takes pictures of every window of Ferrowin as a user sees it, from the real program.

Run through docs/make-pictures.sh, which starts a private X server with a window manager and a
local stand-in for the maker's web site (tests/support/runtest --x11 --site). The program is
$FERROWIN_PROGRAM; its home, settings and temporary folders are a scratch folder.

Writes docs/pictures/*.png: each window with its title bar (and the alert over it), cut from a
screenshot with a margin of desktop round it.
"""

import os
import subprocess
import sys
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "tests", "support"))

import e2e  # noqa: E402

OUT = os.path.join(here, "pictures")
DESKTOP = "#5f6b7a"

# The maker writes each note's items on one line, each starting with "- ".
FEED = """<?xml version="1.0" encoding="UTF-8"?>
<updates>
  <product id="fwin">
    <filenamex64>Ferrowin_3.0.0_setup</filenamex64>
    <version>3.0.0</version>
    <price>0</price>
    <releasenotes>Version 3.0.0 - Sign-in remembers your e-mail address between runs. - Downloads resume where they stopped after a dropped connection. - Installers are checked for the maker's signature before they start. - A flatter look with the Source Sans Pro faces.</releasenotes>
    <previous>
      <releasenotes id="Version 2.9.1">- Fixes a rare hang when the network went away during sign-out. - The update check runs at most once a day.</releasenotes>
    </previous>
  </product>
</updates>
"""


def frame_of(window):
    """(x, y, width, height) of the window with the window manager's frame around it."""
    info = e2e.run("xwininfo", "-id", str(window))
    values = {}
    for line in info.splitlines():
        key, _, value = line.strip().partition(":")
        if key in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"):
            values[key] = int(value)
    x, y = values["Absolute upper-left X"], values["Absolute upper-left Y"]
    width, height = values["Width"], values["Height"]
    left = right = top = bottom = 0
    extents = e2e.run("xprop", "-id", str(window), "_NET_FRAME_EXTENTS", check=False)
    if "=" in extents:
        left, right, top, bottom = (int(v) for v in extents.split("=")[1].split(","))
    return x - left, y - top, width + left + right, height + top + bottom


def capture(window, name, settle=0.8):
    """Saves the window, frame and all, as docs/pictures/<name>.png."""
    time.sleep(settle)
    x, y, width, height = frame_of(window)
    path = os.path.join(OUT, name + ".png")
    screen = os.path.join(OUT, ".screen.png")
    e2e.run("import", "-window", "root", screen, timeout=30)
    # A margin in a desktop colour shows where windows without a frame end.
    e2e.run("convert", screen, "-crop", "%dx%d+%d+%d" % (width, height, x, y), "+repage",
            "-bordercolor", DESKTOP, "-border", "12", "-strip", path, timeout=30)
    os.remove(screen)
    print("wrote", os.path.relpath(path, os.path.join(here, "..")), "%dx%d" % (width, height))
    return path


def find_window_starting(program, prefix, timeout=20):
    """The id of a visible window whose title starts with prefix."""
    def found():
        ids = e2e.run("xdotool", "search", "--onlyvisible", "--name", "^" + e2e._regex_escape(prefix),
                      check=False).split()
        return int(ids[0]) if ids else None
    return e2e.wait_until(found, timeout, what="a window titled %r..." % prefix)


def press_return(program, title):
    """Presses the return key in the window with this title, found afresh."""
    window = program.wait_for_window(title)
    program.activate(window)
    e2e.run("xdotool", "key", "Return")


def main():
    os.makedirs(OUT, exist_ok=True)

    with e2e.Site() as site:
        # Sign-in, About, the sign-in progress alert, an "Error!" box and the sign-out.
        site.configure({"accounts": {"jane@example.com": "correct horse"},
                        "login": {"delay": 4}, "logout": {"delay": 4}})
        with e2e.Program() as program:
            program.write_settings({"siteroot": site.root, "checkupdates": "0", "lastchecked": e2e.now_ms()})
            program.start()
            main_window = program.wait_for_window()
            program.activate(main_window)
            time.sleep(0.5)
            program.click(main_window, 130, 140)
            program.type_text(main_window, "jane@example.com")
            program.click(main_window, 360, 140)
            program.type_text(main_window, "wrong password")
            program.click(main_window, 250, 30)
            capture(main_window, "signin")

            # About: the "About" button at the top right; a click on the panel closes it.
            program.click(main_window, 430, 20)
            about = find_window_starting(program, "Ferrowin Version")
            about_title = e2e.run("xdotool", "getwindowname", str(about)).strip()
            capture(about, "about")
            program.click(about, 40, 40)
            program.wait_for_no_window(about_title)

            # "Start": the progress alert while the site takes its time, then the answer.
            program.activate(main_window)
            program.click(main_window, 430, 260)
            # The alerts show over the main window: the pictures show both.
            program.wait_for_window("Signing in")
            capture(main_window, "signin-progress", settle=1.0)
            program.wait_for_window("Error!", timeout=30)
            capture(main_window, "error")
            press_return(program, "Error!")
            program.wait_for_no_window("Error!")

            # Closing the window signs out.
            program.close_window(main_window)
            program.wait_for_window("Signing out")
            capture(main_window, "signout", settle=1.0)
            program.wait_for_exit(timeout=30)

        # The update dialog at start-up, when the feed offers a newer release.
        site.configure({"feed": FEED})
        with e2e.Program() as program:
            program.write_settings({"siteroot": site.root, "checkupdates": "1", "lastchecked": "0"})
            program.start()
            dialog = program.wait_for_window("Check Update", timeout=30)
            capture(dialog, "update")
            program.kill()


if __name__ == "__main__":
    main()
