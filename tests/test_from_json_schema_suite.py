"""The official JSON Schema Test Suite against from_json_schema.

Every required case of every draft either passes (on JSON text and on the
Python value) or belongs to a schema the reader refuses, and a refusal names
one of the keywords it is documented to refuse. The suite comes from
scripts/fetch_json_schema_suite; without it these tests skip.
"""

import pytest

import json_schema_suite as suite

pytestmark = pytest.mark.skipif(
    not suite.available(),
    reason="the JSON Schema Test Suite is not in build/ (scripts/fetch_json_schema_suite downloads it)")

REFUSED_KEYWORDS = ("$dynamicRef", "$recursiveRef", "unevaluatedProperties", "unevaluatedItems", "$schema",
                    "registry={uri: schema}")


@pytest.fixture(scope="module")
def registry():
    return suite.remotes()


@pytest.mark.parametrize("folder", list(suite.DRAFTS))
def test_required_cases_pass_or_are_refused(folder, registry):
    failed, refusals = [], set()
    for path in suite.case_files(folder):
        for outcome, description in suite.run_file(path, suite.DRAFTS[folder], registry):
            if outcome == "failed":
                failed.append(f"{path.stem}: {description}")
            elif outcome == "refused":
                refusals.add(description.partition(": ")[2])
    assert not failed, "\n".join(failed)
    unexplained = [r for r in refusals if not any(keyword in r for keyword in REFUSED_KEYWORDS)]
    assert not unexplained, unexplained


ASSERTED_FORMATS = ("date", "date-time", "time", "email", "ipv4", "ipv6", "uuid", "uri")


@pytest.mark.parametrize("folder", list(suite.DRAFTS))
def test_asserted_formats_pass_the_optional_format_cases(folder, registry):
    failed = []
    for path in suite.case_files(folder, optional=True):
        if path.parent.name == "format" and path.stem in ASSERTED_FORMATS:
            failed += [f"{path.stem}: {d}" for outcome, d in
                       suite.run_file(path, suite.DRAFTS[folder], registry, formats=True) if outcome != "pass"]
    assert not failed, "\n".join(failed)
