"""Reading the official JSON Schema Test Suite that scripts/fetch_json_schema_suite
unpacks into build/, and running its cases against from_json_schema.

Each case ends as "pass", "refused" (the schema uses a keyword the reader
refuses with NotImplementedError) or "failed" (a wrong answer, or any other
error). A case passes only when both is_valid_json on its JSON text and
is_valid on its Python value give the expected answer.
"""

from __future__ import annotations

import json
from collections import Counter
from pathlib import Path

import tarnwick

ROOT = Path(__file__).resolve().parents[1]
SUITE = ROOT / "build" / "json-schema-suite" / "jsonschema-4.23.0" / "json"
DRAFTS = {"draft4": "4", "draft6": "6", "draft7": "7", "draft2019-09": "2019-09", "draft2020-12": "2020-12"}


def available() -> bool:
    return (SUITE / "tests" / "draft2020-12").is_dir()


def remotes() -> dict:
    """The suite's remote documents, at the URIs the cases name them by."""
    folder = SUITE / "remotes"
    return {"http://localhost:1234/" + path.relative_to(folder).as_posix(): json.loads(path.read_text("utf-8"))
            for path in sorted(folder.rglob("*.json"))}


def case_files(folder: str, optional: bool = False) -> list[Path]:
    base = SUITE / "tests" / folder
    return sorted((base / "optional").rglob("*.json") if optional else base.glob("*.json"))


def run_group(group: dict, draft: str, registry: dict, formats: bool = False) -> list[tuple[str, str]]:
    """(outcome, description) for every case of one group."""
    try:
        validator = tarnwick.from_json_schema(group["schema"], draft=draft, registry=registry, formats=formats)
    except NotImplementedError as refusal:
        return [("refused", f"{case['description']}: {refusal}") for case in group["tests"]]
    except Exception as error:  # noqa: BLE001 - every other error is a failed case
        return [("failed", f"{case['description']}: {type(error).__name__}: {error}") for case in group["tests"]]
    outcomes = []
    for case in group["tests"]:
        try:
            answers = {validator.is_valid_json(json.dumps(case["data"])), validator.is_valid(case["data"])}
        except Exception as error:  # noqa: BLE001
            outcomes.append(("failed", f"{case['description']}: {type(error).__name__}: {error}"))
            continue
        outcome = "pass" if answers == {case["valid"]} else "failed"
        outcomes.append((outcome, f"{group['description']} / {case['description']}"))
    return outcomes


def run_file(path: Path, draft: str, registry: dict, formats: bool = False) -> list[tuple[str, str]]:
    outcomes = []
    for group in json.loads(path.read_text("utf-8")):
        outcomes.extend(run_group(group, draft, registry, formats))
    return outcomes


def tally(folder: str, registry: dict, optional: bool = False) -> dict[str, Counter]:
    """Per file (keyword) of one draft: how many cases passed, were refused, failed."""
    draft = DRAFTS[folder]
    return {path.stem: Counter(outcome for outcome, _ in run_file(path, draft, registry, formats=optional))
            for path in case_files(folder, optional)}
