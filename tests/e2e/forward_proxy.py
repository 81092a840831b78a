#!/usr/bin/env python3
"""A small forwarding HTTP proxy on 127.0.0.1 for the end-to-end scripts.

It listens on a port the system picks (bind to port 0) and, once it listens, writes the port to
the file given with --port. Each request ("GET http://host:port/path HTTP/1.1") is logged on
stdout as "proxy URL" and sent on to its origin over a direct connection; the origin's answer
goes back whole, with a Content-Length. Tunnels (CONNECT) are refused: the scripts' sites speak
plain http.
"""
import argparse
import http.client
import http.server
import os
import sys
import threading
import urllib.parse

HOP_BY_HOP = {"connection", "keep-alive", "proxy-connection", "proxy-authorization",
              "transfer-encoding", "te", "trailer", "upgrade", "content-length"}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", required=True)
    args = parser.parse_args()
    lock = threading.Lock()

    class Proxy(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"  # keeps the client's connection for further requests

        def do_GET(self):
            with lock:
                print(f"proxy {self.path}", flush=True)
            url = urllib.parse.urlsplit(self.path)
            if url.scheme != "http" or not url.hostname:
                self.send_error(400)
                return
            headers = {k: v for k, v in self.headers.items() if k.lower() not in HOP_BY_HOP}
            origin = http.client.HTTPConnection(url.hostname, url.port or 80, timeout=30)
            try:
                origin.request("GET", url.path + (f"?{url.query}" if url.query else ""),
                               headers=headers)
                answer = origin.getresponse()
                body = answer.read()
            except OSError:
                self.send_error(502)
                return
            finally:
                origin.close()
            self.send_response(answer.status, answer.reason)
            for name, value in answer.getheaders():
                if name.lower() not in HOP_BY_HOP:
                    self.send_header(name, value)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def do_CONNECT(self):
            with lock:
                print(f"proxy CONNECT {self.path}", flush=True)
            self.send_error(403)

        def log_message(self, *unused):
            pass

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Proxy)
    with open(args.port + ".tmp", "w") as f:
        f.write(f"{server.server_port}\n")
    os.rename(args.port + ".tmp", args.port)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
