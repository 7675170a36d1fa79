#!/usr/bin/python3
"""Serves the page's built folder (build-web/page) on the loopback as the page is meant to be served: a file
F sent as its brotli or gzip form F.br or F.gz when the browser accepts that coding (Vary: Accept-Encoding),
a name with its contents' hash (a dot-separated part of 8 or more hex digits before the extension) kept by
browsers for a year (Cache-Control: public, max-age=31536000, immutable), every other file asked again each
time (no-cache) with an ETag that a browser's If-None-Match meets with 304. It says it serves only once
its socket listens.

Usage: serve_page.py --dir PAGE [--port N] [--bind ADDRESS]"""

import argparse
import email.utils
import hashlib
import http.server
import os
import re
import sys
import urllib.parse

HASHED = re.compile(r"\.[0-9a-f]{8,}\.[^./]+$")
IMMUTABLE = "public, max-age=31536000, immutable"
TYPES = {".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8",
         ".css": "text/css; charset=utf-8", ".wasm": "application/wasm", ".png": "image/png",
         ".webmanifest": "application/manifest+json", ".json": "application/json", ".enk": "application/octet-stream",
         ".vmr": "application/octet-stream", ".txt": "text/plain; charset=utf-8"}
CODINGS = (("br", ".br"), ("gzip", ".gz"))  # the first the browser takes is sent
COMPRESSED_SUFFIXES = tuple(suffix for _, suffix in CODINGS)


def accepted_codings(header):
    """The content codings an Accept-Encoding header takes (those with a weight above 0), lower case."""
    taken = set()
    for part in (header or "").split(","):
        name, _, params = part.strip().partition(";")
        weight = 1.0
        for param in params.split(";"):
            key, _, value = param.strip().partition("=")
            if key.strip().lower() == "q":
                try:
                    weight = float(value)
                except ValueError:
                    weight = 0.0
        if name and weight > 0:
            taken.add(name.strip().lower())
    return taken


class PageHandler(http.server.BaseHTTPRequestHandler):
    """Answers GET and HEAD for the files of the folder `page_dir` (a class attribute), nothing outside it."""

    page_dir = None
    prefix = "/"  # where the folder appears in the server's addresses
    protocol_version = "HTTP/1.1"
    server_version = "vartemaani-page"
    sys_version = ""
    etags = {}  # (path, size, mtime) -> ETag, shared by every handler of the process

    def log_message(self, *args):
        pass

    def file_for(self, url_path):
        """The file's path in the folder and its name there, or None for a name outside it or none at all."""
        path = urllib.parse.unquote(urllib.parse.urlsplit(url_path).path)
        if not path.startswith(self.prefix):
            return None
        name = path[len(self.prefix):]
        if name == "" or name.endswith("/"):
            name += "index.html"
        parts = name.split("/")
        if any(p in ("", ".", "..") or p.startswith(".") or "\\" in p or "\0" in p for p in parts):
            return None
        if name.endswith(COMPRESSED_SUFFIXES):
            return None  # the compressed forms are sent for their file, never asked for by name
        full = os.path.join(self.page_dir, *parts)
        return (full, name) if os.path.isfile(full) else None

    def etag(self, path):
        status = os.stat(path)
        key = (path, status.st_size, status.st_mtime_ns)
        tag = self.etags.get(key)
        if tag is None:
            digest = hashlib.sha256()
            with open(path, "rb") as f:
                for block in iter(lambda: f.read(1 << 16), b""):
                    digest.update(block)
            tag = self.etags[key] = '"%s"' % digest.hexdigest()[:20]
        return tag

    def do_HEAD(self):
        self.answer(send_body=False)

    def do_GET(self):
        self.answer(send_body=True)

    def answer(self, send_body):
        found = self.file_for(self.path)
        if found is None:
            body = b"Not found\n"
            self.send_response(404)
            self.send_header("Content-Type", "text/plain; charset=utf-8")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            if send_body:
                self.wfile.write(body)
            return
        path, name = found
        taken = accepted_codings(self.headers.get("Accept-Encoding"))
        coding, sent = None, path
        for token, suffix in CODINGS:
            if token in taken and os.path.isfile(path + suffix):
                coding, sent = token, path + suffix
                break
        tag = self.etag(sent)
        headers = [("Content-Type", TYPES.get(os.path.splitext(name)[1], "application/octet-stream")),
                   ("Vary", "Accept-Encoding"), ("ETag", tag),
                   ("Cache-Control", IMMUTABLE if HASHED.search(name) else "no-cache"),
                   ("X-Content-Type-Options", "nosniff"),
                   ("Last-Modified", email.utils.formatdate(os.path.getmtime(sent), usegmt=True))]
        if coding:
            headers.append(("Content-Encoding", coding))
        if tag in [t.strip() for t in self.headers.get("If-None-Match", "").split(",")]:
            self.send_response(304)
            for key, value in headers:
                if key != "Content-Type":
                    self.send_header(key, value)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        size = os.path.getsize(sent)
        self.send_response(200)
        for key, value in headers:
            self.send_header(key, value)
        self.send_header("Content-Length", str(size))
        self.end_headers()
        if send_body:
            with open(sent, "rb") as f:
                self.send_file(f)

    def send_file(self, source):
        """Sends the open file's bytes; a test's handler may send them otherwise (slowly, say)."""
        while block := source.read(1 << 16):
            self.wfile.write(block)


class PageServer(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        if not isinstance(sys.exc_info()[1], ConnectionError):  # a browser that went away meanwhile
            super().handle_error(request, client_address)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--dir", required=True, help="the page's folder, build-web/page")
    parser.add_argument("--port", type=int, default=8080)
    parser.add_argument("--bind", default="127.0.0.1")
    args = parser.parse_args()
    if not os.path.isfile(os.path.join(args.dir, "index.html")):
        sys.exit("serve_page: %s holds no index.html" % args.dir)
    handler = type("Handler", (PageHandler,), {"page_dir": os.path.abspath(args.dir)})
    try:
        server = PageServer((args.bind, args.port), handler)  # bound and listening once this returns
    except OSError as e:
        sys.exit("serve_page: cannot listen on %s:%d: %s" % (args.bind, args.port, e.strerror))
    host, port = server.server_address[:2]
    print("Serving the game on http://%s:%d/ (Ctrl+C stops)" % (host, port), flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()


if __name__ == "__main__":
    main()
