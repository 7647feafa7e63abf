#!/usr/bin/env python3
"""Checks that site.py answers as its README says. Run under tests/support/runtest --site."""

import http.client
import json
import os
import shutil
import socket
import ssl
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
CERTS = os.environ.get("FERROWIN_TEST_CERTS", "")


def generated(start, length):
    return bytes((i % 251) for i in range(start, start + length))


def start_site(folder):
    """Starts site.py with its state in the folder; returns the process and the https port."""
    process = subprocess.Popen(
        [sys.executable, os.path.join(HERE, "site.py"), "--certs", CERTS, "--state", folder,
         "--log", os.path.join(folder, "site.log")],
        stdout=subprocess.PIPE, text=True)
    port = int(process.stdout.readline())
    process.stdout.readline()
    return process, port


class SiteTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="site-test.")
        cls.process, cls.port = start_site(cls.folder)
        cls.context = ssl.create_default_context(cafile=os.path.join(CERTS, "ca.pem"))

    @classmethod
    def tearDownClass(cls):
        cls.process.terminate()
        cls.process.wait(10)

    def configure(self, config):
        path = os.path.join(self.folder, "config.json")
        with open(path + ".new", "w", encoding="utf-8") as f:
            json.dump(config, f)
        os.replace(path + ".new", path)

    def request(self, method, target, body=None, headers=None):
        connection = http.client.HTTPSConnection("localhost", self.port, context=self.context, timeout=10)
        connection.request(method, target, body=body, headers=headers or {})
        response = connection.getresponse()
        return connection, response

    def fetch(self, method, target, body=None, headers=None):
        connection, response = self.request(method, target, body, headers)
        data = response.read()
        connection.close()
        return response, data

    def records(self):
        with open(os.path.join(self.folder, "requests.jsonl"), encoding="utf-8") as f:
            return [json.loads(line) for line in f]

    def test_login_knows_its_accounts_and_records_the_form(self):
        self.configure({"accounts": {"a+b@example.com": "p&w (x)"}})
        form = "email_address=a%2Bb%40example.com&password=p%26w%20(x)"
        response, data = self.fetch("POST", "/wordpress/quorvel_login.php", form,
                                    {"Content-Type": "application/x-www-form-urlencoded"})
        self.assertEqual(data, b"Login_ok")
        cookies = response.headers.get_all("Set-Cookie")
        self.assertEqual(len(cookies), 2)
        for cookie in cookies:
            self.assertIn("Path=/", cookie)
            self.assertNotIn("Domain", cookie)
        self.assertEqual(sum("Max-Age" in c or "Expires" in c for c in cookies), 1)
        record = self.records()[-1]
        self.assertEqual(record["body"], form)
        self.assertEqual(record["form"], {"email_address": "a+b@example.com", "password": "p&w (x)"})

        response, data = self.fetch("POST", "/wordpress/quorvel_login.php", "email_address=x&password=y")
        self.assertNotIn(b"Login_ok", data)
        self.assertIsNone(response.headers.get("Set-Cookie"))

    def test_login_answers_in_each_encoding(self):
        text = "Fehler: Konto gesperrt"
        for encoding, expected in [("utf-8", text.encode("utf-8")),
                                   ("utf-8-bom", b"\xef\xbb\xbf" + text.encode("utf-8")),
                                   ("utf-16le-bom", b"\xff\xfe" + text.encode("utf-16-le")),
                                   ("utf-16be-bom", b"\xfe\xff" + text.encode("utf-16-be"))]:
            with self.subTest(encoding=encoding):
                self.configure({"login": {"body": text, "encoding": encoding}})
                _, data = self.fetch("POST", "/wordpress/quorvel_login.php", "email_address=x&password=y")
                self.assertEqual(data, expected)
        self.configure({"login": {"body": ""}})
        _, data = self.fetch("POST", "/wordpress/quorvel_login.php", "email_address=x&password=y")
        self.assertEqual(data, b"")

    def test_login_redirects_to_the_moved_script(self):
        for status in (302, 307):
            with self.subTest(status=status):
                self.configure({"accounts": {"x": "y"}, "redirect": {"status": status}})
                response, _ = self.fetch("POST", "/wordpress/quorvel_login.php", "email_address=x&password=y")
                self.assertEqual(response.status, status)
                self.assertEqual(response.headers["Location"], "/wordpress/quorvel_login_moved.php")
                _, data = self.fetch("POST", "/wordpress/quorvel_login_moved.php", "email_address=x&password=y")
                self.assertEqual(data, b"Login_ok")

    def test_logout_records_the_cookies(self):
        self.configure({})
        _, data = self.fetch("GET", "/wordpress/quorvel_logout.php", headers={"Cookie": "a=1; b=2"})
        self.assertEqual(data, b"You have been logged off your account.")
        self.assertEqual(self.records()[-1]["cookies"], {"a": "1", "b": "2"})

    def test_sized_answers_are_made_while_sent(self):
        self.configure({"logout": {"body": "Bye", "size": 200000, "fill": "ab"},
                        "login": {"body": "Login_ok", "size": 5, "chunked": True}})
        response, data = self.fetch("GET", "/wordpress/quorvel_logout.php")
        self.assertEqual(response.headers["Content-Length"], "200000")
        self.assertEqual(data, (b"Bye" + b"ab" * 100000)[:200000])
        response, data = self.fetch("POST", "/wordpress/quorvel_login.php", "email_address=x&password=y")
        self.assertEqual((response.headers["Transfer-Encoding"], response.headers["Content-Length"], data),
                         ("chunked", None, b"Login"))

        # A client that hangs up early does not wait for the rest.
        self.configure({"logout": {"body": "", "size": 10 ** 10, "chunked": True},
                        "login": {"body": "Login_ok", "size": 5}})
        connection, response = self.request("GET", "/wordpress/quorvel_logout.php")
        self.assertEqual(response.read(1000), b"." * 1000)
        connection.close()
        _, data = self.fetch("POST", "/wordpress/quorvel_login.php", "email_address=x&password=y")
        self.assertEqual(data, b"Login")

    def test_feed_is_what_the_test_chose(self):
        self.configure({"feed": "<updates/>"})
        response, data = self.fetch("GET", "/files_demos/updates_fwin.xml")
        self.assertEqual((response.status, data), (200, b"<updates/>"))
        self.configure({})
        response, _ = self.fetch("GET", "/files_demos/updates_fwin.xml")
        self.assertEqual(response.status, 404)

    def test_download_types_ranges_and_errors(self):
        self.configure({"files": {
            "a.zip": {"size": 1000},
            "b.zip": {"size": 1000, "content_type": "Application/Download; name=b"},
            "c.zip": {"body": "Error: no such release\n<html></html>", "content_type": "text/html"},
            "d.zip": {"size": 1000, "ignore_range": True},
            "e.zip": {"size": 1000, "content_range": "bytes */{size}"},
            "f.zip": {"size": 1000, "content_range": None},
            "g.zip": {"size": 1000, "range_length": 250},
        }})
        response, data = self.fetch("GET", "/get_update.php?f=a.zip")
        self.assertEqual((response.status, response.headers["Content-Type"], data),
                         (200, "application/download", generated(0, 1000)))
        response, data = self.fetch("GET", "/get_update.php?f=a.zip", headers={"Range": "bytes=400-"})
        self.assertEqual((response.status, response.headers["Content-Range"], data),
                         (206, "bytes 400-999/1000", generated(400, 600)))
        response, _ = self.fetch("GET", "/get_update.php?f=a.zip", headers={"Range": "bytes=1000-"})
        self.assertEqual((response.status, response.headers["Content-Range"]), (416, "bytes */1000"))
        response, _ = self.fetch("GET", "/get_update.php?f=b.zip")
        self.assertEqual(response.headers["Content-Type"], "Application/Download; name=b")
        response, data = self.fetch("GET", "/get_update.php?f=c.zip")
        self.assertEqual((response.status, response.headers["Content-Type"]), (200, "text/html"))
        self.assertTrue(data.startswith(b"Error: no such release\n"))
        response, data = self.fetch("GET", "/get_update.php?f=d.zip", headers={"Range": "bytes=400-"})
        self.assertEqual((response.status, len(data)), (200, 1000))
        # A wrong Content-Range, or none, with the range asked for.
        response, data = self.fetch("GET", "/get_update.php?f=e.zip", headers={"Range": "bytes=400-"})
        self.assertEqual((response.status, response.headers["Content-Range"], data),
                         (206, "bytes */1000", generated(400, 600)))
        response, data = self.fetch("GET", "/get_update.php?f=f.zip", headers={"Range": "bytes=400-"})
        self.assertEqual((response.status, response.headers["Content-Range"], data), (206, None, generated(400, 600)))
        # A range that ends before the file does; a whole answer is not cut short.
        response, data = self.fetch("GET", "/get_update.php?f=g.zip", headers={"Range": "bytes=400-"})
        self.assertEqual((response.status, response.headers["Content-Range"], data),
                         (206, "bytes 400-649/1000", generated(400, 250)))
        response, data = self.fetch("GET", "/get_update.php?f=g.zip", headers={"Range": "bytes=900-"})
        self.assertEqual((response.headers["Content-Range"], data), ("bytes 900-999/1000", generated(900, 100)))
        response, data = self.fetch("GET", "/get_update.php?f=g.zip")
        self.assertEqual((response.status, data), (200, generated(0, 1000)))
        response, _ = self.fetch("GET", "/get_update.php?f=missing.zip")
        self.assertEqual(response.status, 404)

    def cut_lengths(self, name, times):
        lengths = []
        for _ in range(times):
            connection, response = self.request("GET", "/get_update.php?f=" + name)
            try:
                lengths.append(len(response.read()))
            except http.client.IncompleteRead as error:
                lengths.append(len(error.partial))
            connection.close()
        return lengths

    def test_cuts_once_or_always(self):
        self.configure({"files": {"once.zip": {"size": 100000, "cut_after": 3000},
                                  "always.zip": {"size": 100000, "cut_after": 3000, "cut_times": -1}}})
        self.assertEqual(self.cut_lengths("once.zip", 3), [3000, 100000, 100000])
        self.assertEqual(self.cut_lengths("always.zip", 3), [3000, 3000, 3000])
        # A new configuration counts again.
        self.configure({"files": {"once.zip": {"size": 100000, "cut_after": 5000}}})
        self.assertEqual(self.cut_lengths("once.zip", 2), [5000, 100000])

    def test_stalls_until_the_client_hangs_up(self):
        self.configure({"files": {"s.zip": {"size": 100000, "stall_after": 2000, "stall_seconds": 30}}})
        connection, response = self.request("GET", "/get_update.php?f=s.zip")
        self.assertEqual(len(response.read(2000)), 2000)
        connection.sock.settimeout(0.5)
        with self.assertRaises((TimeoutError, ssl.SSLError, OSError)):
            response.read(1)
        connection.close()
        # The site still answers others at once.
        start = time.monotonic()
        self.configure({"feed": "<updates/>"})
        self.fetch("GET", "/files_demos/updates_fwin.xml")
        self.assertLess(time.monotonic() - start, 5)

    def test_redirects_lead_to_the_plain_twin_which_records_its_requests(self):
        target = "/get_update.php?f=a.zip"
        self.configure({"files": {"a.zip": {"size": 1000}},
                        "redirects": {target: {"status": 302, "location": "{http}" + target}}})
        response, _ = self.fetch("GET", target)
        self.assertEqual(response.status, 302)
        location = response.headers["Location"]
        self.assertTrue(location.startswith("http://localhost:"), location)
        self.assertNotEqual(location, "http://localhost:%d%s" % (self.port, target))

        plain = http.client.HTTPConnection("localhost", int(location.split(":")[2].split("/")[0]), timeout=10)
        plain.request("GET", target)
        answer = plain.getresponse()
        self.assertEqual((answer.status, answer.read()), (200, generated(0, 1000)))
        plain.close()
        self.assertEqual([r["scheme"] for r in self.records()[-2:]], ["https", "http"])

        # Only the exact target is redirected.
        response, _ = self.fetch("GET", target + "&moved=1")
        self.assertEqual(response.status, 200)

    def test_chunked_downloads_and_trickling_feeds(self):
        self.configure({"files": {"c.zip": {"size": 5000, "chunked": True, "chunk_size": 1000},
                                  "cut.zip": {"size": 5000, "chunked": True, "chunk_size": 1000, "cut_after": 2500}},
                        "feed": {"body": "<updates/>", "chunk_size": 4, "chunk_delay": 0.05}})
        response, data = self.fetch("GET", "/get_update.php?f=c.zip")
        self.assertEqual((response.headers["Transfer-Encoding"], response.headers["Content-Length"], data),
                         ("chunked", None, generated(0, 5000)))
        self.assertEqual(self.cut_lengths("cut.zip", 1), [2500])
        start = time.monotonic()
        _, data = self.fetch("GET", "/files_demos/updates_fwin.xml")
        self.assertEqual(data, b"<updates/>")
        self.assertGreaterEqual(time.monotonic() - start, 0.1)


