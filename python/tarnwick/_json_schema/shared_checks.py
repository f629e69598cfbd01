"""Checks read from the same keyword text at the same place are one object.

The relation methods see a check only as an opaque predicate: two schemas
agree on it when both hold the very same object, and then everything around
it is compared as usual. Two versions of a schema usually keep such a keyword
(``patternProperties``, ``propertyNames``, a counted ``contains``, a
fractional ``multipleOf``) as it was while other parts change, so the reader
hands out one check object per keyword text, place, draft and reading mode:
the same check answers exactly the same, whichever validator holds it.

Only a keyword whose text holds no reference or identifier is shared (what a
``$ref`` names depends on the document around it). The table holds its checks
weakly: a check lives as long as some validator holds it.
"""

from __future__ import annotations

import json
import threading
import weakref

# Keywords that tie a subschema's meaning to the document around it ("id" too in draft 4).
CONTEXT_KEYWORDS = frozenset(("$ref", "$dynamicRef", "$recursiveRef", "$id", "$anchor", "$dynamicAnchor",
                              "$recursiveAnchor"))

_checks: weakref.WeakValueDictionary = weakref.WeakValueDictionary()
_lock = threading.Lock()


def in_context(value: object, keywords: frozenset) -> bool:
    """Whether an object anywhere in `value` has one of `keywords` as a key."""
    work = [value]
    while work:
        item = work.pop()
        if isinstance(item, dict):
            if not keywords.isdisjoint(item):
                return True
            work.extend(item.values())
        elif isinstance(item, list):
            work.extend(item)
    return False


def shared(identity: list, text: object, draft: str, build):
    """The check `build()` makes for a keyword holding `text`, or the one already made
    for the same `identity` (the keyword, the place and mode it is read in) and text."""
    keywords = CONTEXT_KEYWORDS | {"id"} if draft == "4" else CONTEXT_KEYWORDS
    if in_context(text, keywords):
        return build()
    try:
        key = json.dumps([*identity, draft, text], sort_keys=True)
    except (TypeError, ValueError):
        return build()
    with _lock:
        check = _checks.get(key)
    if check is not None:
        return check
    check = build()
    with _lock:
        return _checks.setdefault(key, check)
