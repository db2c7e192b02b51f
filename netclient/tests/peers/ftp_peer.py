#!/usr/bin/env python3
"""A loopback FTP server for the network client's tests.

    ftp_peer.py --dir DIR --root FOLDER --user NAME --password TEXT
                [--cert FILE --key FILE] [--read-rate BYTES]
                [--stop-reading-after BYTES | --no-final-reply | --no-quit-reply |
                 --silent-after-auth]

Serves FOLDER with full rights to the one user, binds a free port on 127.0.0.1 and writes it to
DIR/port. With a certificate and key it requires explicit TLS (AUTH TLS) on the control and
the data connections; with a read rate it takes uploads at that many bytes a second. Two ways to
fall silent: after taking that many bytes of an upload it reads no more of it, or it takes a
whole upload but never confirms it; from then on it answers nothing, QUIT included. Two more:
it confirms every upload but never answers QUIT, or it accepts AUTH TLS (234) and from then on
reads and answers nothing.
"""
import argparse
import logging
import os
import threading
import time

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import DTPHandler, FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer


def exit_with_parent():
    """Ends the server when the test that started it has gone, even if it died abruptly."""
    parent = os.getppid()

    def watch():
        while os.getppid() == parent:
            time.sleep(0.5)
        os._exit(0)

    threading.Thread(target=watch, daemon=True).start()


def tls_handler(cert, key):
    from pyftpdlib.handlers import TLS_DTPHandler, TLS_FTPHandler

    class DataHandler(TLS_DTPHandler):
        # A client may start the data connection's handshake before it sends STOR (libcurl
        # does). pyftpdlib closes a data channel that is readable before a transfer command,
        # unless its handshake already wants to read, so that handshake never ran; the handshake
        # in progress counts as reading here.
        def readable(self):
            return self._ssl_accepting or super().readable()

    handler = TLS_FTPHandler
    handler.certfile = cert
    handler.keyfile = key
    handler.tls_control_required = True
    handler.tls_data_required = True
    handler.dtp_handler = DataHandler
    return handler


def falling_silent(base, stop_reading_after, no_final_reply):
    class Handler(base):
        muted = False

        def respond(self, resp, *args, **kwargs):
            if no_final_reply and resp.startswith("226"):
                self.muted = True
            if not self.muted:
                super().respond(resp, *args, **kwargs)

        def ftp_QUIT(self, line):
            if not self.muted:
                super().ftp_QUIT(line)

    class StopReading(DTPHandler):
        def readable(self):
            if self.receive and self.tot_bytes_received >= stop_reading_after:
                self.cmd_channel.muted = True
                return False
            return super().readable()

    if stop_reading_after:
        Handler.dtp_handler = StopReading
    return Handler


def never_answering_quit(base):
    class Handler(base):
        def ftp_QUIT(self, line):
            pass

    return Handler


def silent_after_auth(base):
    class Handler(base):
        proto_cmds = dict(base.proto_cmds)
        proto_cmds["AUTH"] = {"perm": None, "auth": False, "arg": True, "help": "AUTH TLS|SSL"}
        muted = False

        def ftp_AUTH(self, line):
            self.respond("234 AUTH %s successful." % line.upper())
            self.muted = True

        def readable(self):
            return not self.muted and super().readable()

    return Handler


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--dir", required=True)
    p.add_argument("--root", required=True)
    p.add_argument("--user", required=True)
    p.add_argument("--password", required=True)
    p.add_argument("--cert")
    p.add_argument("--key")
    p.add_argument("--read-rate", type=int, default=0)
    p.add_argument("--stop-reading-after", type=int, default=0)
    p.add_argument("--no-final-reply", action="store_true")
    p.add_argument("--no-quit-reply", action="store_true")
    p.add_argument("--silent-after-auth", action="store_true")
    a = p.parse_args()
    logging.basicConfig(level=logging.CRITICAL)
    authorizer = DummyAuthorizer()
    authorizer.add_user(a.user, a.password, a.root, perm="elradfmwMT")
    handler = tls_handler(a.cert, a.key) if a.cert else FTPHandler
    if a.read_rate:
        dtp = ThrottledDTPHandler
        dtp.read_limit = a.read_rate
        handler.dtp_handler = dtp
    if a.stop_reading_after or a.no_final_reply:
        handler = falling_silent(handler, a.stop_reading_after, a.no_final_reply)
    if a.no_quit_reply:
        handler = never_answering_quit(handler)
    if a.silent_after_auth:
        handler = silent_after_auth(handler)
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
