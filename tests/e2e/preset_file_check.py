#!/usr/bin/env python3
"""Checks preset files the app wrote and the state it saved after loading one.

    preset_file_check.py format FILE PARAM=VALUE...   the file's bytes and a few of its values
    preset_file_check.py differ FILE OTHER            the two files hold different parameters
    preset_file_check.py loaded FILE SETTINGS         the saved state's parameters are the file's
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from saved_state import read_state  # noqa: E402

PARAM = re.compile(r'  <PARAM id="([A-Za-z0-9]+)" value="(-?[0-9]+(?:\.[0-9]+)?)"/>')


def params_of(path):
    with open(path, "rb") as f:
        data = f.read()
    return {m.group(1): float(m.group(2)) for m in PARAM.finditer(data.decode("utf-8"))}


def check_format(path, checks):
    with open(path, "rb") as f:
        data = f.read()
    problems = []
    if data.startswith(b"\xef\xbb\xbf"):
        problems.append("starts with a byte-order mark")
    if re.search(rb"(?<!\r)\n", data) or re.search(rb"\r(?!\n)", data):
        problems.append("a line break that is not CR LF")
    if not data.endswith(b"\r\n") or data.endswith(b"\r\n\r\n"):
        problems.append("does not end in exactly one CR LF")

    lines = data.decode("utf-8").split("\r\n")[:-1]
    if lines[:3] != ['<?xml version="1.0" encoding="UTF-8"?>', "", '<VeskState stateVersion="2">']:
        problems.append("head is %r" % lines[:3])
    body = lines[3:-1]
    if len(body) != 64 or not all(PARAM.fullmatch(line) for line in body):
        problems.append("%d parameter lines, not 64 PARAM lines" % len(body))
    if lines[-1:] != ["</VeskState>"]:
        problems.append("ends with %r" % lines[-1:])

    params = params_of(path)
    for check in checks:
        key, _, want = check.partition("=")
        if key not in params or abs(params[key] - float(want)) > 1e-4:
            problems.append("%s is %r, expected %s" % (key, params.get(key), want))
    return problems


def main():
    mode = sys.argv[1]
    if mode == "format":
        problems = check_format(sys.argv[2], sys.argv[3:])
    elif mode == "differ":
        problems = [] if params_of(sys.argv[2]) != params_of(sys.argv[3]) else ["the files hold the same parameters"]
    elif mode == "loaded":
        saved = {p.get("id"): float(p.get("value")) for p in read_state(sys.argv[3]).iter("PARAM")}
        wanted = params_of(sys.argv[2])
        problems = ["%s: saved %r, file %r" % (k, saved.get(k), v) for k, v in wanted.items()
                    if k not in saved or abs(saved[k] - v) > 1e-4]
        if len(wanted) != 64:
            problems.append("the file holds %d parameters" % len(wanted))
    else:
        sys.exit("unknown mode " + mode)

    if problems:
        sys.exit("\n".join(problems))


if __name__ == "__main__":
    main()
