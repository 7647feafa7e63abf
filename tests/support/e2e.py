"""Helpers for end-to-end tests that drive the real program as a user would.

Run under tests/support/runtest --x11 (DISPLAY set, a window manager running). The program is
$FERROWIN_PROGRAM; HOME, the XDG folders and TMPDIR point into a scratch folder, so the real
home is never touched.

    with e2e.Program() as program:
        program.write_settings({"checkupdates": "1", "lastchecked": e2e.now_ms()})
        program.start()
        window = program.wait_for_window()
        program.close_window(window)
        assert program.wait_for_exit() == 0
        settings = program.read_settings()
"""

import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ElementTree

MAIN_TITLE = "Quorvel Ferrowin"


def now_ms():
    """The current time as the program stores it under "lastchecked"."""
    return str(int(time.time() * 1000))


def run(*command, check=True, timeout=10):
    """Runs a command (xdotool, wmctrl, ...) and returns its output as text."""
    result = subprocess.run(command, capture_output=True, text=True, timeout=timeout)
    if check and result.returncode != 0:
        raise RuntimeError("%s failed (%d): %s" % (" ".join(command), result.returncode, result.stderr.strip()))
    return result.stdout


def wait_until(condition, timeout, interval=0.05, what="condition"):
    """Polls condition() until it returns something true; returns that value."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise TimeoutError("timed out after %.1f s waiting for %s" % (timeout, what))
        time.sleep(interval)


def read_settings_file(path):
    """The key/value pairs of a settings file in its XML form, or None when there is no file."""
    if not os.path.exists(path):
        return None
    root = ElementTree.parse(path).getroot()
    if root.tag != "PROPERTIES":
        raise ValueError("%s is not a settings file" % path)
    return {e.get("name"): e.get("val", "") for e in root.iter("VALUE")}


def write_settings_file(path, values):
    """Writes key/value pairs in the settings file's XML form."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    root = ElementTree.Element("PROPERTIES")
    for key, value in values.items():
        ElementTree.SubElement(root, "VALUE", name=key, val=str(value))
    ElementTree.ElementTree(root).write(path, encoding="UTF-8", xml_declaration=True)


