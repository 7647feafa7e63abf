#!/usr/bin/env python3
"""A small web proxy for the tests: it answers CONNECT to the loopback site as a company's
proxy does, with "HTTP/1.1 200 Connection established", and then relays the bytes both ways.

Usage: proxy.py [--log FILE]

Listens on a free port of 127.0.0.1 and prints it on the first line of its output; point
https_proxy (or HTTPS_PROXY, all_proxy) at http://127.0.0.1:PORT. It tunnels only to
localhost or 127.0.0.1: any other target gets 403, any other method 405. Each CONNECT it
accepts appends one JSON line to FILE: {"target": "localhost:PORT", "time": ...}. At most
MAX_TUNNELS tunnels at once; a tunnel with no traffic for IDLE_SECONDS is closed, and a request
head must arrive whole within HEAD_SECONDS. It serves until SIGTERM/SIGINT or until the process
that started it ends.
"""

import argparse
import json
import os
import select
import signal
import socket
import sys
import threading
import time

from parent_watch import leave_with_parent

MAX_TUNNELS = 64
MAX_HEAD_BYTES = 8192
HEAD_SECONDS = 10
IDLE_SECONDS = 120
LOOPBACK_NAMES = ("localhost", "127.0.0.1")


class Proxy:
    def __init__(self, log_path):
        self.log_path = log_path
        self.log_lock = threading.Lock()
        self.slots = threading.BoundedSemaphore(MAX_TUNNELS)
        self.listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(16)
        self.port = self.listener.getsockname()[1]

    def record(self, target):
        if not self.log_path:
            return
        with self.log_lock, open(self.log_path, "a", encoding="utf-8") as f:
            f.write(json.dumps({"target": target, "time": time.time()}) + "\n")

    def serve(self):
        while True:
            client, _ = self.listener.accept()
            if not self.slots.acquire(blocking=False):
                client.close()
                continue
            threading.Thread(target=self.handle, args=(client,), daemon=True).start()

    def handle(self, client):
        try:
            self.tunnel(client)
        except OSError:
            pass
        finally:
            client.close()
            self.slots.release()

    def read_head(self, client):
        client.settimeout(HEAD_SECONDS)
        head = b""
        while b"\r\n\r\n" not in head:
            if len(head) > MAX_HEAD_BYTES:
                return None
            data = client.recv(1024)
            if not data:
                return None
            head += data
        return head.split(b"\r\n\r\n", 1)[0].decode("latin-1")

    def tunnel(self, client):
        head = self.read_head(client)
        if head is None:
            return
        parts = head.split("\r\n", 1)[0].split(" ")
        if len(parts) != 3 or parts[0] != "CONNECT":
            client.sendall(b"HTTP/1.1 405 Method Not Allowed\r\nContent-Length: 0\r\n\r\n")
            return
        host, _, port = parts[1].rpartition(":")
        if host not in LOOPBACK_NAMES or not port.isdigit():
            client.sendall(b"HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n")
            return
        try:
            server = socket.create_connection(("127.0.0.1", int(port)), timeout=HEAD_SECONDS)
        except OSError:
            client.sendall(b"HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n")
            return
        self.record(parts[1])
        with server:
            client.sendall(b"HTTP/1.1 200 Connection established\r\nProxy-Agent: ferrowin-test-proxy\r\n\r\n")
            self.relay(client, server)

    @staticmethod
    def relay(client, server):
        """Copies bytes both ways until one side closes or errs, or nothing moves for a while;
        then both are closed, so a cut at the site reaches the program as a cut."""
        client.settimeout(None)
        server.settimeout(None)
        peers = {client: server, server: client}
        while True:
            ready, _, _ = select.select(list(peers), [], [], IDLE_SECONDS)
            if not ready:
                return
            for source in ready:
                data = source.recv(65536)
                if not data:
                    return
                peers[source].sendall(data)



def main():
    parser = argparse.ArgumentParser(description="CONNECT proxy to the local site, for the tests")
    parser.add_argument("--log", help="append one JSON line per tunnel opened to this file")
    options = parser.parse_args()

    proxy = Proxy(options.log)
    threading.Thread(target=leave_with_parent, args=(os.getppid(),), daemon=True).start()
    signal.signal(signal.SIGTERM, lambda *_: os._exit(0))
    print(proxy.port, flush=True)
    try:
        proxy.serve()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    sys.exit(main())
