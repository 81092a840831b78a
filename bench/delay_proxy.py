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
"""
import argparse
import asyncio
import signal
import socket

CHUNK = 1 << 16


def no_delay(writer):
    # Small frames (HTTP/2's, TLS's) must leave when the model says, not when Nagle allows.
    sock = writer.get_extra_info("socket")
    if sock is not None:
        sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)


async def relay(reader, writer, one_way, not_before):
    """Copies reader to writer, each chunk one_way seconds after it arrived (and not before
    not_before + one_way); an end of stream is passed on the same way as a half close."""
    loop = asyncio.get_running_loop()
    queue = asyncio.Queue()

    async def receive():
        while True:
            try:
                data = await reader.read(CHUNK)
            except (ConnectionError, OSError):
                data = b""
            queue.put_nowait((max(loop.time(), not_before) + one_way, data))
            if not data:
                return

    receiver = asyncio.create_task(receive())
    try:
        while True:
            due, data = await queue.get()
            wait = due - loop.time()
            if wait > 0:
                await asyncio.sleep(wait)
            if not data:
                if writer.can_write_eof():
                    writer.write_eof()
                return
            writer.write(data)
            await writer.drain()
    except (ConnectionError, OSError):
        receiver.cancel()


async def serve_connection(client_reader, client_writer, upstream_port, rtt):
    loop = asyncio.get_running_loop()
    handshake_done = loop.time() + rtt
    try:
        server_reader, server_writer = await asyncio.open_connection("127.0.0.1", upstream_port)
    except OSError:
        client_writer.close()
        return
    no_delay(client_writer)
    no_delay(server_writer)
    try:
        await asyncio.gather(relay(client_reader, server_writer, rtt / 2, handshake_done),
                             relay(server_reader, client_writer, rtt / 2, 0.0))
    finally:
        for writer in (client_writer, server_writer):
            writer.close()


async def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rtt-ms", type=float, required=True)
    parser.add_argument("--upstream", type=int, action="append", required=True)
    args = parser.parse_args()
    rtt = args.rtt_ms / 1000.0

    servers = []
    for port in args.upstream:
        def handle(r, w, port=port):
            return serve_connection(r, w, port, rtt)
        servers.append(await asyncio.start_server(handle, "127.0.0.1", 0))
    print(" ".join(str(s.sockets[0].getsockname()[1]) for s in servers), flush=True)
    await asyncio.Event().wait()


if __name__ == "__main__":
    # Both signals end the process at once, as the default action does: connections in flight
    # have nothing to finish.
    signal.signal(signal.SIGINT, signal.SIG_DFL)
    asyncio.run(main())