class Program:
    """One run (or several runs, one after the other) of the real program in a scratch home."""

    def __init__(self, program=None, scratch=None, isolated_network=False, user=None):
        self.program = program or os.environ["FERROWIN_PROGRAM"]
        self.own_scratch = scratch is None
        # Tests run as root, who may read any file; user (a uid) runs the program as someone
        # else, in a scratch folder that user can reach (the test's own temporary folder is
        # root's alone).
        self.user = user
        self.scratch = scratch or tempfile.mkdtemp(prefix="ferrowin-e2e-", dir=None if user is None else "/tmp")
        if user is not None:
            os.chmod(self.scratch, 0o755)
        self.home = os.path.join(self.scratch, "home")
        self.config_home = os.path.join(self.home, ".config")
        self.data_home = os.path.join(self.home, ".local", "share")
        self.cache_home = os.path.join(self.home, ".cache")
        self.config_dirs = os.path.join(self.scratch, "etc-xdg")
        self.tmp = os.path.join(self.scratch, "tmp")
        for folder in (self.home, self.cache_home, self.config_dirs, self.tmp):
            os.makedirs(folder, exist_ok=True)
        # Without network the program cannot reach the real web site, whatever its settings say.
        self.isolated_network = isolated_network
        self.process = None
        self.output = None
        self.output_path = None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.kill()
        self._close_output()
        if self.own_scratch:
            shutil.rmtree(self.scratch, ignore_errors=True)

    # Settings ---------------------------------------------------------------------------------

    @property
    def settings_path(self):
        return os.path.join(self.config_home, "Ferrowin", "Ferrowin.settings")

    @property
    def older_settings_path(self):
        return os.path.join(self.config_home, "Quorvel_Ferrowin", "Quorvel_Ferrowin.settings")

    @property
    def key_path(self):
        return os.path.join(self.data_home, "Ferrowin", "protection.key")

    def read_settings(self):
        return read_settings_file(self.settings_path)

    def write_settings(self, values):
        write_settings_file(self.settings_path, values)

    def write_older_settings(self, values):
        write_settings_file(self.older_settings_path, values)

    # Running ----------------------------------------------------------------------------------

    def environment(self, extra=None):
        env = dict(os.environ)
        env.update({
            "HOME": self.home,
            "XDG_CONFIG_HOME": self.config_home,
            "XDG_DATA_HOME": self.data_home,
            "XDG_CACHE_HOME": self.cache_home,
            "XDG_CONFIG_DIRS": self.config_dirs,
            "TMPDIR": self.tmp,
        })
        env.pop("XDG_RUNTIME_DIR", None)
        env.update(extra or {})
        return env

    def start(self, extra_env=None):
        """Starts the program; its output goes to a file in the scratch folder."""
        if self.process is not None and self.process.poll() is None:
            raise RuntimeError("the program is already running")
        self._close_output()
        command = [self.program]
        if self.user is not None:
            self.give_folders_to_user()
            command = ["setpriv", "--reuid=%d" % self.user, "--regid=%d" % self.user, "--clear-groups", "--"] + command
        if self.isolated_network:
            command = ["unshare", "--net", "--"] + command
        self.output_path = os.path.join(self.scratch, "output-%d.txt" % int(time.monotonic() * 1000))
        self.output = open(self.output_path, "w+")
        self.process = subprocess.Popen(command, env=self.environment(extra_env), cwd=self.scratch,
                                        stdout=self.output, stderr=subprocess.STDOUT)
        return self.process

    def give_folders_to_user(self):
        """Every folder below the scratch folder becomes the user's, so that the program may
        write whatever it chooses to; files keep the owner a test gave them."""
        for folder, subfolders, _ in os.walk(self.scratch):
            for name in [""] + subfolders:
                path = os.path.join(folder, name)
                if not os.path.islink(path):
                    os.lchown(path, self.user, self.user)

    def _close_output(self):
        if self.output is not None:
            self.output.close()
            self.output = None
            self.output_path = None

    def program_output(self):
        if self.output is None:
            return ""
        with open(self.output_path) as f:
            return f.read()

    def wait_until(self, condition, timeout, what="condition"):
        """wait_until(condition, ...) whose time-out says which windows were up and what the
        program printed."""
        try:
            return wait_until(condition, timeout, what=what)
        except TimeoutError as error:
            windows = run("xdotool", "search", "--onlyvisible", "--name", ".", check=False).split()
            titles = [run("xdotool", "getwindowname", w, check=False).strip() for w in windows]
            raise TimeoutError("%s\nwindows up: %r\nthe program printed:\n%s"
                               % (error, titles, self.program_output())) from None

    def wait_for_exit(self, timeout=60):
        """The exit code; raises TimeoutError when the program is still running after timeout."""
        return self.wait_until(lambda: self.process.poll() is not None and (self.process.returncode,),
                               timeout, what="the program to end")[0]

    def send_signal(self, number=signal.SIGTERM):
        self.process.send_signal(number)

    def kill(self):
        if self.process is not None and self.process.poll() is None:
            self.process.kill()
            self.process.wait()

    # Windows ----------------------------------------------------------------------------------

    def find_windows(self, title, visible_only=True):
        """Ids of the windows whose title is exactly title (all programs on this display)."""
        args = ["xdotool", "search"]
        if visible_only:
            args.append("--onlyvisible")
        args += ["--name", "^%s$" % _regex_escape(title)]
        return [int(w) for w in run(*args, check=False).split()]

    def wait_for_window(self, title=MAIN_TITLE, timeout=20):
        """Waits until a window with this title is mapped; returns its id."""
        def found():
            if self.process is not None and self.process.poll() is not None:
                raise RuntimeError("the program ended (%d) before its window appeared:\n%s"
                                   % (self.process.returncode, self.program_output()))
            windows = self.find_windows(title)
            return windows[0] if windows else None
        return self.wait_until(found, timeout, what="a window titled %r" % title)

    def wait_for_ready_window(self, title=MAIN_TITLE, timeout=20):
        """Waits until the window is mapped, placed for good and active, so that clicks and typing
        land where meant; returns its id."""
        window = self.wait_for_window(title, timeout)
        last = [None]

        def settled():
            now = self.geometry(window)
            stable, last[0] = now == last[0], now
            if stable:
                self.activate(window)
                return run("xdotool", "getactivewindow", check=False).strip() == str(window)
            return False

        wait_until(settled, timeout, interval=0.2, what="the window %r in place and active" % title)
        return window

    def end_by_signal(self, number=signal.SIGTERM, within=10):
        """Sends the signal and returns the exit code; raises TimeoutError when the program is
        still running after `within` seconds."""
        self.send_signal(number)
        return self.wait_for_exit(timeout=within)

    def stacking(self):
        """The ids of the managed windows, bottom to top, as the window manager stacks them."""
        text = run("xprop", "-root", "-notype", "_NET_CLIENT_LIST_STACKING", check=False)
        return [int(w, 16) for w in text.partition("#")[2].replace(",", " ").split()]

    def active_window(self):
        text = run("xdotool", "getactivewindow", check=False).strip()
        return int(text) if text else None

    def wait_for_no_window(self, title, timeout=20):
        self.wait_until(lambda: not self.find_windows(title), timeout, what="no window titled %r" % title)

    def close_window(self, window):
        """Asks the window manager to close the window, as a click on its close button does."""
        run("wmctrl", "-i", "-c", "0x%x" % window)

    def activate(self, window):
        run("xdotool", "windowactivate", "--sync", str(window), check=False)

    def geometry(self, window):
        """(x, y, width, height) of the window's client area on the screen."""
        info = run("xwininfo", "-id", str(window))
        values = {}
        for line in info.splitlines():
            line = line.strip()
            for key in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"):
                if line.startswith(key + ":"):
                    values[key] = int(line.split(":")[1])
        return (values["Absolute upper-left X"], values["Absolute upper-left Y"], values["Width"], values["Height"])

    def settled_geometry(self, window, timeout=30, quiet=0.5):
        """geometry(window) once it has stayed the same for quiet seconds: the window manager
        and the program may still place a window for a while after it is mapped or moved."""
        deadline = time.monotonic() + timeout
        last = self.geometry(window)
        since = time.monotonic()
        while True:
            time.sleep(0.05)
            now = self.geometry(window)
            if now != last:
                last, since = now, time.monotonic()
            elif time.monotonic() - since >= quiet:
                return now
            if time.monotonic() > deadline:
                raise TimeoutError("the window kept moving for %.1f s" % timeout)

    def move(self, window, x, y):
        """Moves the window's frame to x, y through the window manager."""
        run("wmctrl", "-i", "-r", "0x%x" % window, "-e", "0,%d,%d,-1,-1" % (x, y))

    def type_text(self, window, text):
        run("xdotool", "type", "--window", str(window), "--delay", "20", text)

    def key(self, window, *keys):
        run("xdotool", "key", "--window", str(window), *keys)

    def click(self, window, x, y, button=1):
        """Clicks at x, y inside the window's client area."""
        run("xdotool", "mousemove", "--window", str(window), str(x), str(y), "click", str(button))


