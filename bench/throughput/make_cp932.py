#!/usr/bin/env python3
"""Writes the scripts and awk programs of this folder from their UTF-8 sources in source/:
bench.scr and bench.awk for the logs of the archive kind, words.scr and words.awk for them
too, lists.scr and lists.awk for those of the lists kind, steady.scr and steady.awk for those
of the steady kind, messages.scr and messages.awk for those of the messages kind.

All must be code page 932, as the generated logs are: the scripts because Snipex reads
them as such, the awk programs because mawk compares their texts with the log byte for byte.
The scripts get CR LF line ends; the awk programs keep LF.

Checks on the way what each reader demands:
- the script: every line at most 254 bytes and ending in a newline, every command part
  ("\\t//" and a word) one of the ten command words, at most 20 lines a block;
- the awk program: no double-byte character whose second byte is a backslash (0x5C),
  which awk would take for an escape inside a string.
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
MAX_LINE_BYTES = 254
MAX_BLOCK_LINES = 20
COMMAND_WORDS = {"STORE", "OPEN", "SAY", "NSAY", "CLOSE", "SKIP", "LOADSCR", "UPDATE",
                 "SPACE", "LOCATE"}


def is_lead(byte):
    return 0x81 <= byte <= 0x9F or 0xE0 <= byte <= 0xFC


def check_script(name, data):
    problems, block_lines, blocks = [], 0, 0
    for number, line in enumerate(data[:-2].split(b"\r\n"), 1):
        where = "%s:%d" % (name, number)
        if len(line) > MAX_LINE_BYTES:
            problems.append("%s: %d bytes" % (where, len(line)))
        if line == b"" or line.startswith(b";"):
            block_lines = 0
            continue
        blocks += block_lines == 0
        block_lines += 1
        if block_lines > MAX_BLOCK_LINES:
            problems.append("%s: a block of more than %d lines" % (where, MAX_BLOCK_LINES))
        _, sep, command = line.partition(b"\t//")
        if sep and command.split(b" ")[0].decode("ascii", "replace").upper() not in COMMAND_WORDS:
            problems.append("%s: no command word: %r" % (where, command[:12]))
    print("%s: %d blocks" % (name, blocks))
    return problems


def check_awk(name, data):
    problems, i, line = [], 0, 1
    while i < len(data):
        if data[i] == 0x0A:
            line += 1
        if is_lead(data[i]) and i + 1 < len(data):
            if data[i + 1] == 0x5C:
                problems.append("%s:%d: a character ending in a backslash byte" % (name, line))
            i += 2
        else:
            i += 1
    return problems


def convert(name, crlf, check):
    with open(os.path.join(HERE, "source", name), encoding="utf-8") as f:
        text = f.read()
    if not text.endswith("\n"):
        return ["%s: the last line has no newline" % name]
    if crlf:
        text = text.replace("\n", "\r\n")
    data = text.encode("cp932")
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)
    return check(name, data)


def main():
    problems = []
    for kind in ("bench", "lists", "steady", "words", "messages"):
        problems += convert(kind + ".scr", True, check_script) + convert(kind + ".awk", False, check_awk)
    for problem in problems:
        print("make_cp932: " + problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
