"""The record board as processes: games recorded on the runner, sent to boards on SQLite and on a
PostgreSQL started here with pg_ctl in a temporary folder, by the window's --submit and by plain HTTP.
Used by board_processes_test.py (the test command) and by the load benchmark."""
import glob
import json
import os
import pathlib
import pwd
import re
import shutil
import socket
import subprocess
import tempfile
import threading
import time
import urllib.error
import urllib.request

HERE = pathlib.Path(__file__).resolve().parent


def human_game_script(name, steps):
    """The human game's script with another name and another number of run-up key pairs."""
    text = (HERE / "human_game.script").read_text(encoding="utf-8")
    text = text.replace("type Äijä <b>", "type " + name)
    pair = "key a\nidle 2\nkey s\nidle 2\n"
    first = text.index(pair)
    end = text.index("key LEFT                  # the angle")
    return text[:first] + pair * steps + text[end:]


def record_games(headless, record_file, folder, games):
    """Each (name, steps, seed) played and recorded by the runner: the replay files, in order."""
    files = []
    for i, (name, steps, seed) in enumerate(games):
        run = pathlib.Path(folder) / f"game{i}"
        run.mkdir(parents=True)
        shutil.copy(record_file, run / "vm.enk")
        script = run / "game.script"
        script.write_text(human_game_script(name, steps), encoding="utf-8")
        replay = run / "game.vmr"
        subprocess.run([headless, "--dir", str(run), "--seed", str(seed), "--record", str(replay), str(script)],
                       check=True, stdout=subprocess.DEVNULL)
        files.append(replay)
    return files


