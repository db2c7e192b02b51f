#!/usr/bin/env python3
"""A loopback FTP server for the upload tests.

    upload_ftp_peer.py --dir DIR --root FOLDER --user NAME --password TEXT
                       [--cert FILE --key FILE] [--read-limit BYTES_PER_SECOND]
                       [--no-final-reply]

Serves FOLDER with full rights to the one user. With a certificate the server speaks implicit
TLS: the control connection is TLS from its first byte and the data connections are protected.
Path bytes that are not UTF-8 (GBK names) reach the disk as they were sent. With a read limit
uploads are received at that rate. Without a final reply the server takes a whole upload but
never confirms it, and answers nothing from then on, QUIT included. Binds a free port on 127.0.0.1 and writes it to DIR/port.
"""
import argparse
import logging
import os
import threading
import time

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer


def exit_with_parent():
    """Ends the server when the test that started it has gone, even if it died abruptly."""
    parent = os.getppid()

    def watch():
        while os.getppid() == parent:
            time.sleep(0.5)
        os._exit(0)

    threading.Thread(target=watch, daemon=True).start()


def make_handler(a):
    if a.cert:
        from pyftpdlib.handlers import TLS_FTPHandler

        class ImplicitTls(TLS_FTPHandler):
            tls_control_required = True
            tls_data_required = True

            def handle(self):
                # The handshake comes first; the greeting follows over TLS.
                self.secure_connection(self.ssl_context)
                super().handle()

        handler = ImplicitTls
        handler.certfile = a.cert
        handler.keyfile = a.key
    else:
        handler = FTPHandler
    handler.unicode_errors = "surrogateescape"
    if a.read_limit:
        dtp = ThrottledDTPHandler
        dtp.read_limit = a.read_limit
        handler.dtp_handler = dtp
    if a.no_final_reply:
        handler = silent_after_upload(handler)
    return handler


def silent_after_upload(base):
    class Silent(base):
        muted = False

        def respond(self, resp, *args, **kwargs):
            self.muted = self.muted or resp.startswith("226")
            if not self.muted:
                super().respond(resp, *args, **kwargs)

        def ftp_QUIT(self, line):
            if not self.muted:
                super().ftp_QUIT(line)

    return Silent


def main():
    p = argparse.ArgumentParser()
    for name in ("--dir", "--root", "--user", "--password"):
        p.add_argument(name, required=True)
    p.add_argument("--cert")
    p.add_argument("--key")
    p.add_argument("--read-limit", type=int, default=0)
    p.add_argument("--no-final-reply", action="store_true")
    a = p.parse_args()
    logging.basicConfig(level=logging.CRITICAL)
    authorizer = DummyAuthorizer()
    authorizer.add_user(a.user, a.password, a.root, perm="elradfmwMT")
    handler = make_handler(a)
    handler.authorizer = authorizer
    handler.auth_failed_timeout = 0.1
    server = FTPServer(("127.0.0.1", 0), handler)
    tmp = os.path.join(a.dir, "port.tmp")
    with open(tmp, "w") as f:
        f.write(str(server.address[1]))
    os.rename(tmp, os.path.join(a.dir, "port"))
    exit_with_parent()
    server.serve_forever()


if __name__ == "__main__":
    main()
