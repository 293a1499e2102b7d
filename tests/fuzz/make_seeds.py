#!/usr/bin/env python3
"""Seeds for the fuzz targets of tests/fuzz, taken from the tests' own strings and the
demonstration's form files: make_seeds.py ROOT OUT writes OUT/<target>/<n> files."""
import ast
import hashlib
import pathlib
import re
import sys

root = pathlib.Path(sys.argv[1])
out = pathlib.Path(sys.argv[2])

# A C++ string literal, not a raw one; adjacent literals are read one by one.
LITERAL = re.compile(r'(?<![A-Za-z0-9_R])"((?:[^"\\\n]|\\.)*)"')
RAW = re.compile(r'R"\((.*?)\)"', re.S)


def literals(paths):
    for path in paths:
        text = path.read_text(encoding="utf-8", errors="replace")
        for m in LITERAL.finditer(text):
            try:
                # C escapes that Python reads the same way (\n, \t, \', \", \\, \x..).
                value = ast.literal_eval('"' + m.group(1) + '"')
            except (ValueError, SyntaxError):
                continue
            yield value.encode("utf-8", errors="replace")


def write(target, seeds):
    folder = out / target
    folder.mkdir(parents=True, exist_ok=True)
    for old in folder.iterdir():
        old.unlink()
    for seed in dict.fromkeys(seeds):  # each once, in order
        (folder / hashlib.sha1(seed).hexdigest()).write_bytes(seed)
    print(f"seeds: {target}: {len(list(folder.iterdir()))}")


tests = root / "tests"
filter_sources = sorted((tests / "contracts").glob("filter_*test.cpp")) + sorted(
    (tests / "contracts").glob("*filter*.h")) + sorted((tests / "criteria").glob("*_test.cpp"))
filters = [s for s in literals(filter_sources) if b"[" in s]
# The first byte holds the filter options, one bit each.
write("filter_fuzz", [bytes([i % 8]) + s for i, s in enumerate(filters)])

value_sources = [tests / "contracts" / "field_test.cpp", tests / "contracts" / "value_format_test.cpp"]
values = [s for s in literals(value_sources) if len(s) < 64]
# The first byte picks the field type; every text is tried with each of the 15 types.
write("value_fuzz", [bytes([t]) + s for s in values for t in range(16)])

forms = []
for dfm in sorted((root / "demo").glob("*.dfm")):
    body = dfm.read_bytes()
    forms.append(bytes([1 if b"TDataModule" in body or b"TdmDemo" in body else 0]) + body)
for path in sorted((tests / "ui").glob("*_test.cpp")) + sorted((tests / "criteria").glob("*_test.cpp")):
    text = path.read_text(encoding="utf-8", errors="replace")
    for m in RAW.finditer(text):
        if "object " in m.group(1):
            body = m.group(1).encode("utf-8")
            forms.append(bytes([1 if b"TDataModule" in body else 0]) + body)
for s in literals(sorted((tests / "ui").glob("*_test.cpp"))):
    if s.startswith(b"object "):
        forms.append(bytes([0]) + s)
# The first byte's lowest bit reads the file into a data module instead of a form.
write("form_reader_fuzz", forms)

# The first byte picks the operators; then the value typed, a NUL and the input box's text.
typed = [s for s in literals(sorted((tests / "criteria").glob("*_test.cpp"))) if len(s) < 40]
boxes = [b"", b"2000", b"'a','b'", b"1,2,3", b"'x') OR ([Id] > '0'"]
write("criteria_fuzz", [bytes([op]) + s + b"\0" + boxes[i % len(boxes)]
                        for i, s in enumerate(typed) for op in (0, 1, 2, 9)])
