"""tarnwick: compile schemas written like type annotations into immutable validators.

Everything public lives in the native module ``tarnwick._tarnwick``; this
package re-exports each name it publishes.
"""

from tarnwick import _tarnwick
from tarnwick._tarnwick import *  # noqa: F401,F403

__version__ = _tarnwick.__version__
__all__ = [*_tarnwick.__all__]
