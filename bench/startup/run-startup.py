#!/usr/bin/env python3
"""Start-up time of Ferrowin beside a minimal JUCE window program built with the same flags
(JUCE's GUI application template: one 500 x 300 window whose content draws a line of text).

Two moments are measured from the start of each program: the window is mapped, and its content
is drawn (the last change before it stays the same for 300 ms: what the user sees). Prints the medians of several runs and the ratios; the goal
is Ferrowin within 1.3 times the template, for the drawn window. For information it also runs
the same window without any text, which never loads a font (JUCE reads every system font the
first time it loads any face on Linux). Fails only when a program does not start.

Usage: run-startup.py TIMER FERROWIN REFERENCE [RUNS]
"""

import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "support"))
import e2e  # noqa: E402

REFERENCE_TITLE = "Minimal JUCE window"


def measure(timer, title, program, env, *args):
    """(mapped, drawn) in milliseconds."""
    result = subprocess.run([timer, title, program, *args], env=env, capture_output=True, text=True, timeout=60)
    if result.returncode != 0:
        raise SystemExit("%s did not start: %s" % (program, result.stderr.strip()))
    mapped, drawn = result.stdout.split()
    return float(mapped), float(drawn)


def main():
    timer, ferrowin, reference = sys.argv[1:4]
    runs = int(sys.argv[4]) if len(sys.argv) > 4 else 11

    scratch = tempfile.mkdtemp(prefix="ferrowin-bench-")
    try:
        program = e2e.Program(program=ferrowin, scratch=scratch)
        # A check made just now: no update check (and no network) at these starts.
        program.write_settings({"lastMainWindowPos": "", "username": "", "password": "",
                                "checkupdates": "1", "lastchecked": str(int(time.time() * 1000))})
        env = program.environment()

        contenders = [
            ("Ferrowin", (e2e.MAIN_TITLE, ferrowin)),
            ("minimal JUCE window (template)", (REFERENCE_TITLE, reference)),
            ("bare JUCE window, no text", (REFERENCE_TITLE, reference, "--no-text")),
        ]
        results = {name: [] for name, _ in contenders}

        # One start of each first, so all run from a warm file cache; then in turns.
        for _, args in contenders:
            measure(timer, *args[:2], env, *args[2:])
        for _ in range(runs):
            for name, args in contenders:
                results[name].append(measure(timer, *args[:2], env, *args[2:]))
    finally:
        shutil.rmtree(scratch, ignore_errors=True)

    print("start-up, median of %d runs, in ms:            mapped     drawn" % runs)
    medians = {}
    for name, values in results.items():
        mapped = statistics.median(m for m, _ in values)
        drawn = statistics.median(d for _, d in values)
        medians[name] = (mapped, drawn)
        print("  %-40s %8.1f  %8.1f" % (name, mapped, drawn))

    ours, template, bare = (medians[name] for name, _ in contenders)
    print("  ratio to the template, drawn (goal at most 1.30): %.2f" % (ours[1] / template[1]))
    print("  ratio to the template, mapped:                    %.2f" % (ours[0] / template[0]))
    print("  ratio to the bare window, mapped:                 %.2f" % (ours[0] / bare[0]))


if __name__ == "__main__":
    main()
