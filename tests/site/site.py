#!/usr/bin/env python3
"""A local HTTPS stand-in for Quorvel's web site, for the tests.

Usage: site.py --certs DIR [--rogue] [--state DIR] [--log FILE] [--verbose]

Listens on a free port of 127.0.0.1 (reach it as https://localhost:PORT) with DIR/server.pem and
DIR/server.key (DIR/rogue-server.* with --rogue), and serves the same site over plain http on a
second free port, the target of the redirects that tests configure. Prints the https port on the
first line of its output and the state folder on the second, then serves until it is terminated
(SIGTERM or SIGINT) or the process that started it ends.

The state folder holds:
  config.json    what the site answers; re-read at every request (write it whole, then rename)
  requests.jsonl one JSON object per request received, appended before the answer is sent

See README.md beside this file for the configuration keys.
"""

import argparse
import base64
import hashlib
import json
import os
import signal
import socket
import ssl
import sys
import tempfile
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

from parent_watch import leave_with_parent

LOGIN_PATH = "/wordpress/quorvel_login.php"
LOGIN_MOVED_PATH = "/wordpress/quorvel_login_moved.php"
LOGOUT_PATH = "/wordpress/quorvel_logout.php"
FEED_PATH = "/files_demos/updates_fwin.xml"
DOWNLOAD_PATH = "/get_update.php"

# Generated files: the byte at offset i is i % 251.
PATTERN_PERIOD = 251
PATTERN_BLOCK = bytes(i % PATTERN_PERIOD for i in range(PATTERN_PERIOD * 4096))

DEFAULT_CONFIG = {
    "accounts": {},
    "login": {},
    "redirect": None,
    "logout": {},
    "feed": None,
    "files": {},
    "redirects": {},
}

DEFAULT_COOKIES = [
    "wordpress_logged_in_ferrowin={token}; Path=/; Secure; HttpOnly",
    "wordpress_sec_ferrowin={token}; Path=/; Max-Age=86400; Secure; HttpOnly",
]


class SiteState:
    def __init__(self, folder):
        self.folder = folder
        self.config_path = os.path.join(folder, "config.json")
        self.requests_path = os.path.join(folder, "requests.jsonl")
        self.lock = threading.Lock()
        self.sequence = 0
        self.config_digest = None
        self.cuts_done = {}

    def config(self):
        """The current configuration; the cut counters start again whenever it changes."""
        try:
            with open(self.config_path, "rb") as f:
                raw = f.read()
        except FileNotFoundError:
            raw = b"{}"
        digest = hashlib.sha256(raw).hexdigest()
        config = dict(DEFAULT_CONFIG)
        config.update(json.loads(raw.decode("utf-8") or "{}"))
        with self.lock:
            if digest != self.config_digest:
                self.config_digest = digest
                self.cuts_done = {}
        return config

    def take_cut(self, name, times):
        """True when this answer is to be cut: `times` answers are (every one when negative)."""
        with self.lock:
            done = self.cuts_done.get(name, 0)
            if times >= 0 and done >= times:
                return False
            self.cuts_done[name] = done + 1
            return True

    def record(self, entry):
        with self.lock:
            self.sequence += 1
            entry["seq"] = self.sequence
            with open(self.requests_path, "a", encoding="utf-8") as f:
                f.write(json.dumps(entry) + "\n")
                f.flush()


def encode_text(text, encoding):
    if encoding in (None, "utf-8"):
        return text.encode("utf-8")
    if encoding == "utf-8-bom":
        return b"\xef\xbb\xbf" + text.encode("utf-8")
    if encoding == "utf-16le-bom":
        return b"\xff\xfe" + text.encode("utf-16-le")
    if encoding == "utf-16be-bom":
        return b"\xfe\xff" + text.encode("utf-16-be")
    if encoding == "latin-1":
        return text.encode("latin-1")
    raise ValueError("unknown encoding " + str(encoding))


def answer_body(setup, default_text):
    if "body_base64" in setup:
        return base64.b64decode(setup["body_base64"])
    return encode_text(setup.get("body", default_text), setup.get("encoding"))


def parse_cookies(header):
    cookies = {}
    for part in (header or "").split(";"):
        name, sep, value = part.strip().partition("=")
        if sep:
            cookies[name] = value
    return cookies


