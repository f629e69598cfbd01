"""The matching benchmark's cases timed with Python's re.fullmatch (the peer
the engine is compared with once it is reachable from Python).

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


def main():
    for name, pattern, text in CASES:
        compiled = re.compile(pattern)
        number = 200_000
        seconds = min(timeit.repeat(lambda: compiled.fullmatch(text), number=number, repeat=5))
        ns = seconds / number * 1e9
        mb_s = len(text.encode()) / (ns * 1e-9) / 1e6
        print(f"{name:16} {ns:8.1f} ns/match {mb_s:8.1f} MB/s")


if __name__ == "__main__":
    main()
