#!/usr/bin/env python3
"""The manual pages against the programs' own --help: every option, every key of the window and every
script command is named in both or in neither. Usage: manual_pages_test.py PROGRAM PAGE [PROGRAM PAGE...]"""
import re
import subprocess
import sys

OPTION = re.compile(r"(?<![\w-])(--[a-z][a-z-]*[a-z]|-h)(?![\w-])")
# The window's own keys, as both texts write them; the game's keys (SPACE, ESC, the arrows) are the
# game's, listed by the manual page alone.
KEY = re.compile(r"\b(Alt\+Enter|F[0-9]{1,2}|Print Screen|Pause)\b")
# The settings file and the script's commands, where a text names them.
FILE = re.compile(r"\bwindow\.conf\b")
HELP_COMMANDS = re.compile(r"file of commands \(([a-z, ]+)\)")


def page_text(page):
    """The page's words without roff: escapes and font changes gone, one space between words."""
    text = open(page, encoding="utf-8").read()
    text = re.sub(r'^\.\\".*$', "", text, flags=re.M)          # comments
    text = re.sub(r"\\f[BIRP]", "", text).replace("\\-", "-").replace("\\ ", " ")
    text = re.sub(r"^\.[A-Z]+ ?", "", text, flags=re.M)          # requests such as .TP, .BI
    return re.sub(r'\s+', " ", text.replace('"', ""))


def page_commands(page):
    """The script commands of the page's paragraph "A script has one command a line": its bold words."""
    roff = open(page, encoding="utf-8").read()
    start = roff.find("A script has one command a line")
    if start < 0:
        return set()
    paragraph = re.split(r"^\.(?:PP|SH)", roff[start:], maxsplit=1, flags=re.M)[0]
    return set(re.findall(r"^\.B ([a-z]+)$", paragraph, flags=re.M))


def names(pattern, text):
    return set(m if isinstance(m, str) else m[0] for m in pattern.findall(text))


def compare(program, page):
    usage = subprocess.run([program, "--help"], capture_output=True, text=True, check=True).stdout
    manual = page_text(page)
    problems = []
    for kind, pattern in (("option", OPTION), ("key", KEY), ("file", FILE)):
        in_help, in_page = names(pattern, usage), names(pattern, manual)
        problems += [f"{kind} {n} is in --help, not in {page}" for n in sorted(in_help - in_page)]
        problems += [f"{kind} {n} is in {page}, not in --help" for n in sorted(in_page - in_help)]
    listed = HELP_COMMANDS.search(usage)
    if listed or page_commands(page):
        in_help = set(c.strip() for c in listed.group(1).split(",")) if listed else set()
        in_page = page_commands(page)
        problems += [f"script command {c} is in --help, not in {page}" for c in sorted(in_help - in_page)]
        problems += [f"script command {c} is in {page}, not in --help" for c in sorted(in_page - in_help)]
    return problems


def main(arguments):
    if not arguments or len(arguments) % 2:
        sys.exit(__doc__)
    problems = []
    for program, page in zip(arguments[::2], arguments[1::2]):
        problems += compare(program, page)
    for p in problems:
        print("manual pages:", p)
    if problems:
        sys.exit(1)
    print("manual pages: every option, key, file and script command of --help is in its page, and no other")


main(sys.argv[1:])
