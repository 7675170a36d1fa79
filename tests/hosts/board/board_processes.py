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
