"""One hypothesis strategy per node of a validator's term, built from what
each node's set is rather than by filtering a wider one.

The term comes from `Validator._term()`: nested tuples naming each node's
kind, with back edges naming definitions. Each node kind has a builder below;
a builder returns a strategy, or None when it can build no value (an empty
set, `nothing`, a kind with no JSON form in JSON mode, the recursion budget
spent), and its parents treat None as "leave this part out": a union drops
the branch, an optional field stays absent, a list tail stays empty, and a
required part makes the whole parent None. That is also how recursion ends:
past `RECURSION_BUDGET` back edges a definition builds only its base cases,
and the members hypothesis shrinks toward are those base cases.

Two modes: Python values, and JSON values (what `json.dumps` writes and
`is_valid_json` reads back the same: no tuples, sets, bytes or attribute
objects, str keys only, finite floats). Inside sets and mapping keys values
must also be hashable.

Where construction cannot be exact (intersections, complements, predicates,
unusual bounds), candidates from the positive side are filtered by the
membership of the node itself, read through `Validator._subschema`.
"""

import json
import math
import types

from hypothesis import strategies as st

from tarnwick._generation import numbers as numeric
from tarnwick._generation.guarded_filter import guarded_filter
from tarnwick._generation.pattern_words import pattern_words, walkable

RECURSION_BUDGET = 3  # back edges followed below the root before only base cases remain
RECURSIVE_TAIL_SIZE = 3  # items at most in a sequence or set whose items recurse
MAX_EXTRA_ENTRIES = 3  # catch-all entries added to one record
_JSON_SCALARS = (type(None), bool, int, float, str)
_JSON_VALUE_TYPES = (type(None), bool, int, float, str, list, dict)
_LENGTHS = ("min_length", "max_length")


def _child(where, number):
    definition, path = where
    return definition, path + (number,)


def _children(node):
    """The child nodes of a term tuple, in `_term`'s order."""
    kind = node[0]
    if kind in ("list", "tuple"):
        return node[1] + ((node[2],) if node[2] is not None else ())
    if kind in ("set", "frozenset", "complement"):
        return (node[1],)
    if kind == "refined":
        return (node[1],)
    if kind == "dict":
        return tuple(field[2] for field in node[1]) + tuple(part for clause in node[2] for part in clause)
    if kind == "object":
        return tuple(field[2] for field in node[1])
    if kind in ("union", "intersection"):
        return node[1]
    return ()


_PRESENT = st.booleans()
# One record in four carries undeclared entries (the draw is 3): they cost
# more to draw than the declared fields, and most properties are about the
# declared ones. The draw shrinks toward 0, a record without them.
_EXTRA_CHANCE = st.integers(0, 3)


def _records(fields, extras, make):
    """`make(**fields)` with every required field and each optional one
    present when a drawn boolean says so (shrinking toward absent), then, in
    one record out of four, the undeclared entries `extras` draws, skipping
    keys already present or naming a declared field. One composite per record: cheaper per draw than
    hypothesis's fixed dictionaries with optional keys, which shuffle them."""
    fields = tuple(fields)
    declared = frozenset(name for name, _, _ in fields)

    @st.composite
    def records(draw):
        record = {}
        for name, required, strategy in fields:
            if required or draw(_PRESENT):
                record[name] = draw(strategy)
        if extras is not None and draw(_EXTRA_CHANCE) == 3:
            for key, value in draw(extras):
                if key not in record and not (isinstance(key, str) and key in declared):
                    record[key] = value
        return record if make is dict else make(**record)

    return records()


def _hashable(value):
    try:
        hash(value)
    except Exception:
        return False
    return True


def _json_literal(value):
    return type(value) in _JSON_SCALARS and (type(value) is not float or math.isfinite(value))


def _length_bounds(constraints):
    low = max((n for name, n in constraints if name == "min_length"), default=0)
    high = min((n for name, n in constraints if name == "max_length"), default=None)
    return low, high


