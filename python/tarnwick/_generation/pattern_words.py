"""Spelling the texts of a pattern by walking its automaton: the way for
automata too large to count words in (pattern_ranks.py spells the others).

A refined str node constrained by patterns and lengths has one automaton over
UTF-8 bytes for all of its texts (`Validator._text_automaton`). Walking it
from the start state and, at each step, choosing a byte among those whose
successor can still reach an accepting state spells a member with no
candidate ever rejected; the automaton already excludes invalid UTF-8, so the
bytes always decode.

Each step is one integer drawn from hypothesis, and the choices are ordered
so that smaller integers mean shorter, more readable texts: at an accepting
state the lowest values stop the walk; then come the bytes that lead closest
to acceptance and, among equally close ones, ASCII letters and digits, other
printable ASCII, control bytes, and last the bytes that start or continue a
non-ASCII character. So the walk of all zeros spells the shortest, most
readable word, which is where shrinking ends. ASCII bytes are weighted up,
so most texts read as ASCII while every character the pattern admits can
still appear.
Past a length budget the walk only takes steps that bring it closer to
acceptance, so every walk ends.
"""

from hypothesis import strategies as st

from tarnwick._generation.pattern_ranks import ASCII_WEIGHT, EXTRA_BYTES, pattern_ranks, readability

_STOP_SHARE = 5  # at an accepting state, about one draw in this many stops
_MAX_TABLE = 400_000  # transition entries walked in Python; larger tables are refused

_UNREACHABLE = 1 << 62


class _Step:
    """The choices at one state: stop (when accepting), ASCII bytes, others."""

    __slots__ = ("stop", "ascii", "other", "strategy")

    def __init__(self, accepting, moves, distance):
        moves.sort(key=lambda move: (distance[move[1]], readability(move[0])))
        self.ascii = [move for move in moves if move[0] < 0x80]
        self.other = [move for move in moves if move[0] >= 0x80]
        weighted = ASCII_WEIGHT * len(self.ascii) + len(self.other)
        self.stop = max(1, weighted // (_STOP_SHARE - 1)) if accepting else 0
        total = self.stop + weighted
        self.strategy = st.integers(0, total - 1) if total > 1 else None

    def choose(self, draw):
        """A (byte, next state) pair, or None to stop."""
        index = draw(self.strategy) if self.strategy is not None else 0
        if index < self.stop:
            return None
        index -= self.stop
        if index < ASCII_WEIGHT * len(self.ascii):
            return self.ascii[index // ASCII_WEIGHT]
        return self.other[index - ASCII_WEIGHT * len(self.ascii)]


class PatternWords:
    """The walker of one automaton; `strategy()` draws its words as str."""

    def __init__(self, table):
        byte_class, class_count, transitions, accepting = table
        successors = memoryview(transitions).cast("I")
        states = len(accepting)
        self.distance = self._distances(successors, class_count, accepting)
        members = [[] for _ in range(class_count)]
        for byte in range(256):
            members[byte_class[byte]].append(byte)
        self.free = []
        self.homeward = []
        for state in range(states):
            row = successors[state * class_count:(state + 1) * class_count]
            live = [(byte, row[cls]) for cls in range(class_count) if self.distance[row[cls]] < _UNREACHABLE
                    for byte in members[cls]]
            closer = [move for move in live if self.distance[move[1]] < self.distance[state]]
            self.free.append(_Step(accepting[state], live, self.distance))
            self.homeward.append(_Step(accepting[state], closer, self.distance))
        self.budget = self.distance[0] + EXTRA_BYTES

    @staticmethod
    def _distances(successors, class_count, accepting):
        """Bytes from each state to the nearest accepting state."""
        states = len(accepting)
        predecessors = [[] for _ in range(states)]
        for state in range(states):
            for target in set(successors[state * class_count:(state + 1) * class_count]):
                predecessors[target].append(state)
        distance = [_UNREACHABLE] * states
        frontier = [state for state in range(states) if accepting[state]]
        for state in frontier:
            distance[state] = 0
        for state in frontier:  # grows while it is read: a breadth-first search
            for source in predecessors[state]:
                if distance[source] == _UNREACHABLE:
                    distance[source] = distance[state] + 1
                    frontier.append(source)
        return distance

    def inhabited(self):
        return self.distance[0] < _UNREACHABLE

    def strategy(self):
        @st.composite
        def words(draw):
            spelled = bytearray()
            state = 0
            while True:
                home = len(spelled) + self.distance[state] >= self.budget
                step = (self.homeward if home else self.free)[state]
                if home and step.stop:
                    break
                move = step.choose(draw)
                if move is None:
                    break
                spelled.append(move[0])
                state = move[1]
            return spelled.decode("utf-8")

        return words()


def walkable(table):
    """Whether `table` is small enough to prepare in Python."""
    return len(table[2]) // 4 <= _MAX_TABLE


def pattern_words(table):
    """A strategy for the words of `table` (see `Validator._text_automaton`),
    or None when it accepts nothing: spelled from a length and a rank when
    counting the words is cheap enough (pattern_ranks.py), else walked byte
    by byte."""
    walker = PatternWords(table)
    if not walker.inhabited():
        return None
    ranked = pattern_ranks(table, walker.distance[0])
    return walker.strategy() if ranked is None else ranked
