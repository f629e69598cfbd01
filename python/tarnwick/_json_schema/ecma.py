"""ECMA-262 regular expressions rewritten in the matching engine's dialect.

JSON Schema writes patterns for ECMA-262 and matches them by search: "a"
matches "xay". The engine matches whole texts in its own dialect, so a pattern
is translated construct by construct into text that means the same set of
strings, then wrapped as ``(?s:.)*(?:...)(?s:.)*``. Every literal is written as
an ``\\x{...}`` escape and every class as a flat list of ranges, so nothing the
engine reads differently (nested classes, ``&&``, ``--``, Unicode-aware ``\\d``
and ``\\w``, ``.`` and line terminators) survives the translation. What the
engine cannot match (look-around, back-references) raises ``Refused``.
"""

from __future__ import annotations

MAX_CODE_POINT = 0x10FFFF
LINE_TERMINATORS = [(0x0A, 0x0A), (0x0D, 0x0D), (0x2028, 0x2029)]
DIGIT = [(0x30, 0x39)]
WORD = [(0x30, 0x39), (0x41, 0x5A), (0x5F, 0x5F), (0x61, 0x7A)]
# WhiteSpace and LineTerminator of ECMA-262 (Unicode Zs as of Unicode 15).
SPACE = [
    (0x09, 0x0D), (0x20, 0x20), (0xA0, 0xA0), (0x1680, 0x1680), (0x2000, 0x200A),
    (0x2028, 0x2029), (0x202F, 0x202F), (0x205F, 0x205F), (0x3000, 0x3000), (0xFEFF, 0xFEFF),
]
CONTROL_ESCAPES = {"n": 0x0A, "r": 0x0D, "t": 0x09, "v": 0x0B, "f": 0x0C}
CLASS_ESCAPES = {"d": DIGIT, "w": WORD, "s": SPACE}
# Look-around that only tests for the end of the text or of a line, as
# exported patterns write those anchors (the text after the opening "(").
LOOK_AROUND_ANCHORS = {"?![\\s\\S])": "\\z", "?![^\\n])": "(?m:$)", "?<![^\\n])": "(?m:^)"}


class Refused(Exception):
    """A pattern construct the engine has no equivalent for."""


def normalised(ranges: list[tuple[int, int]]) -> list[tuple[int, int]]:
    merged: list[tuple[int, int]] = []
    for lo, hi in sorted(ranges):
        if merged and lo <= merged[-1][1] + 1:
            merged[-1] = (merged[-1][0], max(hi, merged[-1][1]))
        else:
            merged.append((lo, hi))
    return merged


def complement(ranges: list[tuple[int, int]]) -> list[tuple[int, int]]:
    result, start = [], 0
    for lo, hi in normalised(ranges):
        if lo > start:
            result.append((start, lo - 1))
        start = hi + 1
    if start <= MAX_CODE_POINT:
        result.append((start, MAX_CODE_POINT))
    return result


PLAIN_PUNCTUATION = frozenset(" !\"%',/:;<=>@_`")  # characters that mean themselves to the engine


def spelled(code_point: int, in_class: bool) -> str:
    char = chr(code_point)
    if char.isascii() and (char.isalnum() or not in_class and char in PLAIN_PUNCTUATION):
        return char
    return "\\x{%x}" % code_point


ASCII_SPELLINGS = {in_class: tuple(spelled(c, in_class) for c in range(128)) for in_class in (False, True)}
# The characters a pattern may hold that mean themselves outside a class, in the engine as in ECMA-262.
PLAIN_CHARACTERS = frozenset(chr(c) for c in range(128) if spelled(c, False) == chr(c))


def literal(code_point: int, in_class: bool = False) -> str:
    if code_point < 128:
        return ASCII_SPELLINGS[in_class][code_point]
    return spelled(code_point, in_class)


