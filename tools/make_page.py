#!/usr/bin/python3
"""Build-time maker of the page's folder as it is served: every file but index.html and the service worker
under a name that carries its contents' hash (page.1f3a9c0e5b7d.js), the files that name others rewritten
to those names, the service worker with the list of them and a cache name made from them all, and beside
each file that shrinks its gzip -9 and brotli forms (F.gz, F.br), so that a server sends them as they are.

A hashed name never changes its contents, so a server may let browsers keep it for a year; index.html and
service_worker.js keep their names and are asked again each visit. scripts/web and the record board serve
the folder by those rules.

Usage: make_page.py --from STAGE --to PAGE --worker service_worker.js.in FILE...
  the FILEs are the page's files in STAGE (index.html among them), by their names in the folder."""

import argparse
import hashlib
import os
import re
import shutil
import subprocess
import sys

# The files that name others, and which: the rest name none. A name is rewritten only where it stands in
# double quotes, as the page's markup and scripts write file names; what the player reads (page_status.js
# names the record file in its explanations) stays as it is.
NAMES_OTHERS = {
    "page.js": ["vartemaani.js", "vartemaani.wasm", "vm.enk", "timer_worker.js"],
    "manifest.webmanifest": ["icons/48.png", "icons/64.png", "icons/128.png", "icons/256.png"],
}
FIXED = {"index.html"}  # index.html names everything else it loads
HASH_DIGITS = 12
COMPRESSED = (".gz", ".br")


def hashed_name(name, data):
    stem, ext = os.path.splitext(name)
    return "%s.%s%s" % (stem, hashlib.sha256(data).hexdigest()[:HASH_DIGITS], ext)


def rewrite(text, names):
    for old, new in names.items():
        text = text.replace('"%s"' % old, '"%s"' % new)
    return text


def compress(path):
    """F.gz and F.br beside the file F, each kept only where it saves a twentieth of F or more (a PNG hardly shrinks)."""
    size = os.path.getsize(path)
    for suffix, command in ((".gz", ["gzip", "-9", "-n", "-c", path]),
                            (".br", ["brotli", "-q", "11", "-c", path])):
        data = subprocess.run(command, check=True, capture_output=True).stdout
        if len(data) < size * 0.95:
            with open(path + suffix, "wb") as f:
                f.write(data)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--from", dest="stage", required=True)
    parser.add_argument("--to", dest="page", required=True)
    parser.add_argument("--worker", required=True, help="the service worker's template")
    parser.add_argument("files", nargs="+")
    args = parser.parse_args()

    contents = {}
    for name in args.files:
        with open(os.path.join(args.stage, name), "rb") as f:
            contents[name] = f.read()
    unknown = [n for refs in NAMES_OTHERS.values() for n in refs if n not in contents]
    if unknown or "index.html" not in contents:
        sys.exit("make_page: the page lacks " + ", ".join(unknown or ["index.html"]))

    # The files that name none first, then those that name them (with the new names inside, which makes
    # their own hash), then index.html with every name.
    served = {}
    order = [n for n in args.files if n not in NAMES_OTHERS and n not in FIXED] + \
            [n for n in args.files if n in NAMES_OTHERS] + sorted(FIXED)
    for name in order:
        data = contents[name]
        refs = {n: served[n] for n in served} if name in FIXED else \
               {n: served[n] for n in NAMES_OTHERS.get(name, [])}
        if refs:
            text = rewrite(data.decode("utf-8"), refs)
            if name == "page.js":  # the WebAssembly's size, for the loading line's share
                text = text.replace("@VM_WASM_BYTES@", str(len(contents["vartemaani.wasm"])))
            data = text.encode("utf-8")
            contents[name] = data
        served[name] = name if name in FIXED else hashed_name(name, data)

    # The service worker: every served file, and a cache name that changes with any of them.
    build = hashlib.sha256("".join("%s %s\n" % (served[n], hashlib.sha256(contents[n]).hexdigest())
                                   for n in args.files).encode("utf-8")).hexdigest()[:16]
    with open(args.worker, encoding="utf-8") as f:
        worker = f.read()
    # index.html is the page's address itself, "./".
    listed = ", ".join(['"./"'] + ['"%s"' % served[n] for n in args.files if n != "index.html"])
    worker = worker.replace("@VM_PAGE_BUILD@", build).replace("@VM_PAGE_FILES@", listed)
    contents["service_worker.js"] = worker.encode("utf-8")
    served["service_worker.js"] = "service_worker.js"

    # Written afresh, so that no file of an earlier build is left under its old name.
    shutil.rmtree(args.page, ignore_errors=True)
    for name, data in contents.items():
        path = os.path.join(args.page, served[name])
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        compress(path)


if __name__ == "__main__":
    main()
