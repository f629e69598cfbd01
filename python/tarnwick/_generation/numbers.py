"""Integers and floats from their bounds and divisors.

An int refined by bounds and an integral divisor is drawn as the multiple
k * |divisor| with k in the range the bounds leave, so every draw is a member
and shrinking moves toward 0 (or the bound nearest to it). Floats come from
hypothesis's own bounded floats. Anything else about a number (a divisor that
is not an int, a bound that is not a real number) is left to the caller's
membership filter: the functions say whether what they built is exact.
"""

import math
import numbers

from hypothesis import strategies as st

_ORDER = ("ge", "gt", "le", "lt")


def _integer_bounds(constraints):
    """(low, high, exact) for int values; None for an unbounded side."""
    low, high, exact = None, None, True
    for name, bound in constraints:
        if name not in _ORDER:
            continue
        try:
            if name == "ge":
                value, is_low = math.ceil(bound), True
            elif name == "gt":
                value, is_low = math.floor(bound) + 1, True
            elif name == "le":
                value, is_low = math.floor(bound), False
            else:
                value, is_low = math.ceil(bound) - 1, False
        except (TypeError, ValueError, OverflowError, ArithmeticError):
            if isinstance(bound, float) and math.isinf(bound):
                continue  # an infinite bound limits no int
            exact = False
            continue
        if not isinstance(bound, (int, float)):
            exact = False  # compared with its own rules: keep the filter
        if is_low:
            low = value if low is None else max(low, value)
        else:
            high = value if high is None else min(high, value)
    return low, high, exact


def integers(constraints):
    """(strategy or None when no int fits, exact)."""
    low, high, exact = _integer_bounds(constraints)
    divisors = [divisor for name, divisor in constraints if name == "multiple_of"]
    step = 1
    for divisor in divisors:
        if type(divisor) is int:
            step = math.lcm(step, abs(divisor))
        else:
            exact = False
    if low is not None and high is not None and low > high:
        return None, exact
    k_low = None if low is None else -((-low) // step)
    k_high = None if high is None else high // step
    if k_low is not None and k_high is not None and k_low > k_high:
        return None, exact
    strategy = st.integers(k_low, k_high)
    if step != 1:
        strategy = strategy.map(lambda k: k * step)
    return strategy, exact


def floats(constraints, finite):
    """(strategy or None, exact) for float values; `finite` leaves out inf and
    nan (JSON has neither)."""
    bounds = {}
    exact = True
    for name, bound in constraints:
        if name in _ORDER:
            if not isinstance(bound, numbers.Real):
                exact = False
                continue
            if not isinstance(bound, (int, float)):
                exact = False
            side = "min" if name in ("ge", "gt") else "max"
            known = bounds.get(side)
            tighter = known is None or (bound > known[0] if side == "min" else bound < known[0]) or (
                bound == known[0] and name in ("gt", "lt"))
            if tighter:
                bounds[side] = (bound, name in ("gt", "lt"))
    divisors = [divisor for name, divisor in constraints if name == "multiple_of"]
    low, high = bounds.get("min"), bounds.get("max")
    if divisors:
        return _float_multiples(divisors, low, high), False
    arguments = {"allow_infinity": not finite and (low is None or high is None)}
    if low is None and high is None:
        arguments["allow_nan"] = not finite
    try:
        if low is not None:
            arguments.update(min_value=_as_float(low[0], math.inf), exclude_min=low[1])
        if high is not None:
            arguments.update(max_value=_as_float(high[0], -math.inf), exclude_max=high[1])
    except (TypeError, ValueError, OverflowError, ArithmeticError):
        return None, False
    try:
        return st.floats(**arguments), exact
    except Exception:  # hypothesis refuses an empty or unusual range
        return None, exact


def _as_float(bound, inward):
    """The float nearest `bound` on the side of `inward` (toward the range),
    for bounds hypothesis takes only as floats (a Fraction, a Decimal)."""
    if isinstance(bound, (int, float)):
        return bound
    value = float(bound)
    if (value < bound) if inward > 0 else (value > bound):
        value = math.nextafter(value, inward)
    return value


def _float_multiples(divisors, low, high):
    """k * divisor as floats, inside the bounds (the caller filters the rest)."""
    divisor = divisors[0]
    try:
        step = abs(float(divisor))
        k_low = None if low is None else math.ceil(low[0] / step)
        k_high = None if high is None else math.floor(high[0] / step)
    except (TypeError, ValueError, OverflowError, ArithmeticError):
        return None
    if k_low is not None and k_high is not None and k_low > k_high:
        return None
    return st.integers(k_low, k_high).map(lambda k: float(k) * step)
