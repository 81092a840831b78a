#!/usr/bin/env python3
"""A TCP relay on 127.0.0.1 that models a network link of a given round-trip time.

    delay_proxy.py --rtt-ms RTT --upstream PORT [--upstream PORT ...]

For each upstream port (a server on 127.0.0.1) it listens on a port the system picks and, once all
listen, writes those ports on one line to stdout, in the order of the --upstream options. It runs
until SIGTERM or SIGINT.

Every byte is held RTT/2 in each direction, so a request and its answer cost one round trip. A
new connection also costs the round trip of TCP's handshake: what the client sends within the
first RTT after connecting is delivered as if sent at the end of it. Nothing else is modelled
(no bandwidth limit, no loss, no slow start), and the bytes pass untouched, so TLS and ALPN run
end to end between the client and the server.

Bytes are written from timer callbacks of the event loop rather than from tasks, so that the
relay adds as little as it can to the modelled delay.
"""
import argparse
import asyncio
import collections
import signal
import socket


class Direction:
    """One way of a connection: what arrives is written to the target one_way seconds later (and
    not before not_before + one_way), in order; b"" stands for the end of the stream."""

    def __init__(self, one_way, not_before, on_end):
        self.loop = asyncio.get_running_loop()
        self.one_way = one_way
        self.not_before = not_before
        self.on_end = on_end
        self.target = None
        self.pending = collections.deque()
        self.timer = None

    def push(self, data):
        self.pending.append((max(self.loop.time(), self.not_before) + self.one_way, data))
        self.schedule()

    def attach(self, target):
        self.target = target
        self.schedule()

    def schedule(self):
        if self.timer is None and self.pending and self.target is not None:
            self.timer = self.loop.call_at(self.pending[0][0], self.deliver)

    def deliver(self):
        # The timer was set for the first chunk; the loop may run it a hair early.
        self.timer = None
        now = self.loop.time()
        while True:
            _, data = self.pending.popleft()
            if data and not self.target.is_closing():
                self.target.write(data)
            elif not data:
                if not self.target.is_closing() and self.target.can_write_eof():
                    self.target.write_eof()
                self.on_end()
            if not self.pending or self.pending[0][0] > now:
                break
        self.schedule()


class Side(asyncio.Protocol):
    """One end of a relayed connection: feeds what it receives into a Direction."""

    def __init__(self, incoming, on_made):
        self.incoming = incoming
        self.on_made = on_made
        self.ended = False

    def connection_made(self, transport):
        # Small frames (HTTP/2's, TLS's) must leave when the model says, not when Nagle allows.
        transport.get_extra_info("socket").setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        self.on_made(transport)

    def data_received(self, data):
        self.incoming.push(data)

    def eof_received(self):
        self.end()
        return True  # keep the other half open: the answer may still be on its way

    def connection_lost(self, exc):
        self.end()

    def end(self):
        if not self.ended:
            self.ended = True
            self.incoming.push(b"")


class Relay:
    """A client's connection and the one made for it to the upstream server."""

    def __init__(self, rtt, upstream_port):
        loop = asyncio.get_running_loop()
        self.upstream_port = upstream_port
        self.transports = []
        self.ends = 0
        self.up = Direction(rtt / 2, loop.time() + rtt, self.direction_ended)
        self.down = Direction(rtt / 2, 0.0, self.direction_ended)

    def client_side(self):
        return Side(self.up, self.client_connected)

    def client_connected(self, transport):
        self.transports.append(transport)
        self.down.attach(transport)
        self.connecting = asyncio.ensure_future(self.connect_upstream(transport))

    async def connect_upstream(self, client):
        def made(transport):
            self.transports.append(transport)
            self.up.attach(transport)
        try:
            await asyncio.get_running_loop().create_connection(
                lambda: Side(self.down, made), "127.0.0.1", self.upstream_port)
        except OSError:
            client.close()

    def direction_ended(self):
        self.ends += 1
        if self.ends == 2:
            for transport in self.transports:
                transport.close()


async def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rtt-ms", type=float, required=True)
    parser.add_argument("--upstream", type=int, action="append", required=True)
    args = parser.parse_args()
    rtt = args.rtt_ms / 1000.0

    loop = asyncio.get_running_loop()
    servers = []
    for port in args.upstream:
        servers.append(await loop.create_server(
            lambda port=port: Relay(rtt, port).client_side(), "127.0.0.1", 0))
    print(" ".join(str(s.sockets[0].getsockname()[1]) for s in servers), flush=True)
    await asyncio.Event().wait()


if __name__ == "__main__":
    # Both signals end the process at once, as the default action does: connections in flight
    # have nothing to finish.
    signal.signal(signal.SIGINT, signal.SIG_DFL)
    asyncio.run(main())
