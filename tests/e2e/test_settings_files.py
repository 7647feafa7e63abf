#!/usr/bin/env python3
"""A settings file that exists but cannot be read is left exactly as it is: the program starts
with the defaults, says which file it could not read and why, ends on a signal as usual, and
saves nothing of this run."""

import os
import stat
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import e2e  # noqa: E402

# Someone other than root, who may read any file.
NOBODY = 65534

SETTINGS = {"username": "ann@example.com", "checkupdates": "0", "siteroot": "https://shop.example.test",
            "lastMainWindowPos": "210 160 500 300"}


def settings_file(path, owner, mode):
    e2e.write_settings_file(path, SETTINGS)
    os.chown(path, owner, owner)
    os.chmod(path, mode)


def fifo(path):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    os.mkfifo(path, 0o600)


def folder(path):
    os.makedirs(path)
    with open(os.path.join(path, "inside"), "w") as f:
        f.write("kept")


# (name, how the file is made, the reason the program gives)
CASES = [
    ("mode 000", lambda path: settings_file(path, NOBODY, 0o000), "Permission denied"),
    ("left owned by root", lambda path: settings_file(path, 0, 0o600), "Permission denied"),
    ("FIFO", fifo, "it is a FIFO"),
    ("folder", folder, "it is a folder"),
]


def snapshot(path):
    """What a change to the file would show: its type, mode, owner, inode and contents."""
    info = os.lstat(path)
    if stat.S_ISDIR(info.st_mode):
        contents = sorted(os.listdir(path))
    elif stat.S_ISREG(info.st_mode):
        with open(path, "rb") as f:
            contents = f.read()
    else:
        contents = None
    return (info.st_mode, info.st_uid, info.st_ino, info.st_size, contents)


class UnreadableSettingsFiles(unittest.TestCase):
    def test_file_that_cannot_be_read_is_left_as_it_is(self):
        for place in ("settings_path", "older_settings_path"):
            for name, make, reason in CASES:
                # No network: the update check that is due with the defaults fails at once.
                with self.subTest(place=place, case=name), \
                        e2e.Program(user=NOBODY, isolated_network=True) as program:
                    path = getattr(program, place)
                    make(path)
                    program.give_folders_to_user()
                    before = snapshot(path)

                    program.start()
                    program.wait_for_window(timeout=20)
                    self.assertEqual(program.end_by_signal(within=10), 0, program.program_output())

                    self.assertEqual(snapshot(path), before)
                    self.assertFalse(os.path.exists(path + ".corrupt"))
                    if place == "older_settings_path":
                        # Not taken over, and no new file that would end a later take-over.
                        self.assertFalse(os.path.lexists(program.settings_path))

                    output = program.program_output()
                    self.assertIn("Ferrowin: cannot read %s (%s): this run's settings will not be saved"
                                  % (path, reason), output)


if __name__ == "__main__":
    unittest.main(verbosity=2)
