#!/usr/bin/env python3
"""The user's main road with the real program against the local HTTPS site: type the e-mail
address and the password, press "Start", and the site receives the sign-in; close the window,
and the program signs out with the session's cookies, removes the cookie file and ends, with
the e-mail and only the protected password remembered. Closing the window while the sign-in
alert is up does nothing; the session's request to end is obeyed whatever is on screen."""

import glob
import os
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import e2e  # noqa: E402

LOGIN = "/wordpress/quorvel_login.php"
LOGOUT = "/wordpress/quorvel_logout.php"
EMAIL = "joe+shop@example.com"
PASSWORD = "pa55 (word)"

# Places in the 500 x 300 panel.
EMAIL_FIELD = (130, 140)
PASSWORD_FIELD = (360, 140)
START_BUTTON = (430, 260)


class SignIn(unittest.TestCase):
    def setUp(self):
        self.site = e2e.Site()
        self.program = e2e.Program()
        self.program.write_settings({"siteroot": self.site.root, "checkupdates": "0"})

    def tearDown(self):
        self.program.__exit__(None, None, None)
        self.site.stop()

    def configure(self, login=None, logout=None):
        self.site.configure({"accounts": {EMAIL: PASSWORD}, "login": login or {}, "logout": logout or {}})

    def requests(self, path):
        return [r for r in self.site.requests() if r.get("path") == path]

    def cookie_files(self):
        return glob.glob(os.path.join(self.program.tmp, "**", "quorvelsoft_com"), recursive=True)

    def ready_window(self):
        return self.program.wait_for_ready_window()

    def start_and_fill_in(self):
        self.program.start()
        window = self.ready_window()
        self.program.click(window, *EMAIL_FIELD)
        self.program.type_text(window, EMAIL)
        self.program.click(window, *PASSWORD_FIELD)
        self.program.type_text(window, PASSWORD)
        return window

    def test_sign_in_then_close_signs_out(self):
        # The sign-out answers slowly enough for its alert to be seen.
        self.configure(logout={"delay": 1.5})
        window = self.start_and_fill_in()
        self.program.click(window, *START_BUTTON)

        logins = self.program.wait_until(lambda: self.requests(LOGIN), 20, what="the sign-in at the site")
        self.assertEqual(len(logins), 1)
        self.assertEqual(logins[0]["method"], "POST")
        self.assertEqual(logins[0]["body"], "email_address=joe%2Bshop%40example.com&password=pa55%20(word)")
        self.program.wait_until(lambda: not self.program.find_windows("Signing in"), 20, what="the end of the sign-in")
        self.assertFalse(self.program.find_windows("Error!"), self.program.program_output())

        # The session's cookies wait in a private file until the sign-out.
        files = self.program.wait_until(self.cookie_files, 10, what="the cookie file")
        self.assertEqual(len(files), 1)
        self.assertEqual(os.stat(files[0]).st_mode & 0o777, 0o600)
        self.assertEqual(os.stat(os.path.dirname(files[0])).st_mode & 0o777, 0o700)

        self.program.close_window(window)
        self.program.wait_for_window("Signing out", timeout=10)
        self.assertEqual(self.program.wait_for_exit(), 0, self.program.program_output())

        logouts = self.requests(LOGOUT)
        self.assertEqual(len(logouts), 1)
        self.assertEqual(logouts[0]["method"], "GET")
        self.assertEqual(set(logouts[0]["cookies"]), {"wordpress_logged_in_ferrowin", "wordpress_sec_ferrowin"})
        self.assertTrue(logouts[0]["cookies"]["wordpress_logged_in_ferrowin"])
        self.assertEqual(self.cookie_files(), [])
        # The instance's private folder goes with the program; the user's own folder stays.
        self.assertFalse(os.path.exists(os.path.dirname(files[0])))
        self.assertTrue(os.path.isdir(os.path.dirname(os.path.dirname(files[0]))))

        settings = self.program.read_settings()
        self.assertEqual(settings["username"], EMAIL)
        self.assertNotEqual(settings["password"], "")
        self.assertNotIn("pa55", settings["password"])
        with open(self.program.settings_path) as f:
            self.assertNotIn(PASSWORD, f.read())

        # The next start shows both fields again, and signs in with them at a press of Return.
        self.program.start()
        window = self.ready_window()
        self.program.click(window, 250, 30)  # the panel takes the focus
        self.program.key(window, "Return")

        def signed_in_again():
            if self.program.find_windows("Error!"):
                raise AssertionError("\"Error!\" instead of the sign-in:\n" + self.program.program_output())
            return len(self.requests(LOGIN)) == 2

        self.program.wait_until(signed_in_again, 20, what="the second sign-in")
        self.assertEqual(self.requests(LOGIN)[1]["body"], logins[0]["body"])
        self.program.wait_until(lambda: not self.program.find_windows("Signing in"), 20, what="the end of the sign-in")
        self.program.close_window(window)
        self.assertEqual(self.program.wait_for_exit(), 0, self.program.program_output())

    def test_closing_while_signing_in_does_nothing(self):
        self.configure(login={"delay": 3})
        window = self.start_and_fill_in()
        self.program.click(window, *START_BUTTON)
        self.program.wait_for_window("Signing in", timeout=10)

        self.program.close_window(window)
        time.sleep(1)
        self.assertIsNone(self.program.process.poll())
        self.assertEqual(self.requests(LOGOUT), [])
        self.assertEqual(self.program.find_windows(e2e.MAIN_TITLE), [window])

        # The sign-in ends as usual, and the program goes on running.
        self.program.wait_until(lambda: not self.program.find_windows("Signing in"), 20, what="the end of the sign-in")
        time.sleep(0.5)
        self.assertIsNone(self.program.process.poll())
        self.assertEqual(self.requests(LOGOUT), [])

        self.program.close_window(window)
        self.assertEqual(self.program.wait_for_exit(), 0, self.program.program_output())
        self.assertEqual(len(self.requests(LOGOUT)), 1)

    def sign_in_with_a_wrong_password(self):
        self.configure()
        self.program.start()
        window = self.ready_window()
        self.program.click(window, *EMAIL_FIELD)
        self.program.type_text(window, EMAIL)
        self.program.click(window, *PASSWORD_FIELD)
        self.program.type_text(window, "wrong password")
        self.program.click(window, *START_BUTTON)
        self.program.wait_for_window("Error!", timeout=20)
        return window

    def test_wrong_password_shows_the_answer(self):
        window = self.sign_in_with_a_wrong_password()
        logins = self.requests(LOGIN)
        self.assertEqual(len(logins), 1)
        self.assertEqual(logins[0]["form"]["password"], "wrong password")

        # The jar was made before the request; the site set no session cookie, so none is kept.
        files = self.cookie_files()
        self.assertEqual(len(files), 1)
        with open(files[0]) as f:
            self.assertNotIn("wordpress_", f.read())

        # OK closes the box; then the window closes as usual, and the cookie file goes.
        time.sleep(0.3)
        self.program.activate(self.program.wait_for_window("Error!"))
        e2e.run("xdotool", "key", "Return")
        self.program.wait_for_no_window("Error!", timeout=10)
        self.program.close_window(window)
        self.assertEqual(self.program.wait_for_exit(), 0, self.program.program_output())
        self.assertEqual(self.cookie_files(), [])
        self.assertEqual(self.requests(LOGOUT)[0]["cookies"], {})

    def test_session_end_while_an_error_is_up(self):
        self.sign_in_with_a_wrong_password()
        started = time.monotonic()
        self.assertEqual(self.program.end_by_signal(), 0, self.program.program_output())
        self.assertLess(time.monotonic() - started, 10)

        self.assertEqual(len(self.requests(LOGOUT)), 1)
        self.assertEqual(self.program.read_settings()["username"], EMAIL)
        self.assertEqual(self.cookie_files(), [])

    def test_session_end_while_signing_in(self):
        self.configure(login={"delay": 60})
        window = self.start_and_fill_in()
        self.program.click(window, *START_BUTTON)
        self.program.wait_for_window("Signing in", timeout=10)
        self.program.wait_until(lambda: self.requests(LOGIN), 20, what="the sign-in at the site")

        started = time.monotonic()
        self.assertEqual(self.program.end_by_signal(), 0, self.program.program_output())
        self.assertLess(time.monotonic() - started, 10)
        self.assertEqual(len(self.requests(LOGOUT)), 1)
        self.assertEqual(self.program.read_settings()["username"], EMAIL)


if __name__ == "__main__":
    unittest.main(verbosity=2)
