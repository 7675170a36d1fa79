#!/usr/bin/env python3
"""The example nginx configuration for TLS in front of the board (data/vartemaani-board.nginx.conf), as an
operator would use it, with a self-signed certificate made here and nginx from Debian started here on free
ports of 127.0.0.1: the board's API answers through it over TLS with HSTS, plain HTTP is sent to HTTPS, a
body over the board's bound is stopped by nginx, a WebSocket reaches the rooms, and behind
--trusted-proxy the board logs the address nginx saw, never one the client wrote itself.

usage: nginx_tls_test.py BOARD CONF"""
import http.client
import os
import pathlib
import re
import shutil
import signal
import socket
import ssl
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from board_processes import Board, free_port  # noqa: E402

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAILED:", message)


def served_config(example, folder, board_port, tls_port, plain_port):
    """The example with this test's certificate, ports and folders, inside a whole nginx configuration."""
    text = example.read_text()
    text = text.replace("server 127.0.0.1:8090;", f"server 127.0.0.1:{board_port};")
    text = re.sub(r"^\s*listen \[::\].*$", "", text, flags=re.M)  # IPv6 may be missing here
    text = text.replace("listen 443 ssl http2;", f"listen 127.0.0.1:{tls_port} ssl http2;")
    text = text.replace("listen 80;", f"listen 127.0.0.1:{plain_port};")
    text = re.sub(r"ssl_certificate .*;", f"ssl_certificate {folder}/cert.pem;", text)
    text = re.sub(r"ssl_certificate_key .*;", f"ssl_certificate_key {folder}/key.pem;", text)
    temporary = " ".join(f"{kind}_temp_path {folder}/{kind};" for kind in ("client_body", "proxy", "fastcgi", "uwsgi", "scgi"))
    return (f"daemon off;\npid {folder}/nginx.pid;\nerror_log stderr error;\nevents {{ worker_connections 256; }}\n"
            f"http {{\n access_log off;\n {temporary}\n{text}\n}}\n")


def wait_for_port(port):
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=1):
                return True
        except OSError:
            time.sleep(0.05)
    return False


def main():
    board_program, example = sys.argv[1], pathlib.Path(sys.argv[2])
    nginx = shutil.which("nginx") or "/usr/sbin/nginx"
    if not os.path.exists(nginx):
        print("nginx is not installed (scripts/install-deps --tests installs it)")
        return 1
    folder = pathlib.Path(tempfile.mkdtemp(prefix="vm-board-tls-"))
    os.chmod(folder, 0o755)  # nginx's workers may run as another user
    board = proxy = None
    try:
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj", "/CN=localhost",
                        "-addext", "subjectAltName=DNS:localhost,IP:127.0.0.1", "-keyout", str(folder / "key.pem"),
                        "-out", str(folder / "cert.pem")], check=True, capture_output=True)
        board = Board(board_program, ["--data", str(folder / "data")], ["--trusted-proxy", "127.0.0.1"])
        board_port = int(board.url.rsplit(":", 1)[1])
        tls_port, plain_port = free_port(), free_port()
        (folder / "nginx.conf").write_text(served_config(example, folder, board_port, tls_port, plain_port))
        proxy = subprocess.Popen([nginx, "-c", str(folder / "nginx.conf"), "-p", str(folder)])
        check(wait_for_port(tls_port), "nginx did not start on the example configuration")
        context = ssl.create_default_context(cafile=str(folder / "cert.pem"))

        def request(method, path, body=None, headers=None):
            connection = http.client.HTTPSConnection("127.0.0.1", tls_port, context=context, timeout=10)
            connection.request(method, path, body=body, headers=headers or {})
            answer = connection.getresponse()
            result = answer.status, dict(answer.getheaders()), answer.read()
            connection.close()
            return result

        status, headers, body = request("GET", "/api/records")
        check(status == 200 and body.startswith(b'{"records":'), f"the lists through TLS: {status} {body[:80]}")
        check(headers.get("Strict-Transport-Security", "").startswith("max-age="), f"no HSTS: {headers}")
        status, _, body = request("POST", "/api/replays", b"no replay", {"Content-Type": "application/octet-stream",
                                                                          "X-Forwarded-For": "203.0.113.9"})
        check(status == 422, f"a submission through TLS: {status} {body[:80]}")
        status, _, _ = request("POST", "/api/replays", b"x" * (3 << 20), {"Content-Type": "application/octet-stream"})
        check(status == 413, f"a body over the bound through nginx: {status}")
        plain = http.client.HTTPConnection("127.0.0.1", plain_port, timeout=10)
        plain.request("GET", "/api/records")
        answer = plain.getresponse()
        check(answer.status == 301 and answer.getheader("Location", "").startswith("https://"),
              f"plain HTTP: {answer.status} {answer.getheader('Location')}")
        plain.close()
        with socket.create_connection(("127.0.0.1", tls_port), timeout=10) as raw:
            with context.wrap_socket(raw, server_hostname="localhost") as tls:
                tls.sendall(b"GET /api/room HTTP/1.1\r\nHost: localhost\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                            b"Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n")
                first = tls.recv(4096).split(b"\r\n", 1)[0]
        check(first == b"HTTP/1.1 101 Switching Protocols", f"a WebSocket to the rooms through nginx: {first}")
    finally:
        if proxy:
            proxy.send_signal(signal.SIGTERM)
            proxy.wait(timeout=10)
        if board:
            board.stop()
            log = board.errors
            check(re.search(r'^access 127\.0\.0\.1 "POST /api/replays" 422 ', log, re.M),
                  f"the board does not log the address nginx saw: {log[-1500:]}")
            check("203.0.113.9" not in log, "the board took the address a client wrote itself")
        shutil.rmtree(folder, ignore_errors=True)
    if failures:
        print(f"{len(failures)} checks of nginx in front failed")
        return 1
    print("nginx in front of the board: every check passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
