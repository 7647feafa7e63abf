#!/usr/bin/env python3
"""The README's command blocks, taken from README.md itself and run as a user runs them: line by
line in bash, from a folder laid out like the repository whose build/ and build-try/ hold this
build's program. The sign-in walk-through shows the main window and signs in; the update
walk-through shows "Check Update" and installs its signed release; the key made as "Signing a
release" (docs/releases.md) says prints an entry that pastes into the keys header as it is, and a release signed as
it says is installed.

Every line that fails in the walk-throughs' shells is noted (an ERR trap through BASH_ENV) and
fails the test. The update cases need a build that trusts the tests' key (FERROWIN_TRUST_TEST_KEY);
without one, run only SignInWalkThrough."""

import glob
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import e2e  # noqa: E402
from test_update import DOWNLOAD_BUTTON, feed  # noqa: E402

SOURCE = os.environ.get("FERROWIN_SOURCE_DIR", os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
TEST_KEY = os.path.join(SOURCE, "tests", "update", "test-signing-key.pem")
KEYS_HEADER = os.path.join(SOURCE, "platform", "CodeSignatureKeys.h")
# The signing of a release has a page of its own.
RELEASES = os.path.join("docs", "releases.md")

# Places in the 500 x 300 panel.
EMAIL_FIELD = (130, 140)
PASSWORD_FIELD = (360, 140)
START_BUTTON = (430, 260)

# Sourced by every bash that reads commands (not by the scripts they start): notes each command
# that fails.
NOTE_FAILURES = """if [ "$0" = bash ]; then
    trap 'echo "exit $?: $BASH_COMMAND" >> "$README_FAILURES"' ERR
fi
"""


def readme_blocks(title, document="README.md"):
    """The command blocks (lines indented by four spaces) of the README section with this title,
    each a list of its lines without the indent."""
    with open(os.path.join(SOURCE, document), encoding="utf-8") as f:
        lines = f.read().splitlines()
    start = lines.index("## " + title) + 1
    blocks, block = [], None
    for line in lines[start:]:
        if line.startswith("## "):
            break
        if line.startswith("    "):
            if block is None:
                block = []
                blocks.append(block)
            block.append(line[4:])
        else:
            block = None
    return blocks


def block_starting(title, prefix, document="README.md"):
    found = [b for b in readme_blocks(title, document) if b[0].startswith(prefix)]
    if len(found) != 1:
        raise AssertionError("README, %r: %d blocks start with %r" % (title, len(found), prefix))
    return found[0]


class Shell:
    """bash reading the README's lines from its standard input, as from a user's typing, in a
    folder laid out like the repository; HOME, the XDG folders and TMPDIR of the program's
    scratch folder."""

    def __init__(self, program, lines):
        self.program = program
        self.repo = os.path.join(program.scratch, "repo")
        os.makedirs(self.repo)
        os.symlink(os.path.join(SOURCE, "tests"), os.path.join(self.repo, "tests"))
        for build in ("build", "build-try"):
            os.makedirs(os.path.join(self.repo, build, "bin"))
            os.symlink(program.program, os.path.join(self.repo, build, "bin", "Ferrowin"))
        self.failures = os.path.join(program.scratch, "failed-lines.txt")
        note = os.path.join(program.scratch, "note-failures.sh")
        with open(note, "w") as f:
            f.write(NOTE_FAILURES)

        env = program.environment({"BASH_ENV": note, "README_FAILURES": self.failures})
        # A user's shell is in no namespace of the runner yet, and its XDG folders are the
        # defaults in its home, which the walk-through must leave as it found it.
        for name in ("FERROWIN_IN_NAMESPACE", "FERROWIN_TEST_CERTS", "XDG_CONFIG_HOME", "XDG_DATA_HOME",
                     "XDG_CACHE_HOME"):
            env.pop(name, None)
        self.home_before = paths_under(program.home)
        transcript = os.path.join(program.scratch, "shell.txt")
        # The program's helpers report what the shell and the program printed.
        program.output = open(transcript, "w+")
        program.output_path = transcript
        program.process = subprocess.Popen(["bash"], cwd=self.repo, env=env, stdin=subprocess.PIPE,
                                           stdout=program.output, stderr=subprocess.STDOUT, text=True)
        program.process.stdin.write("\n".join(lines) + "\n")
        program.process.stdin.close()

    def left_in_home(self):
        """What the walk-through made in the user's home."""
        return sorted(paths_under(self.program.home) - self.home_before)

    def failed_lines(self):
        if not os.path.exists(self.failures):
            return ""
        with open(self.failures) as f:
            return f.read()

    def site_requests(self):
        """The open requests.jsonl of the walk-through's site, once it has one. It stays readable
        after the runner's shell has removed its scratch folder."""
        found = glob.glob(os.path.join(self.program.tmp, "**", "requests.jsonl"), recursive=True)
        return open(found[0]) if len(found) == 1 else None


def paths_under(folder):
    found = set()
    for root, dirs, files in os.walk(folder):
        found.update(os.path.relpath(os.path.join(root, name), folder) for name in dirs + files)
    return found


def read_requests(requests_file, path):
    requests_file.seek(0)
    return [r for r in (json.loads(line) for line in requests_file if line.strip()) if r["path"] == path]


def read_text(path):
    try:
        with open(path, errors="replace") as f:
            return f.read()
    except OSError:
        return ""


class SignInWalkThrough(unittest.TestCase):
    def test_sign_in_as_joe_then_close(self):
        lines = block_starting("Trying the sign-in", "tests/support/runtest ")
        self.assertEqual(lines[-1], "build/bin/Ferrowin")
        with e2e.Program() as program:
            shell = Shell(program, lines)
            window = program.wait_for_ready_window(timeout=60)
            self.assertEqual(shell.failed_lines(), "")

            program.click(window, *EMAIL_FIELD)
            program.type_text(window, "joe@example.com")
            program.click(window, *PASSWORD_FIELD)
            program.type_text(window, "secret")
            program.click(window, *START_BUTTON)

            requests = program.wait_until(shell.site_requests, 20, what="the site's requests")
            program.wait_until(lambda: read_requests(requests, "/wordpress/quorvel_login.php"), 20,
                               what="the sign-in at the site")
            # Signed in: the session's cookies are in the program's cookie file.
            def signed_in():
                if program.find_windows("Error!"):
                    raise AssertionError("\"Error!\" instead of the sign-in:\n" + program.program_output())
                return any("wordpress_logged_in_ferrowin" in read_text(path) for path in
                           glob.glob(os.path.join(program.tmp, "**", "quorvelsoft_com"), recursive=True))

            program.wait_until(signed_in, 20, what="the session's cookies")
            program.wait_for_no_window("Signing in", timeout=20)
            self.assertEqual(program.find_windows("Error!"), [], program.program_output())
            logins = read_requests(requests, "/wordpress/quorvel_login.php")
            self.assertEqual([r["body"] for r in logins], ["email_address=joe%40example.com&password=secret"])

            program.close_window(window)
            self.assertEqual(program.wait_for_exit(), 0, program.program_output())
            self.assertEqual(shell.failed_lines(), "", program.program_output())
            self.assertEqual(shell.left_in_home(), [])
            logouts = read_requests(requests, "/wordpress/quorvel_logout.php")
            self.assertEqual(len(logouts), 1)
            self.assertTrue(logouts[0]["cookies"].get("wordpress_logged_in_ferrowin"), logouts[0])
            requests.close()


class UpdateWalkThrough(unittest.TestCase):
    def test_check_update_then_download_and_install(self):
        blocks = readme_blocks("Trying the update flow")
        lines = block_starting("Trying the update flow", "tests/support/runtest ")
        # What comes before is the build of build-try, which is this test's build.
        before = [line for block in blocks[:blocks.index(lines)] for line in block]
        self.assertTrue(all(line.startswith("cmake ") for line in before), before)
        self.assertIn("-DFERROWIN_TRUST_TEST_KEY=ON", before[0])
        self.assertEqual(lines[-1], "build-try/bin/Ferrowin")

        with e2e.Program() as program:
            shell = Shell(program, lines)
            dialog = program.wait_for_window("Check Update", timeout=60)
            self.assertEqual(shell.failed_lines(), "")
            requests = program.wait_until(shell.site_requests, 20, what="the site's requests")
            program.settled_geometry(dialog)
            program.activate(dialog)
            program.click(dialog, *DOWNLOAD_BUTTON)

            # The installer's box stays up after the program has ended.
            installer = program.wait_until(lambda: program.find_windows("xmessage"), 30,
                                           what="the installer's box")[0]
            try:
                self.assertEqual(program.wait_for_exit(30), 0, program.program_output())
                self.assertEqual(shell.failed_lines(), "", program.program_output())
                self.assertEqual(shell.left_in_home(), [])
                self.assertEqual([r["query"] for r in read_requests(requests, "/get_update.php")],
                                 ["f=Ferrowin_setup.zip"])
            finally:
                e2e.run("xdotool", "windowkill", str(installer), check=False)
                requests.close()


class SigningARelease(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="ferrowin-readme-")

    def tearDown(self):
        shutil.rmtree(self.work, ignore_errors=True)

    def run_block(self, lines, cwd):
        result = subprocess.run(["bash", "-e"], input="\n".join(lines) + "\n", cwd=cwd, capture_output=True,
                                text=True, timeout=60)
        self.assertEqual(result.returncode, 0, result.stderr)
        return result.stdout

    def test_new_key_prints_an_entry_of_the_keys_header(self):
        printed = self.run_block(block_starting("Signing a release", "openssl genpkey ", RELEASES), self.work)
        key = os.path.join(self.work, "key.pem")
        self.assertEqual(os.stat(key).st_mode & 0o077, 0, "the private key is the user's alone")

        public = subprocess.run(["openssl", "pkey", "-in", key, "-pubout", "-outform", "DER"], check=True,
                                capture_output=True).stdout[-32:]
        self.assertEqual(bytes(int(n, 16) for n in re.findall(r"0x([0-9a-f]{2})", printed)), public)

        # Laid out as the header's placeholder entry is, so that it replaces it line for line.
        with open(KEYS_HEADER) as f:
            header = f.read()
        entry = re.search(r"makerSigningKeys\[\] = \{\n(.*?\n)\};", header, re.S).group(1)
        shape = lambda text: re.sub(r"0x[0-9a-f]{2}", "0xNN", text)  # noqa: E731
        self.assertEqual(shape(printed), shape(entry))

    def test_signed_release_is_installed(self):
        # The tests' key stands in for the maker's, as the program here trusts it.
        shutil.copyfile(TEST_KEY, os.path.join(self.work, "key.pem"))
        rel = os.path.join(self.work, "rel")
        os.makedirs(os.path.join(rel, "docs"))
        record = os.path.join(self.work, "installer-ran.txt")
        with open(os.path.join(rel, "Ferrowin_setup"), "w") as f:
            f.write("#!/bin/sh\necho ran >> '%s'\n" % record)
        with open(os.path.join(rel, "docs", "readme.txt"), "w") as f:
            f.write("Thank you for updating.\n")
        self.run_block(block_starting("Signing a release", "cd rel", RELEASES), self.work)

        with e2e.Site() as site, e2e.Program() as program:
            site.configure({"feed": feed("2.3.0.0"),
                            "files": {"Ferrowin_setup.zip": {"path": os.path.join(self.work, "Ferrowin_setup.zip")}}})
            program.write_settings({"checkupdates": "1", "lastchecked": "0", "siteroot": site.root})
            program.start()
            dialog = program.wait_for_window("Check Update")
            program.settled_geometry(dialog)
            program.activate(dialog)
            program.click(dialog, *DOWNLOAD_BUTTON)
            program.wait_until(lambda: os.path.exists(record), 30, what="the installer to run")
            self.assertEqual(program.wait_for_exit(30), 0, program.program_output())


if __name__ == "__main__":
    unittest.main(verbosity=2)
