# The values that Python's json module reads from each file named, in the
# form that json_value_test writes its own parser's values: one line per
# file, "REJECT" or the value. The module is made an RFC 8259 reader of
# doubles: every number is a double, one beyond a double's range is refused
# (one below it is 0), NaN and Infinity are no values, and nesting deeper
# than the program's bound is refused.
import json
import math
import struct
import sys

DEEPEST = 64  # kJsonDeepestNesting
BOM = b"\xef\xbb\xbf"


def number(text):
    value = float(text)
    if math.isinf(value):
        raise ValueError("beyond a double: " + text)
    return value


def no_constant(name):
    raise ValueError("no JSON value: " + name)


def depth(value):
    if isinstance(value, list):
        return 1 + max((depth(item) for item in value), default=0)
    if isinstance(value, dict):
        return 1 + max((depth(item) for item in value.values()), default=0)
    return 0


def text(string):
    # A lone surrogate escape reads as U+FFFD.
    shown = "".join("\ufffd" if 0xD800 <= ord(c) <= 0xDFFF else c for c in string)
    return shown.encode("utf-8").hex() + ";"


def dump(value):
    if value is None:
        return "n"
    if value is True:
        return "t"
    if value is False:
        return "f"
    if isinstance(value, float):
        return "d" + struct.pack(">d", value).hex()
    if isinstance(value, str):
        return "s" + text(value)
    if isinstance(value, list):
        return "[" + ",".join(dump(item) for item in value) + "]"
    return "{" + ",".join(text(k) + ":" + dump(v) for k, v in value.items()) + "}"


def read(path):
    with open(path, "rb") as file:
        data = file.read()
    if data.startswith(BOM):
        data = data[len(BOM):]
    try:
        value = json.loads(data.decode("utf-8"), parse_float=number,
                           parse_int=number, parse_constant=no_constant)
    except (ValueError, RecursionError):
        return "REJECT"
    return "REJECT" if depth(value) > DEEPEST else dump(value)


sys.setrecursionlimit(10000)
for path in sys.argv[1:]:
    print(read(path))
