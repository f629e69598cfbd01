"""Property-based testing with the members of a validator.

`members(Order)` draws orders the schema admits — SKUs spelled from their
pattern, quantities inside their bounds, the optional coupon present or
absent — so the properties below are checked against the data the schema
describes, and a failure shrinks to the smallest order that shows it.
`json_documents(Order)` draws the same orders as JSON texts, for code that
reads them from the wire.

Run it directly (`python examples/property_test.py`) or with pytest.
"""

import json
import re
from typing import Annotated, Literal

from annotated_types import Ge, Le, MaxLen, MinLen
from hypothesis import given, settings

import tarnwick as t
from tarnwick.strategies import json_documents, members

Line = t.Validator({
    "sku": Annotated[str, re.compile(r"[A-Z]{2}-\d{6}")],
    "quantity": Annotated[int, Ge(1), Le(100)],
    "unit_cents": Annotated[int, Ge(0), Le(1_000_000)],
})
Order = t.Validator({
    "id": Annotated[int, Ge(1)],
    "currency": Literal["EUR", "USD"],
    "lines": Annotated[list[Line], MinLen(1), MaxLen(20)],
    "coupon?": Annotated[str, re.compile(r"[A-Z0-9]{8}")],
})


def total_cents(order: dict) -> int:
    """The code under test: an order's total, with 10% off for a coupon."""
    total = sum(line["quantity"] * line["unit_cents"] for line in order["lines"])
    return total - total // 10 if "coupon" in order else total


def receipt(text: str) -> str:
    """More code under test: a one-line receipt for an order sent as JSON."""
    order = json.loads(text)
    skus = ", ".join(line["sku"] for line in order["lines"])
    return f"order {order['id']}: {skus} = {total_cents(order) / 100:.2f} {order['currency']}"


@settings(max_examples=200, deadline=None)
@given(members(Order))
def test_a_total_is_never_negative_and_never_above_the_list_price(order):
    list_price = sum(line["quantity"] * line["unit_cents"] for line in order["lines"])
    assert 0 <= total_cents(order) <= list_price


@settings(max_examples=200, deadline=None)
@given(json_documents(Order))
def test_every_order_sent_as_json_gets_a_receipt(text):
    assert Order.is_valid_json(text)
    assert receipt(text).startswith("order ")


if __name__ == "__main__":
    test_a_total_is_never_negative_and_never_above_the_list_price()
    test_every_order_sent_as_json_gets_a_receipt()
    print("both properties held")
