#!/usr/bin/env python3
"""Without a usable X display the program says so in one line on standard error and ends with
status 1, before it reads or writes anything."""

import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import e2e  # noqa: E402


def free_display_number():
    """A display number that no X server on this machine serves."""
    for number in range(99, 1000):
        if not os.path.exists("/tmp/.X11-unix/X%d" % number) and not os.path.exists("/tmp/.X%d-lock" % number):
            return ":%d" % number
    raise RuntimeError("no free display number")


def tree(folder):
    """Every path below folder."""
    found = set()
    for root, dirs, files in os.walk(folder):
        for name in dirs + files:
            found.add(os.path.relpath(os.path.join(root, name), folder))
    return found


class NoDisplay(unittest.TestCase):
    def test_each_missing_display_is_named_and_nothing_is_written(self):
        cases = [
            (None, "Ferrowin: no X display: DISPLAY is not set"),
            ("", "Ferrowin: no X display: DISPLAY is not set"),
            (":no-display", 'Ferrowin: cannot open X display ":no-display"'),
        ]
        unused = free_display_number()
        cases.append((unused, 'Ferrowin: cannot open X display "%s"' % unused))

        for display, message in cases:
            with self.subTest(display=display), e2e.Program() as program:
                program.write_older_settings({"username": "ann@example.com"})
                before = tree(program.scratch)
                env = program.environment()
                env.pop("DISPLAY", None)
                if display is not None:
                    env["DISPLAY"] = display

                result = subprocess.run([program.program], env=env, cwd=program.scratch, capture_output=True,
                                        text=True, timeout=30)

                self.assertEqual(result.returncode, 1)
                self.assertEqual(result.stderr, message + "\n")
                self.assertEqual(result.stdout, "")
                self.assertEqual(tree(program.scratch), before)


if __name__ == "__main__":
    unittest.main(verbosity=2)
