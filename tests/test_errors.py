"""ValidationError: the type, its lazy attribute hooks and its pickling.

Errors raised by a failed check carry their failures natively; an error made
by hand carries none and answers empty values. These tests reach the error
model through what the package publishes.
"""

import copy
import importlib
import json
import pickle
import sys
import types

import pytest

import tarnwick
from tarnwick import ValidationError

HOOK_FILE = "<tarnwick error hooks>"
EMPTY = {"code": "", "path": (), "message": "", "expected": "", "value": "", "errors": ()}


def test_type_identity():
    assert ValidationError is tarnwick._tarnwick.ValidationError
    assert ValidationError.__name__ == "ValidationError"
    assert ValidationError.__qualname__ == "ValidationError"
    assert ValidationError.__module__ == "tarnwick"
    assert ValidationError.__doc__ == "Raised when a value is not a member of a schema's set."
    assert ValidationError.__bases__ == (Exception,)
    error = ValidationError("boom")
    assert isinstance(error, Exception)
    assert str(error) == "boom" and error.args == ("boom",)


@pytest.mark.parametrize("name", list(EMPTY))
def test_hand_made_error_answers_empty_values_without_caching_them(name):
    error = ValidationError("x")
    value = getattr(error, name)
    assert value == EMPTY[name] and type(value) is type(EMPTY[name])
    assert name not in error.__dict__
    assert error.__dict__ == {}


@pytest.mark.parametrize("carrier", [5, "failures", None, (), ValidationError("inner")])
def test_a_replaced_carrier_answers_empty_values(carrier):
    error = ValidationError("x")
    error._failures = carrier
    assert {name: getattr(error, name) for name in EMPTY} == EMPTY
    assert error.__dict__ == {"_failures": carrier}


def test_errors_of_a_hand_made_error_serialise():
    assert json.dumps(ValidationError("x").errors) == "[]"


@pytest.mark.parametrize("name", ["nonexistent", "codes", "Code", "_failures", "__notes__", ""])
def test_unknown_attribute_names(name):
    error = ValidationError("x")
    with pytest.raises(AttributeError) as raised:
        getattr(error, name)
    assert str(raised.value) == f"'ValidationError' object has no attribute '{name}'"


def test_unknown_attribute_names_the_subclass():
    class Custom(ValidationError):
        pass

    with pytest.raises(AttributeError, match=r"^'Custom' object has no attribute 'nope'$"):
        Custom("x").nope
    assert Custom("x").errors == ()


def test_ordinary_lookup_comes_first():
    # The hook runs only when normal lookup fails: assigned and builtin
    # attributes are found as they are.
    error = ValidationError("x")
    error.code = "mine"
    error.note = 1
    assert error.code == "mine" and error.note == 1
    assert error.args == ("x",) and error.__traceback__ is None
    assert error.path == ()
    error.add_note("a note")
    assert error.__notes__ == ["a note"]


def test_hooks_are_plain_functions_from_the_hook_module():
    hooks = sys.modules["tarnwick._error_hooks"]
    assert isinstance(hooks, types.ModuleType)
    assert isinstance(hooks.make, types.FunctionType)
    for name in ("__getattr__", "__reduce__"):
        hook = ValidationError.__dict__[name]
        assert isinstance(hook, types.FunctionType)
        assert hook.__name__ == name
        assert hook.__code__.co_filename == HOOK_FILE
        assert hook.__module__ == "tarnwick._error_hooks"


def test_make_forwards_to_what_it_is_given():
    getattr_hook, reduce_hook = sys.modules["tarnwick._error_hooks"].make(
        lambda instance, name: ("read", instance, name), lambda instance: ("reduce", instance)
    )
    assert getattr_hook("self", "code") == ("read", "self", "code")
    assert reduce_hook("self") == ("reduce", "self")


def builtin_behind(hook):
    (cell,) = hook.__closure__
    return cell.cell_contents


def test_hooks_forward_to_the_documented_builtins():
    read = builtin_behind(ValidationError.__getattr__)
    reduce = builtin_behind(ValidationError.__reduce__)
    assert isinstance(read, types.BuiltinFunctionType) and isinstance(reduce, types.BuiltinFunctionType)
    assert (read.__name__, read.__text_signature__) == ("validation_error_getattr", "(instance, name, /)")
    assert (reduce.__name__, reduce.__text_signature__) == ("validation_error_reduce", "(instance, /)")
    assert read.__self__ is None and reduce.__self__ is None
    assert read.__doc__.startswith("Build one of the six documented attributes from the failures behind it.\n\n")
    assert reduce.__doc__.startswith("Materialise every attribute before the error is pickled or copied.\n\n")


def test_builtins_check_their_arguments():
    read = builtin_behind(ValidationError.__getattr__)
    reduce = builtin_behind(ValidationError.__reduce__)
    error = ValidationError("x")
    assert read(error, "value") == ""
    with pytest.raises(TypeError, match="expected 2 arguments, got 1"):
        read(error)
    with pytest.raises(TypeError, match="expected 1 argument, got 2"):
        reduce(error, error)
    with pytest.raises(TypeError, match="attribute name must be string, not 'int'"):
        read(error, 5)


def roundtrips(error):
    yield "copy", copy.copy(error)
    yield "deepcopy", copy.deepcopy(error)
    for protocol in range(pickle.HIGHEST_PROTOCOL + 1):
        yield f"pickle {protocol}", pickle.loads(pickle.dumps(error, protocol))


def test_hand_made_error_copies_and_pickles():
    error = ValidationError("summary", 2)
    error.note = [1, 2]
    for how, clone in roundtrips(error):
        assert type(clone) is ValidationError, how
        assert clone.args == ("summary", 2) and str(clone) == str(error), how
        assert clone.note == [1, 2], how
        assert {name: getattr(clone, name) for name in EMPTY} == EMPTY, how
        assert "_failures" not in clone.__dict__, how


def test_reduce_drops_the_carrier():
    # Whatever sits in `_failures` is native data that does not travel: the
    # reduce removes it, so even an unpicklable one does not stop pickling.
    error = ValidationError("x")
    error._failures = lambda: None
    clone = pickle.loads(pickle.dumps(error))
    assert "_failures" not in error.__dict__ and "_failures" not in clone.__dict__
    assert str(clone) == "x" and clone.errors == ()


def test_reduce_shape():
    error = ValidationError("x")
    error.extra = 1
    assert error.__reduce__() == (ValidationError, ("x",), {"extra": 1})


def test_reimport_reuses_the_type_and_reinstalls_hooks(monkeypatch):
    old_module = tarnwick._tarnwick
    old_getattr = ValidationError.__dict__["__getattr__"]
    old_hooks = sys.modules["tarnwick._error_hooks"]
    old_make = old_hooks.make
    monkeypatch.delitem(sys.modules, "tarnwick._tarnwick")
    monkeypatch.setitem(sys.modules, "tarnwick._error_hooks", old_hooks)
    monkeypatch.setattr(tarnwick, "_tarnwick", old_module)  # the import rebinds it
    again = importlib.import_module("tarnwick._tarnwick")
    assert again is not old_module
    assert again.ValidationError is ValidationError
    # The hook source ran again: a new `make` and new hooks on the same class.
    assert sys.modules["tarnwick._error_hooks"].make is not old_make
    assert ValidationError.__dict__["__getattr__"] is not old_getattr
    assert ValidationError("x").errors == ()
