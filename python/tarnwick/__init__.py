"""tarnwick: compile schemas written like type annotations into immutable validators.

The native module ``tarnwick._tarnwick`` holds the validator and its algebra;
``from_json_schema`` reads JSON Schema documents into it and is imported on
first use, so importing the package stays cheap. This package re-exports each
name it publishes.
"""

from tarnwick import _tarnwick
from tarnwick._tarnwick import *  # noqa: F401,F403

__version__ = _tarnwick.__version__
__all__ = [*_tarnwick.__all__, "from_json_schema"]


def __getattr__(name):
    if name == "from_json_schema":
        from tarnwick._json_schema import from_json_schema

        globals()[name] = from_json_schema
        return from_json_schema
    raise AttributeError(f"module 'tarnwick' has no attribute {name!r}")