class FileSource:
    """The bytes of one downloadable file: from disk, from the configuration, or generated."""

    def __init__(self, setup):
        self.path = setup.get("path")
        self.data = None
        self.generated = "size" in setup and self.path is None
        if self.path is not None:
            self.size = os.path.getsize(self.path)
        elif self.generated:
            self.size = int(setup["size"])
        else:
            self.data = answer_body(setup, "")
            self.size = len(self.data)

    def chunks(self, start, length, chunk_size):
        if self.data is not None:
            for offset in range(start, start + length, chunk_size):
                yield self.data[offset:min(offset + chunk_size, start + length)]
        elif self.path is not None:
            with open(self.path, "rb") as f:
                f.seek(start)
                left = length
                while left > 0:
                    chunk = f.read(min(chunk_size, left))
                    if not chunk:
                        return
                    left -= len(chunk)
                    yield chunk
        else:
            offset, end = start, start + length
            block = len(PATTERN_BLOCK)
            while offset < end:
                inside = offset % block
                take = min(chunk_size, block - inside, end - offset)
                yield PATTERN_BLOCK[inside:inside + take]
                offset += take


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "QuorvelSite/1.0"
    sys_version = ""

    def log_message(self, fmt, *args):
        if self.server.verbose:
            sys.stderr.write("site: " + (fmt % args) + "\n")

    # -- requests -------------------------------------------------------------------------

    def do_GET(self):
        self.dispatch()

    def do_POST(self):
        self.dispatch()

    def do_HEAD(self):
        self.dispatch()

    def dispatch(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length > 0 else b""
        url = urllib.parse.urlsplit(self.path)
        state = self.server.state
        state.record({
            "scheme": self.server.scheme,
            "method": self.command,
            "path": url.path,
            "query": url.query,
            "target": self.path,
            "headers": {k.lower(): v for k, v in self.headers.items()},
            "body": body.decode("utf-8", errors="replace"),
            "form": {k: v for k, v in urllib.parse.parse_qsl(body.decode("latin-1"), keep_blank_values=True)},
            "cookie": self.headers.get("Cookie", ""),
            "cookies": parse_cookies(self.headers.get("Cookie")),
            "time": time.time(),
        })
        config = state.config()

        redirect = (config.get("redirects") or {}).get(self.path)
        if redirect and self.server.scheme == "https":
            location = redirect["location"].replace("{http}", "http://localhost:%d" % self.server.plain_port) \
                                           .replace("{https}", "https://localhost:%d" % self.server.server_address[1])
            self.simple(int(redirect.get("status", 302)), b"", None, [("Location", location)])
            return

        if url.path == LOGIN_PATH:
            self.login(config, body, allow_redirect=True)
        elif url.path == LOGIN_MOVED_PATH:
            self.login(config, body, allow_redirect=False)
        elif url.path == LOGOUT_PATH:
            self.logout(config)
        elif url.path == FEED_PATH:
            self.feed(config)
        elif url.path == DOWNLOAD_PATH:
            name = urllib.parse.parse_qs(url.query).get("f", [""])[0]
            self.download(config, name)
        else:
            self.simple(404, b"Not Found", "text/plain")

    # -- answers --------------------------------------------------------------------------

    def simple(self, status, body, content_type, extra_headers=()):
        self.send_response(status)
        if content_type:
            self.send_header("Content-Type", content_type)
        for name, value in extra_headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def start_body(self, status, content_type, extra_headers, chunked, length):
        """Sends the status and the headers; False when no body follows (HEAD)."""
        self.send_response(status)
        if content_type:
            self.send_header("Content-Type", content_type)
        for name, value in extra_headers:
            self.send_header(name, value)
        if chunked:
            self.send_header("Transfer-Encoding", "chunked")
        else:
            self.send_header("Content-Length", str(length))
        self.end_headers()
        return self.command != "HEAD"

    def answer(self, status, data, setup, content_type, extra_headers=()):
        """Sends an answer of the login or logout script. With `size` the body is `data`
        followed by `fill` up to that many bytes in all, made while it is sent, so that a huge
        answer takes no memory; with `chunked` it goes without a Content-Length."""
        size = setup.get("size")
        chunked = bool(setup.get("chunked"))
        if size is None and not chunked:
            self.simple(status, data, content_type, extra_headers)
            return
        size = len(data) if size is None else int(size)
        if not self.start_body(status, content_type, extra_headers, chunked, size):
            return
        fill = setup.get("fill", ".").encode("utf-8") or b"."
        block = (fill * (65536 // len(fill) + 1))[:65536]
        head = data[:size]
        sent = 0
        while sent < size:
            chunk = head[sent:sent + 65536] if sent < len(head) else block[:size - sent]
            if chunked:
                self.wfile.write(b"%x\r\n%s\r\n" % (len(chunk), chunk))
            else:
                self.wfile.write(chunk)
            sent += len(chunk)
        if chunked:
            self.wfile.write(b"0\r\n\r\n")
        self.wfile.flush()

    def login(self, config, body, allow_redirect):
        setup = config.get("login") or {}
        time.sleep(float(setup.get("delay", 0)))

        redirect = config.get("redirect") if allow_redirect else None
        if redirect:
            location = redirect.get("location", LOGIN_MOVED_PATH)
            self.simple(int(redirect.get("status", 302)), b"", None, [("Location", location)])
            return

        form = dict(urllib.parse.parse_qsl(body.decode("utf-8", errors="replace"), keep_blank_values=True))
        email = form.get("email_address")
        known = email is not None and config.get("accounts", {}).get(email) == form.get("password")

        if "body" in setup or "body_base64" in setup:
            set_cookies = bool(setup.get("set_cookies", known))
            data = answer_body(setup, "")
        else:
            set_cookies = known
            data = encode_text(setup.get("ok_body", "Login_ok") if known
                               else setup.get("fail_body", "ERROR: The e-mail address or the password is wrong."),
                               setup.get("encoding"))

        headers = []
        if set_cookies:
            token = hashlib.sha256((email or "").encode("utf-8")).hexdigest()[:24]
            for cookie in setup.get("cookies", DEFAULT_COOKIES):
                headers.append(("Set-Cookie", cookie.format(token=token)))
        self.answer(int(setup.get("status", 200)), data, setup,
                    setup.get("content_type", "text/html; charset=UTF-8"), headers)

    def logout(self, config):
        setup = config.get("logout") or {}
        time.sleep(float(setup.get("delay", 0)))
        self.answer(int(setup.get("status", 200)),
                    answer_body(setup, "You have been logged off your account."), setup,
                    setup.get("content_type", "text/html; charset=UTF-8"))

    def feed(self, config):
        setup = config.get("feed")
        if setup is None:
            self.simple(404, b"Not Found", "text/plain")
            return
        if isinstance(setup, str):
            setup = {"body": setup}
        time.sleep(float(setup.get("delay", 0)))
        body = answer_body(setup, "")
        chunk_delay = float(setup.get("chunk_delay", 0))
        if chunk_delay <= 0:
            self.simple(int(setup.get("status", 200)), body, setup.get("content_type", "text/xml"))
            return
        # A trickle: chunk_size bytes at a time with a pause between them.
        self.send_response(int(setup.get("status", 200)))
        self.send_header("Content-Type", setup.get("content_type", "text/xml"))
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        chunk_size = max(1, int(setup.get("chunk_size", 1)))
        for offset in range(0, len(body), chunk_size):
            self.wfile.write(body[offset:offset + chunk_size])
            self.wfile.flush()
            time.sleep(chunk_delay)

    def download(self, config, name):
        setup = config.get("files", {}).get(name)
        if setup is None:
            self.simple(404, b"File not found.", "text/html")
            return
        time.sleep(float(setup.get("delay", 0)))

        source = FileSource(setup)
        size = source.size
        status = int(setup.get("status", 200))
        start = 0
        end = size
        headers = []

        wanted = self.headers.get("Range", "")
        if status == 200 and wanted.startswith("bytes=") and not setup.get("ignore_range"):
            first, _, last = wanted[len("bytes="):].partition("-")
            if first.isdigit() and last == "":
                start = int(first)
                if start >= size:
                    self.simple(416, b"", "text/html", [("Content-Range", "bytes */%d" % size)])
                    return
                status = 206
                # A site that sends a large file in pieces: the range ends early.
                if setup.get("range_length") is not None:
                    end = min(size, start + int(setup["range_length"]))
                # A template of the header, or null for none: a site that gets ranges wrong.
                content_range = setup.get("content_range", "bytes {start}-{last}/{size}")
                if content_range is not None:
                    headers.append(("Content-Range", content_range.replace("{start}", str(start))
                                    .replace("{last}", str(end - 1)).replace("{size}", str(size))))

        length = end - start
        chunked = bool(setup.get("chunked"))
        if not self.start_body(status, setup.get("content_type", "application/download"), headers, chunked, length):
            return

        cut_after = setup.get("cut_after")
        cut = cut_after is not None and self.server.state.take_cut(name, int(setup.get("cut_times", 1)))
        stall_after = setup.get("stall_after")
        chunk_size = int(setup.get("chunk_size", 256 * 1024))
        chunk_delay = float(setup.get("chunk_delay", 0))

        sent = 0
        limit = length
        if cut:
            limit = min(limit, int(cut_after))
        stall_at = int(stall_after) if stall_after is not None else None

        def send(data):
            if chunked and data:
                self.wfile.write(b"%x\r\n%s\r\n" % (len(data), data))
            elif data:
                self.wfile.write(data)

        for chunk in source.chunks(start, length, chunk_size):
            if sent + len(chunk) > limit:
                chunk = chunk[:limit - sent]
            if stall_at is not None and sent + len(chunk) >= stall_at:
                head = chunk[:stall_at - sent]
                send(head)
                self.wfile.flush()
                sent += len(head)
                chunk = chunk[len(head):]
                self.stall(float(setup.get("stall_seconds", 3600)))
                stall_at = None
            if chunk:
                send(chunk)
                sent += len(chunk)
            if sent >= limit:
                break
            if chunk_delay > 0:
                self.wfile.flush()
                time.sleep(chunk_delay)

        if chunked and not cut:
            self.wfile.write(b"0\r\n\r\n")
        self.wfile.flush()
        if cut:
            self.cut_connection()

    def stall(self, seconds):
        """Sends nothing for a while, ending early when the client hangs up."""
        end = time.monotonic() + seconds
        raw = self.connection
        while time.monotonic() < end:
            time.sleep(0.05)
            try:
                raw.setblocking(False)
                try:
                    if raw.recv(1) == b"":
                        raise ConnectionResetError("client closed")
                except (ssl.SSLWantReadError, BlockingIOError):
                    pass
                finally:
                    raw.setblocking(True)
            except (ssl.SSLError, OSError):
                self.close_connection = True
                raise ConnectionResetError("client closed")

    def cut_connection(self):
        """Drops the connection without a TLS close, as a broken network would."""
        self.close_connection = True
        try:
            self.connection.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass


class PlainSite(ThreadingHTTPServer):
    """The same site over plain http: a program that follows a redirect here has left https."""
    daemon_threads = True
    allow_reuse_address = True
    scheme = "http"

    def __init__(self, state, verbose):
        super().__init__(("127.0.0.1", 0), Handler)
        self.state = state
        self.verbose = verbose
        self.plain_port = self.server_address[1]

    def handle_error(self, request, client_address):
        error = sys.exc_info()[1]
        if isinstance(error, (ConnectionError, BrokenPipeError, TimeoutError)) and not self.verbose:
            return
        super().handle_error(request, client_address)


class Site(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True
    scheme = "https"

    def __init__(self, context, state, verbose, plain_port):
        super().__init__(("127.0.0.1", 0), Handler)
        self.context = context
        self.state = state
        self.verbose = verbose
        self.plain_port = plain_port

    def get_request(self):
        sock, address = self.socket.accept()
        # The handshake runs in the request's thread, so a stalled client blocks nobody else.
        return self.context.wrap_socket(sock, server_side=True, do_handshake_on_connect=False), address

    def handle_error(self, request, client_address):
        error = sys.exc_info()[1]
        if isinstance(error, (ssl.SSLError, ConnectionError, BrokenPipeError, TimeoutError)) and not self.verbose:
            return
        super().handle_error(request, client_address)



def main():
    parser = argparse.ArgumentParser(description="Local stand-in for Quorvel's web site")
    parser.add_argument("--certs", default=os.environ.get("FERROWIN_TEST_CERTS"),
                        help="folder with server.pem/server.key (default $FERROWIN_TEST_CERTS)")
    parser.add_argument("--rogue", action="store_true", help="use the certificate of the untrusted CA")
    parser.add_argument("--state", help="state folder (config.json, requests.jsonl); made when missing")
    parser.add_argument("--log", help="append error output to this file instead of standard error")
    parser.add_argument("--verbose", action="store_true", help="log every request and every error")
    options = parser.parse_args()
    if not options.certs:
        parser.error("--certs or FERROWIN_TEST_CERTS is needed")

    if options.log:
        sys.stderr = open(options.log, "a", buffering=1, encoding="utf-8")

    folder = options.state or tempfile.mkdtemp(prefix="ferrowin-site.")
    os.makedirs(folder, exist_ok=True)
    stem = "rogue-server" if options.rogue else "server"
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(os.path.join(options.certs, stem + ".pem"), os.path.join(options.certs, stem + ".key"))

    state = SiteState(folder)
    plain = PlainSite(state, options.verbose)
    threading.Thread(target=plain.serve_forever, kwargs={"poll_interval": 0.1}, daemon=True).start()
    site = Site(context, state, options.verbose, plain.plain_port)
    threading.Thread(target=leave_with_parent, args=(os.getppid(),), daemon=True).start()
    signal.signal(signal.SIGTERM, lambda *_: threading.Thread(target=site.shutdown, daemon=True).start())
    print(site.server_address[1], flush=True)
    print(folder, flush=True)
    try:
        site.serve_forever(poll_interval=0.1)
    except KeyboardInterrupt:
        pass
    site.server_close()


if __name__ == "__main__":
    main()
