#!/usr/bin/env python3
"""A small gallery site and picture server on 127.0.0.1 for the end-to-end scripts.

Both listen on ports the system picks (bind to port 0); once they listen, "SITE PICTURES" (the two
ports) is written to the file given with --ports. Every request is logged on stdout as
"site PATH TIME" or "pictures PATH TIME", TIME being when it arrived (seconds since the epoch).

List page 1 links albums 1001 ... 1025, list page 2 albums 2001 ... 2025. Each album page has four
picture sources (boxes 2, 3 and 4 get pictures); picture "/A-N.jpg" answers "picture A-N".
--picture-delay S makes every picture answer wait S seconds first, --album-delay S every album
page answer. --fail-once PATH closes the connection without an answer the first time PATH is
asked for (a dropped connection).
"""
import argparse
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


def album_page(album, picture_root):
    tags = "".join(f'<p><img src="{picture_root}{album}-{n}.jpg"/></p>\r\n' for n in range(1, 5))
    return f"<html><body>\r\n{tags}</body></html>"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--ports", required=True)
    parser.add_argument("--picture-delay", type=float, default=0.0)
    parser.add_argument("--album-delay", type=float, default=0.0)
    parser.add_argument("--fail-once", default="")
    args = parser.parse_args()
    lock = threading.Lock()
    failed = set()
    picture_root = []  # filled once the picture server listens

    def log(server, path):
        with lock:
            print(f"{server} {path} {time.time():.6f}", flush=True)

    class Site(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            log("site", self.path)
            with lock:
                drop = self.path == args.fail_once and self.path not in failed
                failed.add(self.path)
            if drop:
                self.close_connection = True
                return
            if self.path == LIST_ROOT:
                body = list_page(1001)
            elif self.path == LIST_ROOT + "index_2.html":
                body = list_page(2001)
            elif self.path.startswith("/gexing/"):
                time.sleep(args.album_delay)
                body = album_page(self.path[len("/gexing/"):-len(".html")], picture_root[0])
            else:
                self.send_error(404)
                return
            self.reply(body.encode())

        def reply(self, body):
            self.send_response(200)
            self.send_header("Content-Type", "text/html")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def log_message(self, *unused):
            pass

    class Pictures(Site):
        def do_GET(self):
            log("pictures", self.path)
            time.sleep(args.picture_delay)
            self.reply(f"picture {self.path[1:-len('.jpg')]}".encode())

    site = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Site)
    pictures = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Pictures)
    picture_root.append(f"http://127.0.0.1:{pictures.server_port}/")
    for server in (site, pictures):
        threading.Thread(target=server.serve_forever, daemon=True).start()
    with open(args.ports + ".tmp", "w") as f:
        f.write(f"{site.server_port} {pictures.server_port}\n")
    os.rename(args.ports + ".tmp", args.ports)
    threading.Event().wait()


if __name__ == "__main__":
    sys.exit(main())
