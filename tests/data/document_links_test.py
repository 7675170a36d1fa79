#!/usr/bin/env python3
"""Every relative link of the README, CONTRIBUTING.md and the pages of docs/ leads to a file of the tree,
and every #anchor to a heading of its page, named as GitHub names headings.
Usage: document_links_test.py SOURCE_DIR"""
import pathlib
import re
import sys

LINK = re.compile(r"!?\[[^\]]*\]\(([^)\s]+)\)")
HEADING = re.compile(r"^#{1,6}\s+(.*?)\s*#*\s*$")
FENCE = re.compile(r"^\s*```")


def prose_lines(path):
    """The page's lines outside code blocks, where a bracket is code and no link."""
    inside = False
    for line in path.read_text(encoding="utf-8").splitlines():
        if FENCE.match(line):
            inside = not inside
        elif not inside:
            yield line


def slug(heading):
    """GitHub's anchor of a heading: lower case, code marks and punctuation dropped, blanks as hyphens."""
    text = heading.strip().lower()
    text = re.sub(r"[^\w\- ]", "", text)
    return text.replace(" ", "-")


def anchors(path):
    seen = {}
    names = set()
    for line in prose_lines(path):
        match = HEADING.match(line)
        if not match:
            continue
        base = slug(match.group(1))
        count = seen.get(base, 0)
        seen[base] = count + 1
        names.add(base if count == 0 else f"{base}-{count}")
    return names


def broken_links(top):
    pages = [top / "README.md", top / "CONTRIBUTING.md", *sorted((top / "docs").glob("*.md"))]
    broken = []
    for page in pages:
        if not page.exists():
            broken.append(f"{page.relative_to(top)}: missing")
            continue
        for line in prose_lines(page):
            for target in LINK.findall(line):
                if re.match(r"^[a-z]+:", target):
                    continue  # an address elsewhere: not the tree's to check
                file_part, _, anchor = target.partition("#")
                linked = (page.parent / file_part).resolve() if file_part else page
                where = f"{page.relative_to(top)}: ({target})"
                if not linked.exists():
                    broken.append(f"{where} leads to no file")
                elif anchor and linked.suffix == ".md" and anchor not in anchors(linked):
                    broken.append(f"{where} names no heading of {linked.name}")
    return broken


def main():
    top = pathlib.Path(sys.argv[1]).resolve()
    broken = broken_links(top)
    for line in broken:
        print(line)
    if broken:
        sys.exit(1)
    print("every link of the documents leads somewhere")


if __name__ == "__main__":
    main()