class ProxyTest(unittest.TestCase):
    """proxy.py tunnels to the loopback site only, and records each tunnel."""

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="proxy-test.")
        self.site, self.site_port = start_site(self.folder)
        self.log = os.path.join(self.folder, "proxy.jsonl")
        self.proxy = subprocess.Popen([sys.executable, os.path.join(HERE, "proxy.py"), "--log", self.log],
                                      stdout=subprocess.PIPE, text=True)
        self.proxy_port = int(self.proxy.stdout.readline())

    def tearDown(self):
        for process in (self.proxy, self.site):
            process.terminate()
            process.wait(10)
            process.stdout.close()
        shutil.rmtree(self.folder, ignore_errors=True)

    def tunnels(self):
        if not os.path.exists(self.log):
            return []
        with open(self.log, encoding="utf-8") as f:
            return [json.loads(line)["target"] for line in f]

    def test_tunnels_to_the_site_only(self):
        context = ssl.create_default_context(cafile=os.path.join(CERTS, "ca.pem"))
        connection = http.client.HTTPSConnection("127.0.0.1", self.proxy_port, context=context, timeout=10)
        connection.set_tunnel("localhost", self.site_port)
        connection.request("GET", "/get_update.php?f=missing.zip")
        response = connection.getresponse()
        self.assertEqual((response.status, response.read()), (404, b"File not found."))
        connection.close()
        self.assertEqual(self.tunnels(), ["localhost:%d" % self.site_port])

        refused = [("CONNECT example.com:443 HTTP/1.1", b"403"),
                   ("CONNECT 10.0.0.1:%d HTTP/1.1" % self.site_port, b"403"),
                   ("GET http://localhost:%d/ HTTP/1.1" % self.site_port, b"405")]
        for line, status in refused:
            with socket.create_connection(("127.0.0.1", self.proxy_port), timeout=10) as raw:
                raw.sendall(line.encode() + b"\r\nHost: x\r\n\r\n")
                self.assertEqual(raw.recv(1024).split(b" ")[1], status, line)
        self.assertEqual(len(self.tunnels()), 1)


if __name__ == "__main__":
    unittest.main()