class TermStrategies:
    def __init__(self, validator, json_mode):
        self.validator = validator
        self.root, self.definitions = validator._term()
        self.json = json_mode
        self.built = {}
        self.subschemas = {}

    def root_strategy(self):
        return self.build(self.root, (None, ()), RECURSION_BUDGET + 1, False)

    def build(self, node, where, budget, hashable):
        key = (id(node), budget, hashable)
        if key not in self.built:
            self.built[key] = getattr(self, "_" + node[0])(node, where, budget, hashable)
        return self.built[key]

    # Membership of a subterm, for filters.

    def subschema(self, where):
        if where not in self.subschemas:
            self.subschemas[where] = self.validator._subschema(*where)
        return self.subschemas[where]

    def filtered(self, candidates, where, hashable=False):
        member = self.subschema(where).is_valid
        accepts = (lambda value: _hashable(value) and member(value)) if hashable else member
        return guarded_filter(candidates, accepts, lambda: repr(self.subschema(where)))

    # Leaves.

    def _anything(self, node, where, budget, hashable):
        """Scalars, and when the value need not be hashable, flat lists and
        dicts of them: enough variety for an open part of a schema at a
        fraction of the cost of arbitrarily nested values."""
        key = ("anything", hashable)
        if key not in self.built:
            scalars = [st.none(), st.booleans(), st.integers(),
                       st.floats(allow_nan=not self.json, allow_infinity=not self.json), st.text()]
            if not self.json:
                scalars.append(st.binary())
            leaves = st.one_of(scalars)
            self.built[key] = leaves if hashable else st.one_of(
                leaves, st.lists(leaves, max_size=3), st.dictionaries(st.text(), leaves, max_size=3))
        return self.built[key]

    def _nothing(self, node, where, budget, hashable):
        return None

    def _none(self, node, where, budget, hashable):
        return st.none()

    def _bool(self, node, where, budget, hashable):
        return st.booleans()

    def _int(self, node, where, budget, hashable):
        return st.integers()

    def _float(self, node, where, budget, hashable):
        return st.floats(allow_nan=not self.json, allow_infinity=not self.json)

    def _str(self, node, where, budget, hashable):
        return st.text()

    def _bytes(self, node, where, budget, hashable):
        return None if self.json else st.binary()

    def _literal(self, node, where, budget, hashable):
        value = node[1]
        if (self.json and not _json_literal(value)) or (hashable and not _hashable(value)):
            return None
        return st.just(value)

    def _instance(self, node, where, budget, hashable):
        cls = node[1]
        if self.json:
            try:
                possible = any(issubclass(kind, cls) for kind in _JSON_VALUE_TYPES)
            except Exception:
                possible = True
            return self.filtered(self._anything(node, where, budget, hashable), where) if possible else None
        try:
            strategy = st.from_type(cls)
            strategy.validate()
        except Exception:  # hypothesis has no way to build this class
            return None
        return self.filtered(strategy, where, hashable)

    # Containers.

    def _sequence_parts(self, node, where, budget, hashable):
        """(prefix strategies, tail strategy or None) or None when the
        sequence cannot be built in this mode."""
        is_tuple = node[0] == "tuple"
        if (self.json and is_tuple) or (hashable and not is_tuple):
            return None
        prefix = [self.build(item, _child(where, i), budget, hashable) for i, item in enumerate(node[1])]
        if any(part is None for part in prefix):
            return None
        tail = None
        if node[2] is not None:
            tail = self.build(node[2], _child(where, len(prefix)), budget, hashable)
        return prefix, tail

    @staticmethod
    def _sequence(prefix, tail, is_tuple, min_size=0, max_size=None):
        fixed = len(prefix)
        if max_size is not None and max_size < fixed:
            return None
        if tail is None:
            if min_size > fixed:
                return None
            rest = st.just(())
        else:
            rest = st.lists(tail, min_size=max(0, min_size - fixed),
                            max_size=None if max_size is None else max_size - fixed)
        make = tuple if is_tuple else list
        if not prefix:
            return rest.map(make) if (is_tuple or tail is None) else rest
        return st.tuples(st.tuples(*prefix), rest).map(lambda parts: make(parts[0] + tuple(parts[1])))

    def _recurses(self, node):
        """Whether a back edge is reachable from `node` without following one:
        its sequences and sets are kept short, so a recursive value stays
        small at every depth."""
        key = ("recurses", id(node))
        if key not in self.built:
            self.built[key] = False  # a shared subterm met again while deciding
            if node[0] == "ref":
                found = True
            else:
                found = any(self._recurses(child) for child in _children(node))
            self.built[key] = found
        return self.built[key]

    def _list(self, node, where, budget, hashable):
        parts = self._sequence_parts(node, where, budget, hashable)
        if parts is None:
            return None
        limit = RECURSIVE_TAIL_SIZE if node[2] is not None and self._recurses(node[2]) else None
        return self._sequence(*parts, node[0] == "tuple", 0, limit)

    _tuple = _list

    def _set(self, node, where, budget, hashable, min_size=0, max_size=None):
        frozen = node[0] == "frozenset"
        if self.json or (hashable and not frozen):
            return None
        element = self.build(node[1], _child(where, 0), budget, True)
        if element is None:
            return st.builds(frozenset if frozen else set) if min_size == 0 else None
        if max_size is None and self._recurses(node[1]):
            max_size = max(min_size, RECURSIVE_TAIL_SIZE)
        return (st.frozensets if frozen else st.sets)(element, min_size=min_size, max_size=max_size)

    _frozenset = _set

    def _fields(self, fields, where, budget):
        """(name, required, strategy) for each field that can be built, or
        None when a required field cannot."""
        built = []
        for number, (name, is_required, field) in enumerate(fields):
            strategy = self.build(field, _child(where, number), budget, False)
            if strategy is None and is_required:
                return None
            if strategy is not None:
                built.append((name, is_required, strategy))
        return built

    def _dict(self, node, where, budget, hashable):
        fields, clauses = node[1], node[2]
        built = None if hashable else self._fields(fields, where, budget)
        if built is None:
            return None
        entries = []
        for number, (key, value) in enumerate(clauses):
            key_where = _child(where, len(fields) + 2 * number)
            keys = self._key(key, key_where, budget)
            values = self.build(value, _child(where, len(fields) + 2 * number + 1), budget, False)
            if keys is not None and values is not None:
                entries.append(st.tuples(keys, values))
        extras = st.lists(st.one_of(entries), min_size=1, max_size=MAX_EXTRA_ENTRIES) if entries else None
        return _records(built, extras, dict)

    def _key(self, node, where, budget):
        """Keys of a catch-all clause: hashable values, and str alone in JSON
        mode (json.dumps would write any other key as a text)."""
        if not self.json:
            return self.build(node, where, budget, True)
        kind = node[0]
        if kind in ("anything", "str"):
            return st.text()
        if kind == "literal":
            return st.just(node[1]) if type(node[1]) is str else None
        if kind == "refined":
            return self.build(node, where, budget, True) if node[1][0] == "str" else None
        if kind == "union":
            keys = [self._key(member, _child(where, i), budget) for i, member in enumerate(node[1])]
            keys = [key for key in keys if key is not None]
            return st.one_of(keys) if keys else None
        if kind == "ref":
            return None if budget == 0 else self._key(self.definitions[node[1]], (node[1], ()), budget - 1)
        if kind in ("intersection", "complement"):
            candidates = self.build(node, where, budget, True)
            if candidates is None:
                return None
            return guarded_filter(candidates, lambda key: isinstance(key, str),
                                  lambda: f"the str keys of {self.subschema(where)!r}")
        return None

    def _object(self, node, where, budget, hashable):
        if self.json or hashable:
            return None
        built = self._fields(node[1], where, budget)
        return None if built is None else _records(built, None, types.SimpleNamespace)

    # Set operations and recursion.

    def _union(self, node, where, budget, hashable):
        members = node[1]
        if all(member[0] == "literal" for member in members):
            values = [member[1] for member in members
                      if not ((self.json and not _json_literal(member[1])) or (hashable and not _hashable(member[1])))]
            return st.sampled_from(values) if values else None
        branches = [self.build(member, _child(where, i), budget, hashable) for i, member in enumerate(members)]
        branches = [branch for branch in branches if branch is not None]
        if not branches:
            return None
        return branches[0] if len(branches) == 1 else st.one_of(branches)

    # How wide a member of an intersection is, to draw from the narrowest:
    # a class hypothesis builds (a dataclass, a named tuple) before the
    # object or tuple shape met with it, and everything else before the
    # members that admit nearly everything.
    _WIDTH = {"instance": 0, "object": 2, "ref": 2, "anything": 3, "complement": 3}

    def _intersection(self, node, where, budget, hashable):
        members = sorted(enumerate(node[1]), key=lambda item: self._WIDTH.get(item[1][0], 1))
        for number, member in members:
            if member[0] == "complement":
                candidates = self._anything(member, where, budget, hashable)
            else:
                candidates = self.build(member, _child(where, number), budget, hashable)
            if candidates is not None:
                return self.filtered(candidates, where, hashable)
        return None

    def _complement(self, node, where, budget, hashable):
        return self.filtered(self._anything(node, where, budget, hashable), where, hashable)

    def _ref(self, node, where, budget, hashable):
        if budget == 0:
            return None
        return self.build(self.definitions[node[1]], (node[1], ()), budget - 1, hashable)

    # Constraints.

    def _refined(self, node, where, budget, hashable):
        base, constraints = node[1], node[2]
        names = {name for name, _ in constraints}
        kind = base[0]
        if kind == "int":
            strategy, exact = numeric.integers(constraints)
            exact = exact and names <= {"ge", "gt", "le", "lt", "multiple_of"}
        elif kind == "float":
            strategy, exact = numeric.floats(constraints, finite=self.json)
            exact = exact and names <= {"ge", "gt", "le", "lt", "multiple_of"}
        elif kind == "str":
            strategy, exact = self._texts(constraints, names, where)
        elif kind == "bytes" and not self.json:
            low, high = _length_bounds(constraints)
            strategy = st.binary(min_size=low, max_size=high)
            exact = names <= set(_LENGTHS)
        elif kind in ("list", "tuple"):
            parts = self._sequence_parts(base, _child(where, 0), budget, hashable)
            strategy = None if parts is None else self._sequence(*parts, kind == "tuple", *_length_bounds(constraints))
            exact = names <= set(_LENGTHS)
        elif kind in ("set", "frozenset"):
            strategy = self._set(base, _child(where, 0), budget, hashable, *_length_bounds(constraints))
            exact = names <= set(_LENGTHS)
        else:
            strategy, exact = self.build(base, _child(where, 0), budget, hashable), False
        if strategy is None and not exact and kind in ("str", "int", "float"):
            strategy = self.build(base, _child(where, 0), budget, hashable)
        if strategy is None or exact:
            return strategy
        return self.filtered(strategy, where, hashable)

    def _texts(self, constraints, names, where):
        if "pattern" in names:
            table = self.validator._text_automaton(*where)
            if table is not None and walkable(table):
                return pattern_words(table), True
            pattern = next(argument for name, argument in constraints if name == "pattern")
            try:  # an automaton too large to walk here: Python's reading of the pattern, then the filter
                return st.from_regex(pattern, fullmatch=True), False
            except Exception:
                return st.text(), False
        low, high = _length_bounds(constraints)
        return st.text(min_size=low, max_size=high), names <= set(_LENGTHS)


def documents(strategy):
    """JSON texts of the values of a JSON-mode strategy."""
    return strategy.map(json.dumps)