class Board:
    """A vartemaani-board process on a free port; stop() ends it, kill() kills it at once."""

    def __init__(self, program, store_args, extra=()):
        self.process = subprocess.Popen([program, *store_args, "--port", "0", "--submits-per-minute", "100000",
                                         "--burst", "100000", *extra],
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        line = self.process.stdout.readline()
        found = re.search(r"http://127\.0\.0\.1:(\d+)/", line)
        if not found:
            self.process.kill()
            raise RuntimeError("the board did not start: " + line + self.process.stderr.read())
        self.url = f"http://127.0.0.1:{found.group(1)}"

    def status(self, path, timeout=30):
        """The status and the body of a GET of path, whatever the status."""
        try:
            with urllib.request.urlopen(self.url + path, timeout=timeout) as answer:
                return answer.status, answer.read()
        except urllib.error.HTTPError as error:
            return error.code, error.read()

    def post(self, body, timeout=30):
        """The status and the JSON answer of one submission."""
        request = urllib.request.Request(self.url + "/api/replays", data=body, method="POST",
                                         headers={"Content-Type": "application/octet-stream"})
        try:
            with urllib.request.urlopen(request, timeout=timeout) as answer:
                return answer.status, json.loads(answer.read())
        except urllib.error.HTTPError as error:
            return error.code, json.loads(error.read())

    def get(self, path, timeout=30):
        with urllib.request.urlopen(self.url + path, timeout=timeout) as answer:
            return answer.read()

    def head(self, path, headers=None, timeout=30):
        """The headers of a HEAD of path, as a dict."""
        request = urllib.request.Request(self.url + path, method="HEAD", headers=headers or {})
        with urllib.request.urlopen(request, timeout=timeout) as answer:
            return dict(answer.headers.items())

    def records(self, limit=100):
        return json.loads(self.get(f"/api/records?limit={limit}"))

    def stop(self):
        """Ends the board as SIGTERM does; it must end cleanly (under the sanitizers: nothing leaked). What
        it wrote to standard error is kept in self.errors."""
        self.process.terminate()
        status = self.process.wait(timeout=10)
        errors = self.errors = self.process.stderr.read()
        self.process.stdout.close()
        self.process.stderr.close()
        if status != 0:
            raise RuntimeError(f"the board ended with {status}: {errors}")

    def kill(self):
        self.process.kill()
        self.process.wait(timeout=10)
        self.process.stdout.close()
        self.process.stderr.close()


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Postgres:
    """A PostgreSQL server of its own in a temporary folder, on a Unix socket there and a free port, started
    and stopped by pg_ctl (as the postgres user when run by root, which PostgreSQL refuses to run as)."""

    def __init__(self):
        found = sorted(glob.glob("/usr/lib/postgresql/*/bin/pg_ctl"))
        if not found:
            raise RuntimeError("PostgreSQL is not installed (scripts/install-deps --tests installs it)")
        self.bin = pathlib.Path(found[-1]).parent
        self.folder = pathlib.Path(tempfile.mkdtemp(prefix="vartemaani-pg-"))
        self.as_user = []
        if os.geteuid() == 0:
            user = pwd.getpwnam("postgres")
            os.chown(self.folder, user.pw_uid, user.pw_gid)
            self.as_user = ["runuser", "-u", "postgres", "--"]
        data = self.folder / "data"
        self._run("initdb", "-D", str(data), "-U", "board", "--auth=trust", "--locale=C", "-E", "UTF8")
        self.port = free_port()  # the server listens only on its socket in its own folder, named by the port
        self._run("pg_ctl", "-D", str(data), "-l", str(self.folder / "log"), "-w", "-o",
                  f"-k {self.folder} -p {self.port} -c listen_addresses=''", "start")
        self.data = data

    def _run(self, tool, *args):
        subprocess.run([*self.as_user, str(self.bin / tool), *args], check=True, stdout=subprocess.DEVNULL)

    def connection(self, database):
        return f"host={self.folder} port={self.port} user=board dbname={database}"

    def create_database(self, name):
        self._run("createdb", "-h", str(self.folder), "-p", str(self.port), "-U", "board", name)
        return self.connection(name)

    def pause(self):
        """The server stopped, its data kept: the boards on it find it not answering."""
        self._run("pg_ctl", "-D", str(self.data), "-m", "immediate", "-w", "stop")

    def resume(self):
        self._run("pg_ctl", "-D", str(self.data), "-l", str(self.folder / "log"), "-w", "-o",
                  f"-k {self.folder} -p {self.port} -c listen_addresses=''", "start")

    def stop(self):
        self._run("pg_ctl", "-D", str(self.data), "-m", "fast", "-w", "stop")
        shutil.rmtree(self.folder, ignore_errors=True)


def resident_mb(pid):
    """A process's resident memory in MB."""
    for line in pathlib.Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith("VmRSS:"):
            return int(line.split()[1]) / 1024
    return 0.0


def open_file_limit(wanted):
    """Raises this process's limit of open files towards wanted (within the hard limit); the limit now."""
    import resource
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    target = min(hard, max(soft, wanted)) if hard != resource.RLIM_INFINITY else max(soft, wanted)
    if target > soft:
        resource.setrlimit(resource.RLIMIT_NOFILE, (target, hard))
    return resource.getrlimit(resource.RLIMIT_NOFILE)[0]


class Strangers:
    """Connections to a board that stall it if they can: `idle` that send nothing, and `trickling` that send
    a request's header a byte every `every` seconds. close() ends them."""

    def __init__(self, port, idle, trickling, every=2.0):
        self.sockets, self.trickling = [], []
        for _ in range(idle):
            self.sockets.append(socket.create_connection(("127.0.0.1", port)))
        for _ in range(trickling):
            s = socket.create_connection(("127.0.0.1", port))
            s.setblocking(False)
            self.trickling.append(s)
        self.stop = threading.Event()
        self.cut = 0  # trickling connections the board closed
        self.thread = threading.Thread(target=self._trickle, args=(port, every))
        self.thread.start()

    def _trickle(self, port, every):
        header = b"GET /api/records HTTP/1.1\r\nHost: x\r\nX-Slow: " + b"z" * 4096
        sent = [0] * len(self.trickling)
        while not self.stop.wait(every):
            for i, s in enumerate(self.trickling):
                try:
                    try:
                        if s.recv(1, socket.MSG_PEEK) == b"":
                            raise ConnectionResetError("closed by the board")
                    except BlockingIOError:
                        pass  # open, nothing to read: as it should be
                    s.send(header[sent[i] % len(header):][:1])
                    sent[i] += 1
                except OSError:
                    # Cut off at its deadline: it comes again, as a stranger would.
                    self.cut += 1
                    s.close()
                    try:
                        s = socket.create_connection(("127.0.0.1", port))
                        s.setblocking(False)
                    except OSError:
                        continue
                    self.trickling[i] = s
                    sent[i] = 0

    def close(self):
        self.stop.set()
        self.thread.join()
        for s in self.sockets + self.trickling:
            s.close()


def read_latencies(url, seconds, pause=0.02):
    """GET url on a new connection each time for seconds: the latencies in ms and the statuses seen."""
    latencies, statuses = [], {}
    end = time.monotonic() + seconds
    opener = urllib.request.build_opener(urllib.request.ProxyHandler({}))
    while time.monotonic() < end:
        start = time.perf_counter()
        try:
            with opener.open(url, timeout=10) as answer:
                answer.read()
                statuses[answer.status] = statuses.get(answer.status, 0) + 1
        except (OSError, urllib.error.URLError) as error:
            statuses[str(error)] = statuses.get(str(error), 0) + 1
        latencies.append((time.perf_counter() - start) * 1000)
        time.sleep(pause)
    return latencies, statuses


def endless_chunked(port, limit_bytes, chunk=65536):
    """A chunked body sent as fast as the board takes it until it answers or limit_bytes are sent: the
    status line of its answer (or "") and the bytes sent."""
    s = socket.create_connection(("127.0.0.1", port))
    s.sendall(b"POST /api/replays HTTP/1.1\r\nHost: x\r\nContent-Type: application/octet-stream\r\n"
              b"Transfer-Encoding: chunked\r\n\r\n")
    piece = f"{chunk:x}\r\n".encode() + b"\0" * chunk + b"\r\n"
    sent = 0
    s.settimeout(10)
    try:
        while sent < limit_bytes:
            s.sendall(piece)
            sent += chunk
    except OSError:
        pass  # the board closed its end
    try:
        answer = s.recv(4096).split(b"\r\n", 1)[0].decode()
    except OSError:
        answer = ""
    s.close()
    return answer, sent


def gzip_bomb():
    """Some 500 KiB of gzip that inflate to 512 MiB of zeros."""
    import zlib
    compressor = zlib.compressobj(9, zlib.DEFLATED, 31)
    zeros = b"\0" * (1 << 20)
    out = b"".join(compressor.compress(zeros) for _ in range(512)) + compressor.flush()
    return out


def post_raw(port, headers, body):
    """A POST of /api/replays with those headers and body on a connection of its own: the status line."""
    s = socket.create_connection(("127.0.0.1", port))
    s.settimeout(10)
    head = "POST /api/replays HTTP/1.1\r\nHost: x\r\nContent-Length: %d\r\n%s\r\n" % (
        len(body), "".join(f"{k}: {v}\r\n" for k, v in headers.items()))
    try:
        s.sendall(head.encode() + body)
    except OSError:
        pass
    try:
        answer = s.recv(4096).split(b"\r\n", 1)[0].decode()
    except OSError:
        answer = ""
    s.close()
    return answer
