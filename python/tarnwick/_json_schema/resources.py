"""Where a "$ref" points: the documents, their identifiers and anchors.

Every document (the root and each one a caller registers) is walked once along
the keywords that hold subschemas, never through values such as ``enum``, so an
``$id`` inside data is no identifier. The walk records the base URI each
subschema lives under, each ``$id`` as a resource and each anchor, and a
reference is then resolved against that index: a URI without fragment names a
resource, a fragment starting with "/" is a JSON pointer inside it, any other
fragment an anchor.
"""

from __future__ import annotations

import re
from dataclasses import dataclass, field
from urllib.parse import unquote, urljoin

from tarnwick._json_schema.drafts import Draft, declared_draft

SCHEMA_IN = frozenset({"additionalProperties", "additionalItems", "not", "if", "then", "else", "contains",
                       "propertyNames", "unevaluatedItems", "unevaluatedProperties", "contentSchema", "items"})
SCHEMAS_IN = frozenset({"allOf", "anyOf", "oneOf", "prefixItems", "items"})
SCHEMA_MAPS = frozenset({"properties", "patternProperties", "$defs", "definitions", "dependentSchemas", "dependencies"})
SUBSCHEMA_KEYWORDS = SCHEMA_IN | SCHEMAS_IN | SCHEMA_MAPS
IDENTIFYING = frozenset(("$id", "id", "$anchor", "$dynamicAnchor", "$recursiveAnchor"))
SCHEME = re.compile(r"^[A-Za-z][A-Za-z0-9+.-]*:")


def join(base: str, reference: str) -> str:
    """`reference` resolved against `base` (RFC 3986, also for URNs)."""
    if SCHEME.match(reference) or not base:
        return reference
    if reference.startswith("#"):
        return base.partition("#")[0] + reference
    return urljoin(base, reference)


def pointer_segment(token: str) -> str:
    if "~" not in token and "/" not in token:
        return token
    return token.replace("~", "~0").replace("/", "~1")


@dataclass(slots=True)
class Location:
    """One subschema: the value, the base URI it lives under, its pointer, its draft."""

    schema: object
    base: str
    pointer: str
    draft: Draft


