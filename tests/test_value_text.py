"""The bounded text of a value in errors: a tuple (or an instance of a tuple
subclass) is one object to print, never a list of arguments to spread."""

import typing

import pytest

from tarnwick import ValidationError, Validator


class Marker(tuple):
    """A tuple subclass the Annotated reader refuses with a quote: its class
    poses as a marker of a constraint library."""


Marker.__module__ = "annotated_types"


@pytest.mark.parametrize(
    "value, text",
    [((7,), "(7,)"), ((1, 2), "(1, 2)"), (((3,),), "((3,),)"), (Marker((7,)), "(7,)")],
)
def test_a_tuple_value_prints_whole(value, text):
    with pytest.raises(ValidationError) as caught:
        Validator(int).validate(value)
    assert caught.value.value == text
    assert caught.value.message == f"expected int, got {text} [int_type]"


def test_a_tuple_key_prints_whole_in_the_path():
    with pytest.raises(ValidationError) as caught:
        Validator(dict[tuple, int]).validate({(7,): "x"})
    assert caught.value.path == ("(7,)",)


def test_a_quoted_tuple_prints_whole_in_a_refusal():
    with pytest.raises(NotImplementedError) as caught:
        Validator(typing.Annotated[int, Marker((7,))])
    assert str(caught.value).startswith("(7,) is a constraint this frontend does not check")
