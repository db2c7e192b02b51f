#!/usr/bin/env python3
"""A loopback FTP server for the network client's tests.

    ftp_peer.py --dir DIR --root FOLDER --user NAME --password TEXT

Serves FOLDER with full rights to the one user, binds a free port on 127.0.0.1 and writes it to
DIR/port.
"""
import argparse
import logging
import os
import threading
import time

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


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
    p.add_argument("--root", required=True)
    p.add_argument("--user", required=True)
    p.add_argument("--password", required=True)
    a = p.parse_args()
    logging.basicConfig(level=logging.CRITICAL)
    authorizer = DummyAuthorizer()
    authorizer.add_user(a.user, a.password, a.root, perm="elradfmwMT")
    handler = FTPHandler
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
