#!/usr/bin/env python3
"""A small gallery site and picture server on 127.0.0.1 for the end-to-end scripts.

Both listen on ports the system picks (bind to port 0); once they listen, "SITE PICTURES" (the two
ports) is written to the file given with --ports. Every request is logged on stdout as
"site PATH TIME" or "pictures PATH TIME", TIME being when it arrived (seconds since the epoch).

List page 1 links albums 1001 ... 1025, list page 2 albums 2001 ... 2025. Each album page has
--sources picture sources (4 by default: boxes 2, 3 and 4 get pictures; 18 fill all 17 boxes);
picture "/A-N.jpg" answers "picture A-N" (as image/jpeg; pages are text/html).
--picture-delay S makes every picture answer wait S seconds first, --album-delay S every album
page answer; --delay PATTERN S makes the answers to the paths that match the shell pattern wait S
seconds instead (the first such option that matches counts).
--fail-once PATH closes the connection without an answer the first time PATH is asked for (a
dropped connection). --fail-status PATH CODE COUNT answers the first COUNT requests for PATH
with the status CODE.
"""
import argparse
import fnmatch
import http.server
import os
import sys
import threading
import time

LIST_ROOT = "/gexingqqziyuan/touxiang/"


def list_page(first):
    links = "".join(
        f'<li> <a href="/gexing/{first + i}.html" title="x">{first + i}</a></li>\r\n'
        for i in range(25))
    return f"<html><head><meta charset=\"gb2312\"></head><body><ul>\r\n{links}</ul></body></html>"


def album_page(album, picture_root, sources):
    tags = "".join(f'<p><img src="{picture_root}{album}-{n}.jpg"/></p>\r\n'
                   for n in range(1, sources + 1))
    return f"<html><body>\r\n{tags}</body></html>"


class Server(http.server.ThreadingHTTPServer):
    # The program opens up to 6 connections to a host at once, and more while albums it stepped
    # away from close theirs; a short listen queue would make some wait for a second SYN.
    request_queue_size = 64

    def handle_error(self, request, client_address):
        # The program closes the connections of the albums it stepped away from; an answer
        # written into one of them is no fault of the site's.
        if not isinstance(sys.exc_info()[1], ConnectionError):
            super().handle_error(request, client_address)


def parse_args():
    parser = argparse.ArgumentParser()
    parser.add_argument("--ports", required=True)
    parser.add_argument("--sources", type=int, default=4)
    parser.add_argument("--picture-delay", type=float, default=0.0)
    parser.add_argument("--album-delay", type=float, default=0.0)
    parser.add_argument("--delay", nargs=2, action="append", default=[],
                        metavar=("PATTERN", "SECONDS"))
    parser.add_argument("--fail-once", default="")
    parser.add_argument("--fail-status", nargs=3, action="append", default=[],
                        metavar=("PATH", "CODE", "COUNT"))
    return parser.parse_args()


def main():
    args = parse_args()
    lock = threading.Lock()
    asked = {}  # path -> how many times it was asked for
    statuses = {path: (int(code), int(count)) for path, code, count in args.fail_status}
    picture_root = []  # filled once the picture server listens

    def arrived(server, path):
        """Logs the request and counts it; returns how many times path was asked for so far."""
        with lock:
            print(f"{server} {path} {time.time():.6f}", flush=True)
            asked[path] = asked.get(path, 0) + 1
            return asked[path]

    def delay(path, default):
        for pattern, seconds in args.delay:
            if fnmatch.fnmatchcase(path, pattern):
                return float(seconds)
        return default

    class Site(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            if self.fail(arrived("site", self.path)):
                return
            if self.path == LIST_ROOT:
                body = list_page(1001)
            elif self.path == LIST_ROOT + "index_2.html":
                body = list_page(2001)
            elif self.path.startswith("/gexing/"):
                time.sleep(delay(self.path, args.album_delay))
                album = self.path[len("/gexing/"):-len(".html")]
                body = album_page(album, picture_root[0], args.sources)
            else:
                self.send_error(404)
                return
            self.reply(body.encode())

        def fail(self, times):
            """Drops the connection or answers an error when the options say so; True if it did."""
            if self.path == args.fail_once and times == 1:
                self.close_connection = True
                return True
            code, count = statuses.get(self.path, (0, 0))
            if times <= count:
                self.send_error(code)
                return True
            return False

        def reply(self, body, content_type="text/html"):
            self.send_response(200)
            self.send_header("Content-Type", content_type)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def log_message(self, *unused):
            pass

    class Pictures(Site):
        def do_GET(self):
            if self.fail(arrived("pictures", self.path)):
                return
            time.sleep(delay(self.path, args.picture_delay))
            self.reply(f"picture {self.path[1:-len('.jpg')]}".encode(), "image/jpeg")

    site = Server(("127.0.0.1", 0), Site)
    pictures = Server(("127.0.0.1", 0), Pictures)
    picture_root.append(f"http://127.0.0.1:{pictures.server_port}/")
    for server in (site, pictures):
        threading.Thread(target=server.serve_forever, daemon=True).start()
    with open(args.ports + ".tmp", "w") as f:
        f.write(f"{site.server_port} {pictures.server_port}\n")
    os.rename(args.ports + ".tmp", args.ports)
    threading.Event().wait()


if __name__ == "__main__":
    sys.exit(main())
