#!/usr/bin/env python3
"""List C++ function bodies longer than a limit (80 lines by default).

Usage: tools/long_functions.py [--max N] DIR_OR_FILE...

A body is counted from the line with its opening brace to the line with its closing brace.
Lambdas and local classes count towards the function that holds them. Brace initialisers
(data tables) are not functions and are not reported. Exit status is 1 when something is found.
"""
import argparse
import os
import re
import sys

CONTROL = re.compile(r"\b(if|for|while|switch|catch|do|else)\b")
INIT_LIST = re.compile(r"\)\s*(const\s*|noexcept\s*)*:(?!:)")
SCOPE = re.compile(r"\b(namespace|class|struct|union|enum)\b")


def strip(text):
    """Blank out comments, string and character literals, keeping line breaks."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("".join(ch if ch == "\n" else " " for ch in text[i:j]))
            i = j
        elif c == 'R' and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            k = text.find("(", i + 2)
            delim = ")" + text[i + 2:k] + '"'
            j = text.find(delim, k)
            j = n if j < 0 else j + len(delim)
            out.append('""' + "".join(ch for ch in text[i:j] if ch == "\n"))
            i = j
        elif c in "\"'":
            # A digit separator (1'000) is not a character literal.
            if c == "'" and i > 0 and text[i - 1].isalnum() and i + 1 < n and text[i + 1].isalnum():
                out.append(" ")
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            out.append(c + c)
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def scan(path, limit):
    with open(path, encoding="utf-8", errors="replace") as f:
        text = strip(f.read())
    found = []
    stack = []  # (kind, name, start line)
    head_start = 0  # where the text before the next brace begins
    line = 1
    paren = 0
    for i, c in enumerate(text):
        if c == "\n":
            line += 1
        elif c == "(":
            paren += 1
        elif c == ")":
            paren -= 1
        elif c == ";" and paren == 0:
            head_start = i + 1
        elif c == "{":
            head = text[head_start:i]
            inside_function = any(k == "function" for k, _, _ in stack)
            if not inside_function and INIT_LIST.search(head) and re.search(r"[\w>]\s*$", head):
                # A member's brace initialiser in a constructor's initialiser list.
                stack.append(("init", "", line))
                continue
            if inside_function:
                kind = "block"
            elif SCOPE.search(head) and ")" not in head.split("{")[-1]:
                kind = "scope"
            elif ")" in head and not CONTROL.search(head.split(")")[0] + ")") and not re.search(r"=\s*$", head.split(")")[0]):
                kind = "function"
            else:
                kind = "block"
            name = " ".join(head.split())
            name = name[:name.find("(")] if "(" in name else name
            stack.append((kind, name.split(" ")[-1] if name else "?", line))
            head_start = i + 1
        elif c == "}":
            if stack:
                kind, name, start = stack.pop()
                if kind == "init":
                    continue
                if kind == "function" and line - start + 1 > limit:
                    found.append((path, start, line - start + 1, name))
            head_start = i + 1
    return found


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--max", type=int, default=80)
    ap.add_argument("paths", nargs="+")
    args = ap.parse_args()
    found = []
    for p in args.paths:
        files = [p] if os.path.isfile(p) else [
            os.path.join(d, f) for d, _, fs in os.walk(p) for f in fs
            if f.endswith((".cpp", ".h", ".hpp", ".cc"))]
        for f in sorted(files):
            found += scan(f, args.max)
    for path, start, length, name in sorted(found, key=lambda x: -x[2]):
        print(f"{path}:{start}: {name} {length} lines")
    print(f"{len(found)} function(s) over {args.max} lines")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