@dataclass
class Resources:
    resources: dict[str, Location] = field(default_factory=dict)
    anchors: dict[str, Location] = field(default_factory=dict)
    # (id of a subschema object, its pointer) -> its place: one object may stand in several places
    places: dict[tuple[int, str], Location] = field(default_factory=dict)
    registry: dict[str, object] = field(default_factory=dict)
    dynamic_anchors: dict[str, set] = field(default_factory=dict)  # name -> bases of the resources declaring it
    recursive_anchors: set = field(default_factory=set)  # bases of the resources with "$recursiveAnchor": true

    def add_document(self, schema: object, uri: str, draft: Draft, forced: bool = False) -> Location:
        draft = draft if forced else declared_draft(schema, uri) or draft
        root = Location(schema, uri, "", draft)
        self.resources.setdefault(uri.partition("#")[0], root)
        self.index(root)
        return root

    def index(self, location: Location) -> None:
        """Record every object subschema under `location` (booleans hold nothing to find)."""
        work = [location] if isinstance(location.schema, dict) else []
        places = self.places
        while work:
            here = work.pop()
            schema = here.schema
            if not IDENTIFYING.isdisjoint(schema):
                here.base = self.identify(here)
            base, draft, pointer = here.base, here.draft, here.pointer
            places[id(schema), pointer] = here
            for keyword, value in schema.items():
                if keyword not in SUBSCHEMA_KEYWORDS:
                    continue
                at = f"{pointer}/{keyword}"  # no keyword that holds subschemas needs escaping
                if isinstance(value, dict):
                    if keyword in SCHEMA_MAPS:
                        for k, v in value.items():
                            if isinstance(v, dict):
                                if "~" in k or "/" in k:  # pointer_segment's test, without the call
                                    k = pointer_segment(k)
                                work.append(Location(v, base, f"{at}/{k}", draft))
                    elif keyword in SCHEMA_IN:
                        work.append(Location(value, base, at, draft))
                elif isinstance(value, list) and keyword in SCHEMAS_IN:
                    work += [Location(v, base, f"{at}/{i}", draft) for i, v in enumerate(value) if isinstance(v, dict)]

    def identify(self, here: Location) -> str:
        """The base URI of a subschema after its own identifier and anchors are read."""
        schema, draft, base = here.schema, here.draft, here.base
        if IDENTIFYING.isdisjoint(schema):
            return base
        identifier = schema.get(draft.id_keyword)
        if draft.ref_hides_siblings and "$ref" in schema:
            identifier = None
        if isinstance(identifier, str):
            if identifier.startswith("#") and not draft.has_anchor:
                self.anchors[join(base, identifier)] = here
            else:
                base = join(base, identifier).partition("#")[0]
                self.resources.setdefault(base, Location(schema, base, here.pointer, draft))
        if draft.has_anchor:
            for keyword in ("$anchor", "$dynamicAnchor"):
                anchor = schema.get(keyword)
                if isinstance(anchor, str):
                    self.anchors.setdefault(f"{base}#{anchor}", here)
            if isinstance(schema.get("$dynamicAnchor"), str):
                self.dynamic_anchors.setdefault(schema["$dynamicAnchor"], set()).add(base)
            if schema.get("$recursiveAnchor") is True:
                self.recursive_anchors.add(base)
        return base

    def statically_bound(self, keyword: str, reference: str, target: Location) -> bool:
        """Whether a "$dynamicRef"/"$recursiveRef" names `target` on every path of evaluation:
        the target declares no dynamic anchor for it, or it is the only resource that does,
        so the search through the dynamic scope cannot find another."""
        schema = target.schema if isinstance(target.schema, dict) else {}
        if keyword == "$dynamicRef":
            name = reference.partition("#")[2]
            if schema.get("$dynamicAnchor") != name:
                return True
            self.load_all(target.draft)
            return len(self.dynamic_anchors.get(name, ())) <= 1
        if schema.get("$recursiveAnchor") is not True:
            return True
        self.load_all(target.draft)
        return len(self.recursive_anchors) <= 1

    def load_all(self, draft: Draft) -> None:
        """Index every registered document, so every anchor is known. A document of an
        unknown draft is left out: a reference into it is refused when it is made."""
        for document in list(self.registry):
            schema = self.registry[document]
            try:
                self.load(document, draft)
            except NotImplementedError:
                self.registry[document] = schema

    def resolve(self, reference: str, base: str, draft: Draft) -> Location | None:
        uri = join(base, reference)
        document, _, fragment = uri.partition("#")
        fragment = unquote(fragment)
        if fragment and not fragment.startswith("/"):
            return self.anchors.get(f"{document}#{fragment}") or self.load(document, draft) and self.anchors.get(f"{document}#{fragment}")
        root = self.resources.get(document) or self.load(document, draft)
        if root is None:
            return None
        return self.follow(root, fragment) if fragment else root

    def knows(self, reference: str, base: str) -> bool:
        """Whether the document `reference` names is one of the documents given."""
        document = join(base, reference).partition("#")[0]
        return document in self.resources

    def load(self, document: str, draft: Draft) -> Location | None:
        if document not in self.registry:
            return None
        schema = self.registry.pop(document)
        self.add_document(schema, document, draft)
        return self.resources.get(document)

    def follow(self, root: Location, pointer: str) -> Location | None:
        value = root.schema
        for token in pointer[1:].split("/"):
            token = token.replace("~1", "/").replace("~0", "~")
            if isinstance(value, dict) and token in value:
                value = value[token]
            elif isinstance(value, list) and token.isdigit() and int(token) < len(value):
                value = value[int(token)]
            else:
                return None
        return self.place(value, root.pointer + pointer) or Location(value, root.base, root.pointer + pointer,
                                                                        root.draft)

    def place(self, value: object, pointer: str) -> Location | None:
        """The indexed place of the subschema `value` at `pointer`, if there is one."""
        known = self.places.get((id(value), pointer))
        return known if known is not None and known.schema is value else None
