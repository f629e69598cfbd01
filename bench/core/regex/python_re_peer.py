"""The matching benchmark's cases timed with Python's re: re.fullmatch with a
precompiled pattern, re.compile with re's cache purged (the peer of the
first-use figures), and re.search over the Unicode word-boundary texts.

Usage: python3 bench/core/regex/python_re_peer.py
"""
import re
import timeit

CASES = [
    ("email", r"[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\.[A-Za-z]{2,}", "john.doe+newsletter@example-mail.com"),
    ("uuid", r"[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}",
     "123e4567-e89b-12d3-a456-426614174000"),
    ("iso_date", r"\d{4}-\d{2}-\d{2}", "2024-06-01"),
    ("username", r"[a-z0-9_-]{3,16}", "user_name-42"),
    ("word_non_ascii", r"\w+", "Größenwahn_Übermäßigkeit_日本語テキスト_Ελληνικά"),
    ("email_mismatch", r"[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\.[A-Za-z]{2,}", "john.doe+newsletter@example-mail"),
]

BOUNDARY = r"\A(?:\b\w+\b\s?)+\Z"
BOUNDARY_TEXTS = [("word_boundary_ascii_text", "mot cle " * 100), ("word_boundary_non_ascii_text", "mot clé " * 100)]


def best(fn, number):
    return min(timeit.repeat(fn, number=number, repeat=5)) / number


def compile_purged(pattern):
    re.purge()
    re.compile(pattern)


def main():
    for name, pattern, text in CASES:
        compiled = re.compile(pattern)
        ns = best(lambda: compiled.fullmatch(text), 200_000) * 1e9
        mb_s = len(text.encode()) / (ns * 1e-9) / 1e6
        print(f"match/{name:24} {ns:8.1f} ns/match {mb_s:8.1f} MB/s")
    for name, text in BOUNDARY_TEXTS:
        compiled = re.compile(BOUNDARY)
        ns = best(lambda: compiled.search(text), 2_000) * 1e9
        mb_s = len(text.encode()) / (ns * 1e-9) / 1e6
        print(f"match/{name:24} {ns:8.1f} ns/match {mb_s:8.1f} MB/s")
    for name, pattern, _ in CASES:
        if "mismatch" in name:
            continue
        us = best(lambda: compile_purged(pattern), 2_000) * 1e6
        print(f"compile_purged/{name:17} {us:8.1f} us")


if __name__ == "__main__":
    main()
