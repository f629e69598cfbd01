"""The JSON Schema drafts: how a document names its draft, and what differs.

A draft is chosen by the document's ``$schema`` or by the caller; the
differences that matter to building a validator are few and all live here:
how an identifier is spelled, whether ``$ref`` hides its siblings, how arrays
spell their positional items, and which keywords exist at all.
"""

from __future__ import annotations

from dataclasses import dataclass

DRAFT_URIS = {
    "http://json-schema.org/draft-04/schema": "4",
    "http://json-schema.org/draft-06/schema": "6",
    "http://json-schema.org/draft-07/schema": "7",
    "https://json-schema.org/draft/2019-09/schema": "2019-09",
    "https://json-schema.org/draft/2020-12/schema": "2020-12",
}


@dataclass(frozen=True)
class Draft:
    name: str
    id_keyword: str  # "id" in draft 4, "$id" later
    ref_hides_siblings: bool  # drafts 4-7 ignore every keyword beside "$ref"
    prefix_items: bool  # 2020-12: "prefixItems" and a schema-only "items"
    has_anchor: bool  # 2019-09 on: "$anchor"; earlier "$id": "#name"
    boolean_exclusive: bool  # draft 4: "exclusiveMinimum": true modifies "minimum"
    keywords: frozenset[str]  # the assertion and applicator keywords this draft defines


COMMON = frozenset({
    "type", "enum", "minimum", "maximum", "exclusiveMinimum", "exclusiveMaximum", "multipleOf",
    "minLength", "maxLength", "pattern", "format", "items", "additionalItems", "minItems", "maxItems",
    "uniqueItems", "properties", "required", "additionalProperties", "patternProperties",
    "minProperties", "maxProperties", "dependencies", "allOf", "anyOf", "oneOf", "not", "$ref",
})
DRAFT6 = COMMON | {"const", "contains", "propertyNames"}
DRAFT7 = DRAFT6 | {"if", "then", "else"}
DRAFT2019 = (DRAFT7 - {"dependencies"}) | {
    "dependentRequired", "dependentSchemas", "minContains", "maxContains",
    "unevaluatedItems", "unevaluatedProperties", "$recursiveRef",
}
DRAFT2020 = (DRAFT2019 - {"additionalItems", "$recursiveRef"}) | {"prefixItems", "$dynamicRef"}

DRAFTS = {
    "4": Draft("4", "id", True, False, False, True, COMMON),
    "6": Draft("6", "$id", True, False, False, False, DRAFT6),
    "7": Draft("7", "$id", True, False, False, False, DRAFT7),
    "2019-09": Draft("2019-09", "$id", False, False, True, False, DRAFT2019),
    "2020-12": Draft("2020-12", "$id", False, True, True, False, DRAFT2020),
}


def draft_named(name: object) -> Draft:
    if name not in DRAFTS:
        raise ValueError(f"draft must be one of {', '.join(map(repr, DRAFTS))}, not {name!r}")
    return DRAFTS[name]


def declared_draft(schema: object, where: str = "") -> Draft | None:
    """The draft a schema's "$schema" names, or None when it names none; `where`
    is the URI of the document."""
    if not isinstance(schema, dict) or "$schema" not in schema:
        return None
    uri = schema["$schema"]
    if not isinstance(uri, str):
        raise ValueError(f"$schema at {where}#/$schema: must be a string")
    name = DRAFT_URIS.get(uri.rstrip("#"))
    if name is None:
        raise NotImplementedError(f"$schema at {where}#/$schema: the meta-schema {uri!r} is not a draft this "
                                  "reader knows, and its vocabularies may differ")
    return DRAFTS[name]