def _regex_escape(text):
    return "".join("\\" + c if c in ".^$*+?()[]{}|\\" else c for c in text)


class Site:
    """The local HTTPS stand-in for the maker's web site (tests/site/site.py), for tests run
    with runtest --site. Its root is https://localhost:PORT."""

    def __init__(self, rogue=False):
        source = os.environ.get("FERROWIN_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
        script = os.path.join(source, "tests", "site", "site.py")
        command = [sys.executable, script, "--certs", os.environ["FERROWIN_TEST_CERTS"]]
        if rogue:
            command.append("--rogue")
        self.process = subprocess.Popen(command, stdout=subprocess.PIPE, text=True)
        self.port = int(self.process.stdout.readline())
        self.state = self.process.stdout.readline().strip()
        self.root = "https://localhost:%d" % self.port

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()

    def configure(self, config):
        """Replaces the site's answers (see tests/site/README.md for the keys)."""
        path = os.path.join(self.state, "config.json")
        with open(path + ".new", "w") as f:
            json.dump(config, f)
        os.rename(path + ".new", path)

    def requests(self):
        """The requests received so far, oldest first."""
        path = os.path.join(self.state, "requests.jsonl")
        if not os.path.exists(path):
            return []
        with open(path) as f:
            return [json.loads(line) for line in f if line.strip()]

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait(timeout=10)


class Proxy:
    """A web proxy beside the local site (tests/site/proxy.py) that tunnels CONNECT to it. Give
    the program its variables with program.start(extra_env=proxy.environment())."""

    def __init__(self):
        source = os.environ.get("FERROWIN_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
        self.folder = tempfile.mkdtemp(prefix="ferrowin-proxy-")
        self.log = os.path.join(self.folder, "tunnels.jsonl")
        self.process = subprocess.Popen([sys.executable, os.path.join(source, "tests", "site", "proxy.py"),
                                         "--log", self.log], stdout=subprocess.PIPE, text=True)
        self.port = int(self.process.stdout.readline())
        self.url = "http://127.0.0.1:%d" % self.port

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()

    def environment(self):
        """https_proxy set to the proxy, and nothing that would lead past it."""
        return {"https_proxy": self.url, "HTTPS_PROXY": "", "all_proxy": "", "ALL_PROXY": "",
                "no_proxy": "", "NO_PROXY": ""}

    def tunnels(self):
        """The target of every tunnel opened so far ("localhost:PORT"), oldest first."""
        if not os.path.exists(self.log):
            return []
        with open(self.log) as f:
            return [json.loads(line)["target"] for line in f if line.strip()]

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait(timeout=10)
        self.process.stdout.close()
        shutil.rmtree(self.folder, ignore_errors=True)
