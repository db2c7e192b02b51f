#!/usr/bin/env python3
"""A TCP relay in front of a loopback server that falls silent, for the network client's tests.

    mute_relay.py --dir DIR --to PORT --after BYTES [--pause SECONDS] [--rate BYTES_PER_SECOND]
                  [--buffered]

Binds a free port on 127.0.0.1, writes it to DIR/port and relays every connection to the server
on 127.0.0.1:PORT. Once clients have sent BYTES bytes, it reads nothing more from either side
and sends nothing: to the client, the server has stopped. With a pause it relays again after
that many seconds (a server that stalls, then goes on). With a rate it takes what clients send
no faster than that (a slow link: the server's answers come seconds apart while the client's
bytes keep going out). Buffered, it takes what clients send at once and sends it on at the rate (a
deep buffer on the way: the client's bytes are gone long before the server has them).
"""
import argparse
import os
import socket
import threading
import time


class Relay:
    def __init__(self, after, pause, rate, buffered):
        self.after = after
        self.pause = pause
        self.rate = rate
        self.buffered = buffered
        self.sent = 0
        self.lock = threading.Lock()
        self.resume = None  # when the pause ends; None before it starts

    def hold(self):
        """Blocks while the relay is silent; forever when it never resumes."""
        while True:
            with self.lock:
                if self.resume is None and self.sent < self.after:
                    return
                if self.resume is None:
                    self.resume = time.monotonic() + self.pause if self.pause else float("inf")
                if time.monotonic() >= self.resume:
                    return
            time.sleep(0.05)

    def pump(self, source, target, from_client):
        if from_client and self.buffered:
            source = self.buffer(source)
        throttled = from_client and self.rate > 0
        # Small reads, so that a slow link still takes bytes steadily.
        size = max(1024, int(self.rate / 20)) if throttled else 65536
        started = time.monotonic()
        taken = 0
        try:
            while True:
                self.hold()
                if throttled:
                    due = started + taken / self.rate
                    if due > time.monotonic():
                        time.sleep(due - time.monotonic())
                data = source.recv(size)
                if not data:
                    break
                taken += len(data)
                if from_client:
                    with self.lock:
                        self.sent += len(data)
                    # The bytes that cross the bound are held back too.
                    self.hold()
                target.sendall(data)
        except OSError:
            pass
        for s in (source, target):
            try:
                s.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass

    def buffer(self, client):
        """A socket that has taken everything the client sent as soon as it came."""
        inner, outer = socket.socketpair()
        held = []
        cond = threading.Condition()

        def take():
            while True:
                try:
                    data = client.recv(65536)
                except OSError:
                    data = b""
                with cond:
                    held.append(data)
                    cond.notify()
                if not data:
                    return

        def give():
            while True:
                with cond:
                    while not held:
                        cond.wait()
                    data = held.pop(0)
                if not data:
                    break
                try:
                    outer.sendall(data)
                except OSError:
                    break
            outer.shutdown(socket.SHUT_WR)

        for work in (take, give):
            threading.Thread(target=work, daemon=True).start()
        return inner

    def serve(self, client, port):
        server = socket.create_connection(("127.0.0.1", port))
        for args in ((client, server, True), (server, client, False)):
            threading.Thread(target=self.pump, args=args, daemon=True).start()


def exit_with_parent():
    """Ends the relay when the test that started it has gone, even if it died abruptly."""
    parent = os.getppid()

    def watch():
        while os.getppid() == parent:
            time.sleep(0.5)
        os._exit(0)

    threading.Thread(target=watch, daemon=True).start()


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--dir", required=True)
    p.add_argument("--to", type=int, required=True)
    p.add_argument("--after", type=int, required=True)
    p.add_argument("--pause", type=float, default=0)
    p.add_argument("--rate", type=float, default=0)
    p.add_argument("--buffered", action="store_true")
    a = p.parse_args()
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(8)
    tmp = os.path.join(a.dir, "port.tmp")
    with open(tmp, "w") as f:
        f.write(str(listener.getsockname()[1]))
    os.rename(tmp, os.path.join(a.dir, "port"))
    exit_with_parent()
    relay = Relay(a.after, a.pause, a.rate, a.buffered)
    while True:
        client, _ = listener.accept()
        relay.serve(client, a.to)


if __name__ == "__main__":
    main()
