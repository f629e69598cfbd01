"""The official JSON Schema Test Suite against from_json_schema.

Every required case of every draft either passes (on JSON text and on the
Python value) or belongs to a schema the reader refuses, and a refusal names
one of the keywords it is documented to refuse. The suite comes from
scripts/fetch_json_schema_suite; without it these tests skip.
"""

import json

import pytest

import tarnwick

import json_schema_suite as suite
import jsonschema
from test_from_json_schema import locates, reference_paths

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


REFERENCE_VALIDATORS = {"draft4": "Draft4Validator", "draft6": "Draft6Validator", "draft7": "Draft7Validator",
                        "draft2019-09": "Draft201909Validator", "draft2020-12": "Draft202012Validator"}


@pytest.mark.parametrize("folder", ["draft7", "draft2020-12"])
def test_invalid_cases_are_explained_by_failing_keywords(folder, registry):
    """Every invalid required case is reported by keywords, each with a pointer into the
    document and one into the schema; where the reference validator reads the schema too, the
    instance locations agree with its errors."""
    unexplained, misplaced = [], []
    for path in suite.case_files(folder):
        for group in json.loads(path.read_text("utf-8")):
            try:
                validator = tarnwick.from_json_schema(group["schema"], draft=suite.DRAFTS[folder], registry=registry)
            except NotImplementedError:
                continue
            for case in (case for case in group["tests"] if not case["valid"]):
                where = f"{path.stem}: {group['description']} / {case['description']}"
                with pytest.raises(tarnwick.ValidationError) as raised:
                    validator.validate_json(json.dumps(case["data"]))
                items = raised.value.errors
                if not items or any("schema_pointer" not in item or item["code"] == "validation_error"
                                    for item in items):
                    unexplained.append(f"{where}: {items}")
                    continue
                try:
                    reference = getattr(jsonschema, REFERENCE_VALIDATORS[folder])(group["schema"])
                    paths = reference_paths(reference, case["data"])
                except Exception:  # noqa: BLE001 - the reference cannot read every schema (remote references)
                    continue
                misplaced += [f"{where}: {item['pointer']} ({item['schema_pointer']})" for item in items
                              if not locates(item, paths)]
    assert not unexplained, "\n".join(unexplained)
    assert not misplaced, "\n".join(misplaced)
