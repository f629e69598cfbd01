# Type stub of the public API of tarnwick.
from typing import Any, Callable, Final, final

__version__: Final[str]
__all__: list[str]

class ValidationError(Exception):
    """Raised when a value is not a member of a schema's set."""

    code: str
    path: tuple[str | int, ...]
    message: str
    expected: str
    value: str
    errors: tuple[dict[str, Any], ...]

@final
class Validator:
    """A compiled, immutable schema validator."""

    def __new__(cls, schema: object, /) -> Validator: ...
    def __eq__(self, other: object, /) -> bool: ...
    def __ne__(self, other: object, /) -> bool: ...
    def __hash__(self) -> int: ...
    def __or__(self, other: object, /) -> Validator: ...
    def __ror__(self, other: object, /) -> Validator: ...
    def __copy__(self) -> Validator: ...
    def __deepcopy__(self, _memo: object, /) -> Validator: ...
    def __reduce__(self) -> Any: ...
    def validate_json(self, data: str | bytes, /, *, fail_fast: bool = False) -> None: ...
    def load(self, data: str | bytes, /, *, fail_fast: bool = False) -> Any: ...
    def is_valid_json(self, data: object, /) -> bool: ...
    def json_schema(self) -> dict[str, Any]:
        """The schema as a JSON Schema (draft 2020-12) document.

        The document accepts exactly the JSON documents `is_valid_json`
        accepts, with one inherent difference: JSON Schema compares numbers
        by value, so a number with an integral value written with a fraction
        or an exponent (`1.0`, `2e3`) is an integer to it, while
        `is_valid_json` reads it as a float. The export reads such numbers as
        integers: `int` becomes `"integer"` (which also accepts `1.0`) and
        `float` the numbers that are not integers (which leaves `1.0` out).
        `int` also accepts `true` and `false`, as `bool` is a subclass of
        `int`. Kinds no JSON document can match (`bytes`, tuples, sets,
        classes no parsed JSON value is an instance of, such as dataclasses
        and enums) become `false`. Recursive definitions go to `$defs` with
        `$ref`; patterns become ECMA-262 regular expressions with the same
        meaning.

        Nothing is approximated: a node whose documents JSON Schema cannot
        state exactly raises `ValueError` naming the node and why (a
        predicate, a bound that is not an `int` or `float`, a divisor that is
        not an `int`, a float literal with an integral value, a class whose
        metaclass has its own `isinstance` test, attribute schemas, a pattern
        or key schema that cannot be written as an ECMA-262 pattern).
        """

def union(*schemas: object) -> Validator: ...
def intersection(*schemas: object) -> Validator: ...
def complement(schema: object, /) -> Validator: ...
def recursive(builder: Callable[[Validator], object], /) -> Validator: ...

anything: Final[Validator]
nothing: Final[Validator]
MAX_SCHEMA_DEPTH: Final[int]
MAX_DEFINITIONS: Final[int]
MAX_SCHEMA_NODES: Final[int]
