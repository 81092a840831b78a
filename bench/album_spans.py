#!/usr/bin/env python3
"""Reads the span of each album from a bench/h2_site.sh access log, as the server saw it.

    album_spans.py ACCESS_LOG FIRST_LINE LAST_LINE ALBUM...

Looks only at lines FIRST_LINE to LAST_LINE (counted from 1), one client's visit. For each album
prints one line

    ALBUM SPAN_MS PICTURES CONNECTIONS PROTOCOL

SPAN_MS runs from the moment the album page's request arrived (its MSEC less its REQUEST_TIME) to
the moment the last of the album's pictures ("/ALBUM-N.jpg") had been sent. PICTURES is how many
of them were answered 200, CONNECTIONS on how many connections, PROTOCOL the pictures' protocol.
Exit status 1, with a message, when an album's page or pictures are not in those lines.
"""
import re
import sys


def read_lines(path, first, last):
    with open(path, encoding="utf-8", errors="replace") as log:
        lines = log.read().splitlines()[first - 1:last]
    # MSEC REQUEST_TIME SERVER STATUS BYTES PROTOCOL CONNECTION URI
    return [line.split(" ", 7) for line in lines if line.count(" ") >= 7]


def span(entries, album):
    pages = [e for e in entries if e[2] == "site" and e[7] == f"/gexing/{album}.html"]
    picture = re.compile(rf"/{album}-\d+\.jpg")
    pictures = [e for e in entries
                if e[2] == "pictures" and e[3] == "200" and picture.fullmatch(e[7])]
    if not pages or not pictures:
        raise ValueError(f"album {album}: {len(pages)} page requests, {len(pictures)} pictures")
    start = float(pages[0][0]) - float(pages[0][1])
    end = max(float(e[0]) for e in pictures)
    connections = len({e[6] for e in pictures})
    protocols = ",".join(sorted({e[5] for e in pictures}))
    return f"{album} {round((end - start) * 1000)} {len(pictures)} {connections} {protocols}"


def main():
    if len(sys.argv) < 5:
        print("usage: album_spans.py ACCESS_LOG FIRST_LINE LAST_LINE ALBUM...", file=sys.stderr)
        sys.exit(2)
    entries = read_lines(sys.argv[1], int(sys.argv[2]), int(sys.argv[3]))
    try:
        for album in sys.argv[4:]:
            print(span(entries, album))
    except ValueError as error:
        print(f"album_spans.py: {error}", file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
