#!/usr/bin/env python3
"""The program starts, shows its window where it was left, keeps its settings and quits cleanly
when the window manager closes the window or the session asks it to end."""

import os
import signal
import stat
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import e2e  # noqa: E402

DEFAULT_KEYS = {"lastMainWindowPos", "username", "password", "checkupdates"}


LOGOUT = "/wordpress/quorvel_logout.php"
ABOUT_TITLE = "Ferrowin Version 2.2.2.2 Intel 64bit"
EMAIL = "ann@example.com"
EMAIL_FIELD = (130, 140)


class MainWindow(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.site = e2e.Site()

    @classmethod
    def tearDownClass(cls):
        cls.site.stop()

    def recent_check(self):
        """Settings of an earlier run whose update check was just made, so none is due, with
        the local site in place of the maker's."""
        return {"lastMainWindowPos": "", "username": "", "password": "", "checkupdates": "1",
                "lastchecked": e2e.now_ms(), "siteroot": self.site.root}

    def logouts(self):
        return len([r for r in self.site.requests() if r.get("path") == LOGOUT])

    def test_first_start_then_close_button(self):
        # No network: the update check that is due at a first start and the sign-out at the
        # close fail, and the program ends all the same.
        with e2e.Program(isolated_network=True) as program:
            program.start()
            window = program.wait_for_window()
            self.assertEqual(program.geometry(window)[2:], (500, 300))

            program.close_window(window)
            self.assertEqual(program.wait_for_exit(), 0, program.program_output())

            settings = program.read_settings()
            self.assertEqual(set(settings), DEFAULT_KEYS)
            self.assertNotEqual(settings["lastMainWindowPos"], "")
            self.assertEqual(settings["checkupdates"], "1")
            self.assertEqual(settings["username"], "")
            self.assertEqual(settings["password"], "")

    def test_window_reopens_where_it_was_left(self):
        with e2e.Program() as program:
            program.write_settings(self.recent_check())
            program.start()
            window = program.wait_for_window()
            program.move(window, 210, 160)
            program.wait_until(lambda: 205 <= program.geometry(window)[0] <= 220, 30, what="the window to move")
            placed = program.settled_geometry(window)
            logouts = self.logouts()
            program.close_window(window)
            self.assertEqual(program.wait_for_exit(), 0, program.program_output())
            self.assertEqual(self.logouts(), logouts + 1)

            program.start()
            window = program.wait_for_window()
            self.assertEqual(program.settled_geometry(window), placed)
            program.close_window(window)
            self.assertEqual(program.wait_for_exit(), 0, program.program_output())

    def test_settings_file_with_text_before_elements_starts_and_is_kept(self):
        # The framework's XML writer crashed on this value as it read the file, before the window.
        with e2e.Program() as program:
            os.makedirs(os.path.dirname(program.settings_path), exist_ok=True)
            with open(program.settings_path, "w", encoding="utf-8") as f:
                f.write('<PROPERTIES><VALUE name="a"><x>t<y><z/></y></x></VALUE>'
                        '<VALUE name="checkupdates" val="1"/><VALUE name="lastchecked" val="%s"/>'
                        '<VALUE name="siteroot" val="%s"/></PROPERTIES>' % (e2e.now_ms(), self.site.root))
            program.start()
            window = program.wait_for_window()
            program.close_window(window)
            self.assertEqual(program.wait_for_exit(), 0, program.program_output())

            self.assertEqual(program.read_settings()["a"], "<x>t<y><z/></y></x>")
            self.assertEqual(stat.S_IMODE(os.stat(program.settings_path).st_mode), 0o600)

    def test_typed_email_is_there_as_typed_at_the_next_start(self):
        typed = " <x>t<y><z/></y></x><b>x</b>@example.com"
        with e2e.Program() as program:
            program.write_settings(self.recent_check())
            program.start()
            window = program.wait_for_ready_window()
            program.click(window, *EMAIL_FIELD)
            program.type_text(window, typed)
            program.close_window(window)
            self.assertEqual(program.wait_for_exit(), 0, program.program_output())
            self.assertEqual(program.read_settings()["username"], typed)

            # The field is filled in from the settings at the next start, and its text is stored
            # again when the window closes.
            program.start()
            window = program.wait_for_ready_window()
            program.close_window(window)
            self.assertEqual(program.wait_for_exit(), 0, program.program_output())
            self.assertEqual(program.read_settings()["username"], typed)

    def test_close_is_ignored_while_a_modal_window_is_up(self):
        with e2e.Program() as program:
            program.write_settings(self.recent_check())
            program.start()
            window = program.wait_for_window()
            program.activate(window)
            program.click(window, 432, 20)  # the panel's "About" button
            about_title = "Ferrowin Version 2.2.2.2 Intel 64bit"
            about = program.wait_for_window(about_title, timeout=10)

            logouts = self.logouts()
            program.close_window(window)
            time.sleep(1)
            self.assertIsNone(program.process.poll())
            self.assertEqual(program.find_windows(e2e.MAIN_TITLE), [window])
            self.assertEqual(self.logouts(), logouts)

            program.click(about, 20, 20)  # a click anywhere dismisses the About window
            program.wait_for_no_window(about_title, timeout=10)
            program.close_window(window)
            self.assertEqual(program.wait_for_exit(), 0, program.program_output())
            self.assertEqual(self.logouts(), logouts + 1)

    def test_session_end_saves_and_exits_cleanly(self):
        for number in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
            with self.subTest(signal=number.name), e2e.Program() as program:
                settings = self.recent_check()
                program.write_settings(settings)
                program.start()
                program.wait_for_window()
                time.sleep(0.2)
                logouts = self.logouts()
                program.send_signal(number)
                self.assertEqual(program.wait_for_exit(), 0, program.program_output())
                self.assertEqual(self.logouts(), logouts + 1)

                saved = program.read_settings()
                self.assertNotEqual(saved["lastMainWindowPos"], "")
                self.assertEqual(saved["lastchecked"], settings["lastchecked"])

    def test_session_end_dismisses_the_about_window(self):
        with e2e.Program() as program:
            program.write_settings(self.recent_check())
            program.start()
            window = program.wait_for_ready_window()
            program.click(window, 130, 140)  # the e-mail field
            program.type_text(window, EMAIL)
            program.click(window, 432, 20)  # the panel's "About" button
            program.wait_for_window(ABOUT_TITLE, timeout=10)

            logouts = self.logouts()
            started = time.monotonic()
            self.assertEqual(program.end_by_signal(), 0, program.program_output())
            self.assertLess(time.monotonic() - started, 10)
            self.assertEqual(self.logouts(), logouts + 1)

            saved = program.read_settings()
            self.assertEqual(saved["username"], EMAIL)
            self.assertNotEqual(saved["lastMainWindowPos"], "")

    def test_session_end_during_a_stalled_sign_out(self):
        # The logout script does not answer for a minute.
        self.site.configure({"logout": {"delay": 60}})
        self.addCleanup(self.site.configure, {})

        for closed_first in (False, True):
            with self.subTest(closed_first=closed_first), e2e.Program() as program:
                program.write_settings(self.recent_check())
                program.start()
                window = program.wait_for_window()
                logouts = self.logouts()
                if closed_first:
                    # The sign-out of the close button waits without a limit; the signal ends it.
                    program.close_window(window)
                    program.wait_for_window("Signing out", timeout=10)
                    program.wait_until(lambda: self.logouts() == logouts + 1, 10, what="the sign-out at the site")

                started = time.monotonic()
                self.assertEqual(program.end_by_signal(), 0, program.program_output())
                self.assertLess(time.monotonic() - started, 10)
                self.assertEqual(self.logouts(), logouts + 1)
                self.assertNotEqual(program.read_settings()["lastMainWindowPos"], "")

    def test_session_end_with_a_huge_sign_out_answer(self):
        # 200 MB from the logout script, announced or not: the program keeps no more than its
        # cap of it, and the quit is over well within the signal's limit.
        self.addCleanup(self.site.configure, {})

        for chunked in (False, True):
            self.site.configure({"logout": {"body": "You have been logged off your account.",
                                            "size": 200 * 1024 * 1024, "chunked": chunked}})
            with self.subTest(chunked=chunked), e2e.Program() as program:
                program.write_settings(self.recent_check())
                program.start()
                program.wait_for_window()
                logouts = self.logouts()

                started = time.monotonic()
                self.assertEqual(program.end_by_signal(), 0, program.program_output())
                self.assertLess(time.monotonic() - started, 10)
                self.assertEqual(self.logouts(), logouts + 1)
                self.assertNotEqual(program.read_settings()["lastMainWindowPos"], "")

    def test_older_release_settings_are_taken_over(self):
        with e2e.Program() as program:
            program.write_older_settings({"username": "ann@example.com", "password": "clear-old-pass",
                                          "checkupdates": "1", "lastchecked": e2e.now_ms(),
                                          "siteroot": self.site.root})
            program.start()
            window = program.wait_for_window()

            with open(program.settings_path) as f:
                text = f.read()
            self.assertNotIn("clear-old-pass", text)
            self.assertFalse(os.path.exists(os.path.dirname(program.older_settings_path)))
            self.assertEqual(stat.S_IMODE(os.stat(program.key_path).st_mode), 0o600)

            program.close_window(window)
            self.assertEqual(program.wait_for_exit(), 0, program.program_output())
            settings = program.read_settings()
            self.assertEqual(settings["username"], "ann@example.com")
            self.assertNotIn("clear-old-pass", settings["password"])
            self.assertNotEqual(settings["password"], "")


if __name__ == "__main__":
    unittest.main(verbosity=2)
