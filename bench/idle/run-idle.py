#!/usr/bin/env python3
"""Wake-ups per second of Ferrowin left alone with its window shown, beside the minimal JUCE
window program of bench/startup (JUCE's GUI application template, built with the same flags),
both measured in the same run, in turns, for several rounds.

A wake-up is a voluntary context switch of one of the program's threads (each time a thread
that was woken goes back to sleep), summed over every task in /proc/PID/task and counted over a
few seconds once the window has been shown and has settled. Involuntary switches are left out:
they count how busy the machine is, not the program. Both programs share what JUCE itself runs:
on a display that reports no refresh rate (Xvfb) each window ticks at 100 Hz, and JUCE's timer
thread wakes with it. Prints the medians by thread and in all, and the difference; fails only
when a program does not start.

Usage: run-idle.py FERROWIN REFERENCE [SECONDS] [ROUNDS]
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

# Time for the window manager to place and focus the window and for the first paints to end.
SETTLE_SECONDS = 2.0


def switches_by_thread(pid):
    """{(tid, name): voluntary context switches so far} for every thread of the process."""
    counts = {}
    task_folder = "/proc/%d/task" % pid
    with open("/proc/%d/comm" % pid) as f:
        program_name = f.read().strip()
    for tid in os.listdir(task_folder):
        try:
            with open(os.path.join(task_folder, tid, "status")) as f:
                fields = dict(line.split(":", 1) for line in f if ":" in line)
        except FileNotFoundError:
            continue  # a thread that ended meanwhile
        name = fields["Name"].strip()
        if int(tid) == pid:
            name = "message thread"
        elif name == program_name:
            name = "threads without a name"
        counts[(int(tid), name)] = int(fields["voluntary_ctxt_switches"])
    return counts


def measure(process, seconds):
    """(wake-ups per second in all, {thread name: wake-ups per second})."""
    before = switches_by_thread(process.pid)
    started = time.monotonic()
    time.sleep(seconds)
    after = switches_by_thread(process.pid)
    elapsed = time.monotonic() - started
    if process.poll() is not None:
        raise SystemExit("the program ended while it was measured")

    by_name = {}
    for key, count in after.items():
        by_name[key[1]] = by_name.get(key[1], 0) + (count - before.get(key, 0)) / elapsed
    return sum(by_name.values()), by_name


def run_one(program, command, title, seconds):
    process = subprocess.Popen(command, env=program.environment(), cwd=program.scratch,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        def shown():
            if process.poll() is not None:
                raise SystemExit("%s ended (%d) before its window appeared" % (command[0], process.returncode))
            return program.find_windows(title)
        e2e.wait_until(shown, 30, what="a window titled %r" % title)
        time.sleep(SETTLE_SECONDS)
        return measure(process, seconds)
    finally:
        process.kill()
        process.wait()


def main():
    ferrowin, reference = sys.argv[1:3]
    seconds = float(sys.argv[3]) if len(sys.argv) > 3 else 5.0
    rounds = int(sys.argv[4]) if len(sys.argv) > 4 else 5

    # The pointer away from both windows, so that no hover or tooltip wakes them.
    e2e.run("xdotool", "mousemove", "0", "0", check=False)

    scratch = tempfile.mkdtemp(prefix="ferrowin-bench-")
    try:
        program = e2e.Program(program=ferrowin, scratch=scratch)
        # A check made just now: no update check (and no network) at these starts.
        program.write_settings({"lastMainWindowPos": "", "username": "", "password": "",
                                "checkupdates": "1", "lastchecked": e2e.now_ms()})

        contenders = [
            ("Ferrowin", [ferrowin], e2e.MAIN_TITLE),
            ("minimal JUCE window", [reference], REFERENCE_TITLE),
        ]
        totals = {name: [] for name, _, _ in contenders}
        threads = {name: {} for name, _, _ in contenders}
        for _ in range(rounds):
            for name, command, title in contenders:
                total, by_thread = run_one(program, command, title, seconds)
                totals[name].append(total)
                for thread, rate in by_thread.items():
                    threads[name].setdefault(thread, []).append(rate)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)

    def median(values):
        return statistics.median(values) if values else 0.0

    names = [name for name, _, _ in contenders]
    print("idle wake-ups per second, median of %d rounds of %.0f s:" % (rounds, seconds))
    print("  %-24s %12s %22s" % ("", *names))
    print("  %-24s %12.1f %22.1f" % ("all threads", *(median(totals[name]) for name in names)))
    thread_names = sorted(set().union(*(threads[name].keys() for name in names)))
    for thread in thread_names:
        print("  %-24s %12.1f %22.1f" % (thread, *(median(threads[name].get(thread, [])) for name in names)))
    print("  Ferrowin beyond the template, all threads: %.1f"
          % (median(totals[names[0]]) - median(totals[names[1]])))


if __name__ == "__main__":
    main()
