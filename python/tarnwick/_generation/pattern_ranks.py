"""Spelling the texts of a pattern from two numbers: a length and a rank.

The automaton of a refined str node (`Validator._text_automaton`) accepts its
texts as UTF-8 bytes. Counting, for every state and every remaining length,
the words that lead from that state to acceptance lets a word be read off
from its rank among the words of one length: at each step, the choices
ahead of the one taken account for the ranks below it. So a text of any
length costs hypothesis two integer draws instead of one per byte, which
keeps long pattern texts (UUIDs, dates, codes in a list of records) cheap
and well inside hypothesis's limit on choices per example.

Ranks are weighted, not uniform: an ASCII byte counts as `ASCII_WEIGHT`
words, so most texts read as ASCII while every character the pattern admits
keeps a share. Choices are ordered by readability (letters and digits,
other printable ASCII, control bytes, then the bytes of non-ASCII
characters), and lengths from the shortest up, so rank 0 at length index 0
(where shrinking ends) spells the shortest, most readable word. Lengths are
drawn skewed toward short texts, up to `EXTRA_BYTES` beyond the shortest.

Counting costs states x lengths x byte classes big-integer steps when the
strategy is made; past `MAX_STEPS` the caller walks the automaton byte by
byte instead (pattern_words.py).
"""

from hypothesis import strategies as st

ASCII_WEIGHT = 8  # an ASCII byte is drawn this many times as often as another
EXTRA_BYTES = 48  # bytes beyond the shortest word a text may take
MAX_STEPS = 600_000
_LENGTH_RESOLUTION = 1 << 16


def readability(byte):
    """A byte's sort key: digits and letters first, then other ASCII, then the rest."""
    if 0x30 <= byte <= 0x39 or 0x41 <= byte <= 0x5A or 0x61 <= byte <= 0x7A:
        return (0, byte)
    if 0x20 <= byte <= 0x7E:
        return (1, byte)
    if byte < 0x80:
        return (2, byte)
    return (3, byte)


class PatternRanks:
    def __init__(self, table, shortest):
        byte_class, class_count, transitions, accepting = table
        successors = memoryview(transitions).cast("I")
        members = [[] for _ in range(class_count)]
        for byte in range(256):
            members[byte_class[byte]].append(byte)
        for bytes_of_class in members:
            bytes_of_class.sort(key=readability)
        self.states = len(accepting)
        self.longest = shortest + EXTRA_BYTES
        # Per state, its moves as (bytes of the class, byte weight, next state),
        # most readable class first.
        self.moves = []
        for state in range(self.states):
            row = successors[state * class_count:(state + 1) * class_count]
            moves = [(members[cls], ASCII_WEIGHT if members[cls][0] < 0x80 else 1, row[cls])
                     for cls in range(class_count) if members[cls]]
            moves.sort(key=lambda move: readability(move[0][0]))
            self.moves.append(moves)
        self.counts = self._count(accepting)
        self.lengths = [length for length in range(shortest, self.longest + 1) if self.counts[length][0]]

    def _count(self, accepting):
        """counts[k][s]: the weighted number of k-byte words from s to acceptance."""
        counts = [[1 if accepting[state] else 0 for state in range(self.states)]]
        for _ in range(self.longest):
            previous = counts[-1]
            counts.append([sum(len(bytes_of_class) * weight * previous[target]
                               for bytes_of_class, weight, target in self.moves[state] if previous[target])
                           for state in range(self.states)])
        return counts

    def spell(self, length, rank):
        """The word of `length` bytes with weighted rank `rank`."""
        spelled = bytearray()
        state = 0
        for remaining in range(length, 0, -1):
            following = self.counts[remaining - 1]
            for bytes_of_class, weight, target in self.moves[state]:
                per_byte = weight * following[target]
                block = len(bytes_of_class) * per_byte
                if rank < block:
                    spelled.append(bytes_of_class[rank // per_byte])
                    rank = rank % per_byte % following[target]
                    state = target
                    break
                rank -= block
        return spelled.decode("utf-8")

    def strategy(self):
        lengths = self.lengths
        skew = st.binary(min_size=2, max_size=2)
        totals = [self.counts[length][0] for length in lengths]
        # A rank is scaled from random bytes (one choice) rather than drawn as
        # an integer, whose draws hypothesis keeps mostly small: the bytes give
        # every rank its share and still shrink to zero, rank 0.
        widths = [(total.bit_length() + 15) // 8 for total in totals]
        fractions = [st.binary(min_size=width, max_size=width) for width in widths]

        @st.composite
        def words(draw):
            # Cubing a uniform fraction puts most lengths near the shortest.
            index = int(len(lengths) * (int.from_bytes(draw(skew), "big") / _LENGTH_RESOLUTION) ** 3)
            fraction = int.from_bytes(draw(fractions[index]), "big")
            rank = (fraction * totals[index]) >> (8 * widths[index])
            return self.spell(lengths[index], rank)

        return words()


def pattern_ranks(table, shortest):
    """The ranked speller of `table`, whose shortest word has `shortest`
    bytes, or None when counting would pass MAX_STEPS."""
    states = len(table[3])
    if states * table[1] * (shortest + EXTRA_BYTES) > MAX_STEPS:
        return None
    return PatternRanks(table, shortest).strategy()
