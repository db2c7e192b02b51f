#!/usr/bin/env python3
"""A loopback HTTP(S) server for the network client's tests.

    http_peer.py --dir DIR [--cert FILE --key FILE]

Binds to a free port on 127.0.0.1 and writes it to DIR/port. Every request is answered by the
first rule of DIR/rules.json (re-read per request) whose "path" equals the request's path (the
query left out) and whose "method", when given, matches; without one the answer is 404. A rule:
status, body (text) or body_b64, content_type, gzip (compress the body), chunked (send it in
chunks), stall (seconds of silence before the answer), stall_after (bytes of body sent before
that silence), read_rate (bytes per second at which the request body is read), pad (that many
blanks before the body), template (every "${name}" in the body replaced by the string member
"name" of the request's JSON body), headers (an object of further header lines of the
answer, "Location" say), endless (a chunked body that never ends, sent at "rate"
bytes a second, as fast as the client takes it without one), sign_with (a partner key: the
template's "${reply_sign}" becomes the partner login's sign of that key, the request's
"requestTime" and its "serialNo"). Every request is
appended to DIR/requests.jsonl once its body is read: method, path, query, headers, body_b64.
"""
import argparse
import base64
import gzip
import hashlib
import json
import os
import socket
import ssl
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import urlsplit

LOCK = threading.Lock()


def partner_sign(text):
    return hashlib.md5(base64.b64encode(text.encode())).hexdigest()


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def rule(self, path):
        try:
            with open(os.path.join(self.server.dir, "rules.json")) as f:
                rules = json.load(f)
        except (OSError, ValueError):
            rules = []
        for r in rules:
            if r.get("path") == path and r.get("method", self.command) == self.command:
                return r
        return {"status": 404, "body": "not found"}

    def read_body(self, rate):
        body = b""
        if self.headers.get("Transfer-Encoding", "").lower() == "chunked":
            while True:
                size = int(self.rfile.readline().strip().split(b";")[0], 16)
                if size == 0:
                    self.rfile.readline()
                    break
                body += self.rfile.read(size)
                self.rfile.readline()
            return body
        length = int(self.headers.get("Content-Length", "0"))
        if self.headers.get("Expect", "").lower() == "100-continue":
            self.wfile.write(b"HTTP/1.1 100 Continue\r\n\r\n")
            self.wfile.flush()
        while len(body) < length:
            step = min(length - len(body), max(1, rate // 10) if rate else 65536)
            chunk = self.rfile.read(step)
            if not chunk:
                break
            body += chunk
            if rate:
                time.sleep(0.1)
        return body

    def record(self, body):
        parts = urlsplit(self.path)
        entry = {
            "method": self.command,
            "path": parts.path,
            "query": parts.query,
            "headers": [[k, v] for k, v in self.headers.items()],
            "body_b64": base64.b64encode(body).decode(),
        }
        with LOCK, open(os.path.join(self.server.dir, "requests.jsonl"), "a") as f:
            f.write(json.dumps(entry) + "\n")

    def answer(self):
        parts = urlsplit(self.path)
        r = self.rule(parts.path)
        body = self.read_body(int(r.get("read_rate", 0)))
        self.record(body)
        payload = base64.b64decode(r["body_b64"]) if "body_b64" in r else r.get("body", "").encode()
        if r.get("template"):
            try:
                fields = json.loads(body)
            except ValueError:
                fields = {}
            if not isinstance(fields, dict):
                fields = {}
            if "sign_with" in r:
                fields["reply_sign"] = partner_sign(
                    r["sign_with"] + str(fields.get("requestTime")) + str(fields.get("serialNo")))
            for name, value in fields.items():
                if isinstance(value, str):
                    payload = payload.replace(b"${%s}" % name.encode(), value.encode())
        payload = b" " * int(r.get("pad", 0)) + payload
        if r.get("gzip"):
            payload = gzip.compress(payload)
        stall = float(r.get("stall", 0))
        if stall and "stall_after" not in r:
            time.sleep(stall)
        self.send_response(int(r.get("status", 200)))
        self.send_header("Content-Type", r.get("content_type", "application/json;charset=UTF-8"))
        for name, value in r.get("headers", {}).items():
            self.send_header(name, value)
        if r.get("gzip"):
            self.send_header("Content-Encoding", "gzip")
        if r.get("chunked") or r.get("endless"):
            self.send_header("Transfer-Encoding", "chunked")
        else:
            self.send_header("Content-Length", str(len(payload)))
        self.end_headers()
        if r.get("endless"):
            self.talk_forever(payload or b"talk", int(r.get("rate", 0)))
            return
        if r.get("chunked"):
            for i in range(0, len(payload), 7):
                piece = payload[i:i + 7]
                self.wfile.write(b"%x\r\n%s\r\n" % (len(piece), piece))
                self.wfile.flush()
            self.wfile.write(b"0\r\n\r\n")
            return
        after = int(r.get("stall_after", -1))
        if after >= 0:
            self.wfile.write(payload[:after])
            self.wfile.flush()
            time.sleep(stall)
            payload = payload[after:]
        self.wfile.write(payload)

    def talk_forever(self, piece, rate):
        """Until the client goes away."""
        piece = piece * max(1, 4096 // len(piece))
        if rate:
            piece = piece[:max(1, rate // 10)]
        try:
            while True:
                self.wfile.write(b"%x\r\n%s\r\n" % (len(piece), piece))
                self.wfile.flush()
                if rate:
                    time.sleep(0.1)
        except OSError:
            self.close_connection = True

    def do_GET(self):
        self.answer()

    def do_POST(self):
        self.answer()


class Server(ThreadingHTTPServer):
    daemon_threads = True

    def server_bind(self):
        # A small receive buffer, so that a slowly read upload is slow for the sender too.
        self.socket.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 65536)
        super().server_bind()


def exit_with_parent():
    """Ends the server when the test that started it has gone, even if it died abruptly."""
    parent = os.getppid()

    def watch():
        while os.getppid() == parent:
            time.sleep(0.5)
        os._exit(0)

    threading.Thread(target=watch, daemon=True).start()


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--dir", required=True)
    p.add_argument("--cert")
    p.add_argument("--key")
    a = p.parse_args()
    server = Server(("127.0.0.1", 0), Handler)
    server.dir = a.dir
    if a.cert:
        ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        ctx.load_cert_chain(a.cert, a.key)
        server.socket = ctx.wrap_socket(server.socket, server_side=True)
    tmp = os.path.join(a.dir, "port.tmp")
    with open(tmp, "w") as f:
        f.write(str(server.server_address[1]))
    os.rename(tmp, os.path.join(a.dir, "port"))
    exit_with_parent()
    server.serve_forever()


if __name__ == "__main__":
    main()