def class_text(ranges: list[tuple[int, int]], properties: list[str] = (), negated: bool = False) -> str:
    ranges = normalised(ranges)
    if not ranges and not properties:
        return "(?s:.)" if negated else "(?:\\z(?s:.))"
    body = "".join(literal(lo, True) if lo == hi else f"{literal(lo, True)}-{literal(hi, True)}"
                   for lo, hi in ranges)
    return "[" + ("^" if negated else "") + body + "".join(properties) + "]"


class Translator:
    """One pass over an ECMA-262 pattern, emitting engine text."""

    def __init__(self, pattern: str):
        self.text = pattern
        self.at = 0
        self.out: list[str] = []
        self.alternation = False  # a "|" outside every group

    def peek(self, offset: int = 0) -> str:
        index = self.at + offset
        return self.text[index] if index < len(self.text) else ""

    def take(self) -> str:
        char = self.peek()
        if not char:
            raise SyntaxError("the pattern ends inside an escape or class")
        self.at += 1
        return char

    def translate(self) -> str:
        depth = 0
        text, out = self.text, self.out
        while self.at < len(text):
            char = text[self.at]
            self.at += 1
            if char in PLAIN_CHARACTERS:
                out.append(char)
            elif char == "\\":
                self.out.append(self.escape())
            elif char == "[":
                self.out.append(self.character_class())
            elif char == "(":
                opened = self.group()
                if opened:
                    self.out.append(opened)
                    depth += 1
            elif char == ")":
                if depth == 0:
                    raise SyntaxError("unbalanced parenthesis")
                depth -= 1
                self.out.append(")")
            elif char == ".":
                self.out.append(class_text(LINE_TERMINATORS, negated=True))
            elif char == "^":
                self.out.append("\\A")
            elif char == "$":
                self.out.append("\\z")
            elif char in "*+?":
                self.quantified(char)
            elif char == "{":
                self.brace()
            elif char == "|":
                self.alternation = self.alternation or depth == 0
                self.out.append("|")
            else:
                self.out.append(literal(ord(char)))
        if depth:
            raise SyntaxError("unbalanced parenthesis")
        return "".join(self.out)

    def quantified(self, quantifier: str) -> None:
        if not self.out or self.out[-1] in ("|", "(?:", "\\A"):
            raise SyntaxError("nothing to repeat")
        self.out.append(quantifier)
        if self.peek() == "?":
            self.at += 1  # laziness changes which match is found, never whether one is

    def brace(self) -> None:
        end = self.text.find("}", self.at)
        body = self.text[self.at:end] if end >= 0 else ""
        low, _, high = body.partition(",")
        if end < 0 or not low.isdigit() or (high and not high.isdigit()):
            self.out.append(literal(ord("{")))  # Annex B: a brace that starts no quantifier is literal
            return
        if high and int(high) < int(low):
            raise SyntaxError("numbers out of order in {} quantifier")
        self.at = end + 1
        self.out.append("{" + body + "}")
        if self.peek() == "?":
            self.at += 1

    def group(self) -> str:
        for spelling, meaning in LOOK_AROUND_ANCHORS.items():
            if self.text.startswith(spelling, self.at):
                self.at += len(spelling)
                self.out.append(meaning)
                return ""
        if self.peek() != "?":
            return "(?:"
        if self.peek(1) == ":":
            self.at += 2
            return "(?:"
        if self.peek(1) in "=!" or (self.peek(1) == "<" and self.peek(2) in "=!"):
            raise Refused("look-around assertions")
        if self.peek(1) == "<":
            end = self.text.find(">", self.at)
            if end < 0:
                raise SyntaxError("unterminated group name")
            self.at = end + 1
            return "(?:"
        raise SyntaxError("invalid group")

    def escape(self) -> str:
        char = self.take()
        if char in CLASS_ESCAPES:
            return class_text(CLASS_ESCAPES[char])
        if char.lower() in CLASS_ESCAPES:
            return class_text(CLASS_ESCAPES[char.lower()], negated=True)
        if char == "b":
            return "(?-u:\\b)"
        if char == "B":
            return "(?-u:\\B)"
        if char in "pP":
            return self.property(char)
        if char.isdigit() and char != "0" or char == "k" and self.peek() == "<":
            raise Refused("back-references")
        return literal(self.code_point(char))

    def property(self, letter: str) -> str:
        if self.peek() != "{":
            return literal(ord(letter))
        end = self.text.find("}", self.at)
        if end < 0:
            raise SyntaxError("unterminated property escape")
        name = self.text[self.at + 1:end]
        self.at = end + 1
        return "\\%s{%s}" % (letter, name)

    def code_point(self, char: str) -> int:
        """The code point an escape (after its backslash) stands for."""
        if char in CONTROL_ESCAPES:
            return CONTROL_ESCAPES[char]
        if char == "0" and not self.peek().isdigit():
            return 0
        if char == "c" and self.peek().isascii() and self.peek().isalpha():
            return ord(self.take()) % 32
        if char == "x" and self.hex_ahead(2):
            return self.hex_digits(2)
        if char == "u":
            if self.peek() == "{":
                end = self.text.find("}", self.at)
                digits = self.text[self.at + 1:end] if end > 0 else ""
                if not digits or any(d not in "0123456789abcdefABCDEF" for d in digits):
                    raise SyntaxError("invalid \\u{...} escape")
                self.at = end + 1
                return int(digits, 16)
            if self.hex_ahead(4):
                unit = self.hex_digits(4)
                if 0xD800 <= unit <= 0xDBFF and self.text.startswith("\\u", self.at) and self.hex_ahead(4, 2):
                    low = int(self.text[self.at + 2:self.at + 6], 16)
                    if 0xDC00 <= low <= 0xDFFF:
                        self.at += 6
                        return 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00)
                return unit
        return ord(char)  # an identity escape

    def hex_ahead(self, count: int, skip: int = 0) -> bool:
        digits = self.text[self.at + skip:self.at + skip + count]
        return len(digits) == count and all(d in "0123456789abcdefABCDEF" for d in digits)

    def hex_digits(self, count: int) -> int:
        value = int(self.text[self.at:self.at + count], 16)
        self.at += count
        return value

    def character_class(self) -> str:
        negated = self.peek() == "^"
        if negated:
            self.at += 1
        ranges: list[tuple[int, int]] = []
        properties: list[str] = []
        while True:
            char = self.take()
            if char == "]":
                break
            low = ord(char) if char != "\\" else self.class_atom(char, ranges, properties)
            if low is None:
                continue
            if self.peek() == "-" and self.peek(1) not in ("]", ""):
                self.at += 1
                high = self.class_atom(self.take(), ranges, properties)
                if high is None:
                    ranges.append((low, low))
                    ranges.append((0x2D, 0x2D))
                    continue
                if high < low:
                    raise SyntaxError("range out of order in character class")
                ranges.append((low, high))
            else:
                ranges.append((low, low))
        if any(p.startswith("\\P") for p in properties) and negated:
            raise Refused("a negated class holding a negated property")
        return class_text(ranges, properties, negated)

    def class_atom(self, char: str, ranges: list, properties: list) -> int | None:
        """A class member: its code point, or None when it was a set already added."""
        if char != "\\":
            return ord(char)
        char = self.take()
        if char in CLASS_ESCAPES:
            ranges.extend(CLASS_ESCAPES[char])
            return None
        if char.lower() in CLASS_ESCAPES:
            ranges.extend(complement(CLASS_ESCAPES[char.lower()]))
            return None
        if char in "pP" and self.peek() == "{":
            properties.append(self.property(char))
            return None
        if char == "b":
            return 0x08
        if char == "-":
            return 0x2D
        return self.code_point(char)


def engine_pattern(pattern: str) -> str:
    """The engine text whose whole-text matches are the texts `pattern` finds a match in.
    A side anchored by ^ or $ (with no top-level alternation) needs no padding."""
    translator = Translator(pattern)
    body = translator.translate()
    anchored = not translator.alternation
    start = "" if anchored and body.startswith("\\A") else "(?s:.)*"
    end = "" if anchored and body.endswith("\\z") and not body.endswith("\\\\z") else "(?s:.)*"
    return f"{start}(?:{body}){end}" if start or end else body
