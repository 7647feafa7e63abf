#!/usr/bin/env python3
"""The update flow with the real program against the local site: a due check shows the update
dialog, "Download and Install" downloads the release, starts its signed installer and ends the
program without a sign-out, and the next start within a day does not check again.

The program must be built with FERROWIN_TRUST_TEST_KEY=ON (the test build is), so that it trusts
tests/update/test-signing-key.pem, which signs the installer here."""

import base64
import glob
import hashlib
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import e2e  # noqa: E402
from test_signin import EMAIL, EMAIL_FIELD, LOGIN, PASSWORD, PASSWORD_FIELD, START_BUTTON  # noqa: E402

SOURCE = os.environ.get("FERROWIN_SOURCE_DIR", os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
TEST_KEY = os.path.join(SOURCE, "tests", "update", "test-signing-key.pem")
FEED = "/files_demos/updates_fwin.xml"
DOWNLOAD = "/get_update.php"
LOGOUT = "/wordpress/quorvel_logout.php"
INSTALLER = "Ferrowin_setup"
COOKIE = "quorvelsoft_com"

# Where the dialog's buttons are, inside its window (430 x 440).
DOWNLOAD_BUTTON = (24 + 75, 392 + 12)


def feed(version):
    return ("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<updates><product id=\"fwin\">"
            "<filenamex64>%s</filenamex64><version>%s</version><price>0</price>"
            "<releasenotes>Faster start.- Fewer clicks</releasenotes></product></updates>" % (INSTALLER, version))


def make_release(folder, record, version="2.3", script=None, readme_size=None):
    """A release archive: an installer script that records its run (or the script given), a
    read-me (of that many zero bytes when a size is given: a small download that takes a while to
    unpack), and the manifest that lists both with their SHA-256, signed with Ed25519 as a maker
    does it with openssl."""
    installer = os.path.join(folder, INSTALLER)
    with open(installer, "w") as f:
        f.write(script or "#!/bin/sh\necho \"ran $# $0\" >> '%s'\n" % record)
    readme = b"Thank you for updating.\n" if readme_size is None else bytes(readme_size)
    with open(installer, "rb") as f:
        files = [(INSTALLER, f.read()), ("docs/readme.txt", readme)]
    body = "version %s\n" % version
    body += "".join("%s  %s\n" % (hashlib.sha256(data).hexdigest(), name) for name, data in files)
    body_path = os.path.join(folder, "manifest-body")
    with open(body_path, "w") as f:
        f.write(body)
    signature = subprocess.run(["openssl", "pkeyutl", "-sign", "-rawin", "-inkey", TEST_KEY, "-in", body_path],
                               check=True, capture_output=True).stdout
    archive = os.path.join(folder, "release-%s-%s.zip" % (version, hashlib.sha256(files[0][1]).hexdigest()[:8]))
    with zipfile.ZipFile(archive, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in files:
            z.writestr(name, data)
        z.writestr(INSTALLER + ".sig", body + base64.b64encode(signature).decode() + "\n")
    return archive


def make_hostile_release(folder, record, kind):
    """The signed release with a hostile entry after it: the installer and its signature are
    sound, so only the unpacking can stop it."""
    archive = make_release(folder, record)
    hostile = os.path.join(folder, "hostile-%s.zip" % kind)
    shutil.copyfile(archive, hostile)
    with zipfile.ZipFile(hostile, "a", zipfile.ZIP_DEFLATED) as z:
        if kind == "traversal":
            # A file named like the session's cookie file, then one beside the real one.
            z.writestr(COOKIE, "planted\n")
            z.writestr("../" + COOKIE, "planted\n")
        else:
            z.writestr("#/planted", "planted\n")
    if kind == "invalid name":
        # A lone UTF-8 lead byte before the "/", in the local and the central header.
        with open(hostile, "rb") as f:
            data = f.read()
        with open(hostile, "wb") as f:
            f.write(data.replace(b"#/planted", b"\xe2/planted"))
    return hostile


class Update(unittest.TestCase):
    def setUp(self):
        self.site = e2e.Site()
        self.work = tempfile.mkdtemp(prefix="ferrowin-update-")
        self.record = os.path.join(self.work, "installer-ran.txt")
        self.archive = make_release(self.work, self.record)
        self.site.configure({"feed": feed("2.3"),
                             "files": {INSTALLER + ".zip": {"path": self.archive}}})

    def tearDown(self):
        self.site.stop()
        shutil.rmtree(self.work, ignore_errors=True)

    def requests(self, path):
        return [r for r in self.site.requests() if r.get("path") == path]

    def record_text(self):
        with open(self.record) as f:
            return f.read()

    def due_settings(self):
        return {"checkupdates": "1", "lastchecked": "0", "siteroot": self.site.root}

    def test_download_and_install_then_no_check_for_a_day(self):
        with e2e.Program() as program:
            program.write_settings(self.due_settings())
            before = int(e2e.now_ms())
            program.start()

            dialog = program.wait_for_window("Check Update")
            self.assertEqual(len(self.requests(FEED)), 1)
            self.assertEqual(program.find_windows(e2e.MAIN_TITLE), [], "the dialog comes before the main window")
            self.assertEqual(program.geometry(dialog)[2:], (430, 440))

            program.activate(dialog)
            program.click(dialog, *DOWNLOAD_BUTTON)

            program.wait_until(lambda: os.path.exists(self.record), 30, what="the installer to run")
            self.assertEqual(program.wait_for_exit(30), 0)
            # The file exists once the installer's shell has opened it; its line comes after.
            program.wait_until(lambda: self.record_text().endswith("\n"), 30, what="the installer's record")
            time.sleep(0.2)
            with open(self.record) as f:
                runs = f.read().splitlines()
            self.assertEqual(len(runs), 1)
            self.assertTrue(runs[0].startswith("ran 0 "), runs[0])
            installer = runs[0].split(" ", 2)[2]
            self.assertTrue(installer.startswith(program.tmp + os.sep), installer)
            self.assertTrue(os.path.exists(installer), "the folder the installer runs from is kept")

            downloads = self.requests(DOWNLOAD)
            self.assertEqual(len(downloads), 1)
            self.assertEqual(downloads[0]["query"], "f=%s.zip" % INSTALLER)
            self.assertEqual(self.requests(LOGOUT), [], "no sign-out after an install")

            checked = int(program.read_settings()["lastchecked"])
            self.assertGreaterEqual(checked, before)
            self.assertLessEqual(checked, int(e2e.now_ms()))

            # The next start within a day does not read the feed.
            program.start()
            main = program.wait_for_window()
            time.sleep(1.0)
            self.assertEqual(program.find_windows("Check Update"), [])
            self.assertEqual(len(self.requests(FEED)), 1)
            program.close_window(main)
            self.assertEqual(program.wait_for_exit(), 0)
            self.assertEqual(program.read_settings()["lastchecked"], str(checked))
            self.assertEqual(len(self.requests(DOWNLOAD)), 1)

    def download_then_expect_the_error_box(self, program):
        """Starts the due check, presses "Download and Install", and waits for the main window
        with the "Error!" box in front of it and active; returns (main, box)."""
        program.write_settings(self.due_settings())
        program.start()

        dialog = program.wait_for_window("Check Update")
        program.settled_geometry(dialog)  # placed for good, so the click lands on the button
        program.activate(dialog)
        program.click(dialog, *DOWNLOAD_BUTTON)

        main = program.wait_for_window(timeout=60)
        box = program.wait_for_window("Error!", timeout=30)

        def in_front():
            stacking = program.stacking()
            return (main in stacking and box in stacking and stacking.index(box) > stacking.index(main)
                    and program.active_window() == box)

        program.wait_until(in_front, 10, what="the \"Error!\" box in front of the main window, active")
        return main, box

    def close_the_box_then_the_program(self, program, main):
        """OK closes the box; then the main window closes as usual."""
        program.activate(program.wait_for_window("Error!"))
        e2e.run("xdotool", "key", "Return")
        program.wait_for_no_window("Error!", timeout=10)
        self.assertTrue(program.find_windows(e2e.MAIN_TITLE))
        program.close_window(main)
        self.assertEqual(program.wait_for_exit(), 0, program.program_output())

    def test_a_release_not_installed_is_told(self):
        """A release the trust check refuses and an installer that cannot start: an "Error!" box,
        nothing runs, and the program goes on to its main window and closes normally. The box's
        text, which X tools cannot read, is checked in UpdateCheckTests."""
        cases = {
            "an older signed release": make_release(self.work, self.record, version="2.2.1"),
            # Its interpreter does not exist, so the installer's start fails.
            "an installer that cannot start": make_release(self.work, self.record,
                                                           script="#!/nonexistent/ferrowin-shell\n"),
        }
        for name, archive in cases.items():
            with self.subTest(name), e2e.Program() as program:
                self.site.configure({"feed": feed("2.3"), "files": {INSTALLER + ".zip": {"path": archive}}})
                downloads = len(self.requests(DOWNLOAD))
                main, box = self.download_then_expect_the_error_box(program)
                self.assertEqual(len(self.requests(DOWNLOAD)), downloads + 1)

                # While the box is up, closing the main window does nothing.
                program.close_window(main)
                time.sleep(0.5)
                self.assertIsNone(program.process.poll())
                self.assertTrue(program.find_windows("Error!"))

                self.close_the_box_then_the_program(program, main)
                self.assertEqual(self.unpacked_files(program), [])
                self.assertFalse(os.path.exists(self.record))

    def test_closing_the_dialog_goes_on_to_the_main_window(self):
        with e2e.Program() as program:
            program.write_settings(self.due_settings())
            program.start()

            dialog = program.wait_for_window("Check Update")
            program.close_window(dialog)
            main = program.wait_for_window()
            self.assertEqual(program.find_windows("Check Update"), [])
            self.assertEqual(self.requests(DOWNLOAD), [])
            self.assertFalse(os.path.exists(self.record))

            program.close_window(main)
            self.assertEqual(program.wait_for_exit(), 0)
            self.assertFalse(os.path.exists(self.record))
            self.assertNotEqual(program.read_settings().get("lastchecked", "0"), "0")

    def test_no_newer_release_shows_no_dialog(self):
        self.site.configure({"feed": feed("2.2.2.2")})
        with e2e.Program() as program:
            program.write_settings(self.due_settings())
            program.start()
            main = program.wait_for_window()
            self.assertEqual(program.find_windows("Check Update"), [])
            self.assertEqual(len(self.requests(FEED)), 1)
            program.close_window(main)
            self.assertEqual(program.wait_for_exit(), 0)
            self.assertNotEqual(program.read_settings().get("lastchecked", "0"), "0")

    def unpacked_files(self, program):
        """Everything in the program's temporary folder but its private folders."""
        found = []
        for parent, folders, files in os.walk(program.tmp):
            found += [os.path.relpath(os.path.join(parent, name), program.tmp) for name in folders + files]
        return sorted(f for f in found if not re.fullmatch(r"ferrowin-[^/]+(/instance-[^/]+)?", f))

    def test_hostile_archive_installs_nothing_and_leaves_nothing(self):
        for kind in ("traversal", "invalid name"):
            with self.subTest(kind), e2e.Program() as program:
                hostile = make_hostile_release(self.work, self.record, kind)
                self.site.configure({"feed": feed("2.3"), "files": {INSTALLER + ".zip": {"path": hostile}}})
                downloads = len(self.requests(DOWNLOAD))
                # The refused release leaves the user in the program, told, with only the archive kept.
                main, box = self.download_then_expect_the_error_box(program)
                self.assertEqual(len(self.requests(DOWNLOAD)), downloads + 1)
                left = self.unpacked_files(program)
                self.assertEqual([os.path.basename(f) for f in left], [INSTALLER + ".zip"], left)
                self.assertFalse(os.path.exists(self.record))

                self.close_the_box_then_the_program(program, main)
                self.assertEqual(self.unpacked_files(program), [])
                self.assertFalse(os.path.exists(self.record))

    def test_hostile_feed_is_a_failed_check(self):
        hostile = {
            "50,000 nested elements": "<updates>" + "<a>" * 50000,
            "processing instruction and text": "<updates><" + "??>a</updates>",
            "character reference cut short": "<updates><product id=\"fwin\"><version>3.0&#x",
        }
        for name, text in hostile.items():
            with self.subTest(name), e2e.Program() as program:
                self.site.configure({"feed": text})
                fetched = len(self.requests(FEED))
                program.write_settings(self.due_settings())
                program.start()

                main = program.wait_for_window()
                self.assertEqual(len(self.requests(FEED)), fetched + 1)
                self.assertEqual(program.find_windows("Check Update"), [])
                program.close_window(main)
                self.assertEqual(program.wait_for_exit(), 0)
                self.assertEqual(program.read_settings().get("lastchecked"), "0", "a failed read is no check")
                self.assertEqual(self.requests(DOWNLOAD), [])

    def test_signal_during_a_slow_feed_read_ends_the_program(self):
        with e2e.Program() as program:
            # A feed that would take minutes to arrive, a byte every half second.
            self.site.configure({"feed": {"body": feed("2.3"), "chunk_size": 1, "chunk_delay": 0.5}})
            program.write_settings(self.due_settings())
            program.start()

            program.wait_until(lambda: self.requests(FEED), 20, what="the feed request")
            time.sleep(0.5)
            program.send_signal()
            self.assertEqual(program.wait_for_exit(10), 0)
            self.assertEqual(program.find_windows("Check Update"), [])
            self.assertEqual(program.read_settings().get("lastchecked"), "0", "an abandoned read is no check")
            self.assertEqual(self.requests(LOGOUT), [], "no session of this run to end")

    def test_signal_after_a_good_download_starts_nothing(self):
        """The session ends the program once the release is in: while it is unpacked (a large
        read-me keeps it busy for a second or so), nothing starts, and the program ends as usual."""
        big = make_release(self.work, self.record, readme_size=256 * 1024 * 1024)
        self.site.configure({"feed": feed("2.3"), "files": {INSTALLER + ".zip": {"path": big}}})
        with e2e.Program() as program:
            program.write_settings(self.due_settings())
            program.start()
            dialog = program.wait_for_window("Check Update")
            program.settled_geometry(dialog)
            program.activate(dialog)
            program.click(dialog, *DOWNLOAD_BUTTON)

            # The unpacking folder is made only once the download has ended well.
            unpacking = os.path.join(program.tmp, "ferrowin-*", "instance-*", "unpacked-*")
            e2e.wait_until(lambda: glob.glob(unpacking), 60, interval=0.002, what="the release being unpacked")
            program.send_signal()

            self.assertEqual(program.wait_for_exit(30), 0, program.program_output())
            time.sleep(0.5)
            self.assertFalse(os.path.exists(self.record), "no installer runs")
            self.assertEqual(self.unpacked_files(program), [])
            self.assertEqual(glob.glob(os.path.join(program.tmp, "ferrowin-*", "instance-*")), [],
                             "the run's private folder is gone, and the archive with it")
            self.assertEqual(len(self.requests(DOWNLOAD)), 1)
            self.assertEqual(self.requests(LOGOUT), [], "no session of this run to end")

    def test_signal_while_the_name_server_does_not_answer_ends_the_program(self):
        name = os.environ.get("FERROWIN_STALLED_NAME")
        if not name:
            self.skipTest("needs the stalled name server of runtest --site")
        log = os.environ["FERROWIN_STALLED_DNS_LOG"]

        def queries():
            with open(log) as f:
                return len(f.read().split())

        with e2e.Program() as program:
            before = queries()
            program.write_settings(dict(self.due_settings(), siteroot="https://%s:%d" % (name, self.site.port)))
            program.start()

            program.wait_until(lambda: queries() > before, 20, what="the name lookup of the feed read")
            time.sleep(0.5)
            start = time.monotonic()
            self.assertEqual(program.end_by_signal(within=30), 0)
            self.assertLess(time.monotonic() - start, 3.0)
            self.assertEqual(program.find_windows("Check Update"), [])
            self.assertEqual(program.read_settings().get("lastchecked"), "0", "an abandoned read is no check")
            self.assertEqual(self.requests(FEED), [])



class ThroughAProxy(unittest.TestCase):
    """Behind a web proxy (https_proxy), which libcurl follows by itself: every request goes
    through its CONNECT tunnel, and a cut download resumes there as it does directly."""

    def setUp(self):
        self.site = e2e.Site()
        self.proxy = e2e.Proxy()
        self.work = tempfile.mkdtemp(prefix="ferrowin-update-")
        self.record = os.path.join(self.work, "installer-ran.txt")

    def tearDown(self):
        self.proxy.stop()
        self.site.stop()
        shutil.rmtree(self.work, ignore_errors=True)

    def requests(self, path):
        return [r for r in self.site.requests() if r.get("path") == path]

    def test_a_cut_download_resumes_and_installs(self):
        archive = make_release(self.work, self.record)
        size = os.path.getsize(archive)
        self.site.configure({"feed": feed("2.3"),
                             "files": {INSTALLER + ".zip": {"path": archive, "cut_after": size // 2}}})
        with e2e.Program() as program:
            program.write_settings({"checkupdates": "1", "lastchecked": "0", "siteroot": self.site.root})
            program.start(extra_env=self.proxy.environment())
            dialog = program.wait_for_window("Check Update")
            program.settled_geometry(dialog)
            program.activate(dialog)
            program.click(dialog, *DOWNLOAD_BUTTON)

            program.wait_until(lambda: os.path.exists(self.record), 60, what="the installer to run")
            self.assertEqual(program.wait_for_exit(30), 0, program.program_output())

            downloads = self.requests(DOWNLOAD)
            self.assertEqual(len(downloads), 2)
            self.assertEqual(downloads[1]["headers"].get("range"), "bytes=%d-" % (size // 2))
            # One tunnel for the feed, one for each attempt of the download.
            self.assertEqual(self.proxy.tunnels(), ["localhost:%d" % self.site.port] * 3)

    def test_feed_sign_in_and_sign_out(self):
        self.site.configure({"feed": feed("2.2.2.2"), "accounts": {EMAIL: PASSWORD}})
        with e2e.Program() as program:
            program.write_settings({"checkupdates": "1", "lastchecked": "0", "siteroot": self.site.root})
            program.start(extra_env=self.proxy.environment())
            window = program.wait_for_ready_window()
            program.click(window, *EMAIL_FIELD)
            program.type_text(window, EMAIL)
            program.click(window, *PASSWORD_FIELD)
            program.type_text(window, PASSWORD)
            program.click(window, *START_BUTTON)

            program.wait_until(lambda: self.requests(LOGIN), 20, what="the sign-in at the site")
            program.wait_until(lambda: not program.find_windows("Signing in"), 20, what="the end of the sign-in")
            self.assertFalse(program.find_windows("Error!"), program.program_output())

            program.close_window(window)
            self.assertEqual(program.wait_for_exit(), 0, program.program_output())
            logouts = self.requests(LOGOUT)
            self.assertEqual(len(logouts), 1)
            self.assertTrue(logouts[0]["cookies"], "the session's cookies went through the tunnel")
            self.assertEqual(len(self.requests(FEED)), 1)
            self.assertNotEqual(program.read_settings().get("lastchecked", "0"), "0")
            self.assertEqual(self.proxy.tunnels(), ["localhost:%d" % self.site.port] * 3)


if __name__ == "__main__":
    unittest.main(verbosity=2)
