"""Generated data of the shapes users bring, each with a fixed seed so every
run measures the same bytes: random records (optional e-mail, 0-4 tags of
varying text, random float scores), a float-heavy document (polygons as
arrays of [longitude, latitude] pairs), a text-heavy document (posts with long
Unicode texts and many escapes) and a key-heavy document (a catalogue of many
small objects with integer fields). Each document comes with its schema for
tarnwick and the equivalent TypedDict for msgspec."""

import json
import random
from typing import NotRequired, TypedDict

WORDS = ["red", "alpha", "blue-green", "x", "data_science", "café", "naïve", "東京", "smörgåsbord",
         "the-very-long-tag-name", "ok", "Ελλάδα", "zürich", "42", "quick brown fox"]


class Person(TypedDict):
    id: int
    name: str
    email: NotRequired[str]
    tags: list[str]
    score: float


PERSON_SPEC = {"id": int, "name": str, "email?": str, "tags": list[str], "score": float}


def random_records(count, seed=2020):
    rng = random.Random(seed)
    records = []
    for _ in range(count):
        name = "".join(rng.choice("abcdefghijklmnopqrstuvwxyzé ") for _ in range(rng.randrange(3, 20)))
        record = {"id": rng.randrange(-(10**6), 10**12), "name": name}
        if rng.random() < 0.6:
            record["email"] = f"{name.replace(' ', '.')}@{rng.choice(WORDS)}.example"
        record["tags"] = [rng.choice(WORDS) for _ in range(rng.randrange(5))]
        record["score"] = rng.uniform(-1000.0, 1000.0)
        records.append(record)
    return records


class Geometry(TypedDict):
    type: str
    coordinates: list[list[list[float]]]


class FeatureProperties(TypedDict):
    name: str


class Feature(TypedDict):
    type: str
    properties: FeatureProperties
    geometry: Geometry


class FeatureCollection(TypedDict):
    type: str
    features: list[Feature]


COORDINATES_SPEC = {
    "type": str,
    "features": list[{
        "type": str,
        "properties": {"name": str},
        "geometry": {"type": str, "coordinates": list[list[list[float]]]},
    }],
}


def coordinates_document(points, seed=2021):
    """About `points` coordinate pairs in polygons of 50-2,000 points."""
    rng = random.Random(seed)
    features = []
    while points > 0:
        ring_length = min(points, rng.randrange(50, 2000))
        points -= ring_length
        lon, lat = rng.uniform(-140.0, -50.0), rng.uniform(42.0, 83.0)
        ring = [[lon + rng.uniform(-2.0, 2.0), lat + rng.uniform(-2.0, 2.0)] for _ in range(ring_length)]
        features.append({"type": "Feature", "properties": {"name": f"region {len(features)}"},
                         "geometry": {"type": "Polygon", "coordinates": [ring]}})
    return json.dumps({"type": "FeatureCollection", "features": features}).encode()


class PostUser(TypedDict):
    id: int
    screen_name: str
    name: str
    description: str
    followers_count: int


class Hashtag(TypedDict):
    text: str
    indices: list[int]


class Entities(TypedDict):
    hashtags: list[Hashtag]


class Post(TypedDict):
    id: int
    created_at: str
    text: str
    lang: str
    in_reply_to: int | None
    retweet_count: int
    favorited: bool
    user: PostUser
    entities: Entities


class Timeline(TypedDict):
    statuses: list[Post]


TIMELINE_SPEC = {
    "statuses": list[{
        "id": int,
        "created_at": str,
        "text": str,
        "lang": str,
        "in_reply_to": int | None,
        "retweet_count": int,
        "favorited": bool,
        "user": {"id": int, "screen_name": str, "name": str, "description": str, "followers_count": int},
        "entities": {"hashtags": list[{"text": str, "indices": list[int]}]},
    }],
}

TEXT_PIECES = ["hello", "world", "“quoted”", '"plain quotes"', "back\\slash", "line\nbreak", "tab\there",
               "東京の天気は晴れです", "今日は良い日", "😀🎉", "🚀 launch", "naïve café", "Ελληνικά",
               "русский текст", "a/b/c", "https://example.com/path?q=1&r=2", "\u00a0nbsp", "emoji 👍🏽"]


def random_text(rng, words):
    return " ".join(rng.choice(TEXT_PIECES) for _ in range(words))


def timeline_document(posts, seed=2022):
    """Posts of 20-60 text pieces; every other one written with \\u escapes
    for all non-ASCII text, the others as raw UTF-8."""
    rng = random.Random(seed)
    written = []
    for index in range(posts):
        post = {
            "id": rng.randrange(10**17, 10**18),
            "created_at": "Sun Aug 31 00:29:15 +0000 2014",
            "text": random_text(rng, rng.randrange(20, 60)),
            "lang": rng.choice(["ja", "en", "es", "ru"]),
            "in_reply_to": rng.choice([None, rng.randrange(10**9)]),
            "retweet_count": rng.randrange(1000),
            "favorited": rng.random() < 0.5,
            "user": {"id": rng.randrange(10**9), "screen_name": f"user_{index}", "name": random_text(rng, 2),
                     "description": random_text(rng, rng.randrange(5, 25)), "followers_count": rng.randrange(10**6)},
            "entities": {"hashtags": [{"text": rng.choice(TEXT_PIECES), "indices": [i, i + 5]}
                                      for i in range(rng.randrange(4))]},
        }
        written.append(json.dumps(post, ensure_ascii=index % 2 == 0))
    return ('{"statuses": [' + ", ".join(written) + "]}").encode()


class Event(TypedDict):
    id: int
    name: str
    logo: str | None
    subTopicIds: list[int]
    topicIds: list[int]


class Price(TypedDict):
    amount: int
    audienceSubCategoryId: int
    seatCategoryId: int


class Area(TypedDict):
    areaId: int
    blockIds: list[int]


class SeatCategory(TypedDict):
    areas: list[Area]
    seatCategoryId: int


class Performance(TypedDict):
    id: int
    eventId: int
    prices: list[Price]
    seatCategories: list[SeatCategory]
    start: int
    venueCode: str


class Catalogue(TypedDict):
    events: dict[str, Event]
    performances: list[Performance]


CATALOGUE_SPEC = {
    "events": dict[str, {"id": int, "name": str, "logo": str | None, "subTopicIds": list[int],
                         "topicIds": list[int]}],
    "performances": list[{
        "id": int,
        "eventId": int,
        "prices": list[{"amount": int, "audienceSubCategoryId": int, "seatCategoryId": int}],
        "seatCategories": list[{"areas": list[{"areaId": int, "blockIds": list[int]}], "seatCategoryId": int}],
        "start": int,
        "venueCode": str,
    }],
}


def catalogue_document(performances, seed=2023):
    rng = random.Random(seed)
    event_ids = [138586341 + i * 7 for i in range(max(1, performances // 5))]
    events = {str(i): {"id": i, "name": f"event {i}", "logo": rng.choice([None, f"/images/{i}.jpg"]),
                       "subTopicIds": rng.sample(range(337184262, 337184300), 3),
                       "topicIds": rng.sample(range(324846098, 324846110), 2)} for i in event_ids}
    shows = []
    for index in range(performances):
        categories = [rng.randrange(338937000, 338938000) for _ in range(rng.randrange(1, 5))]
        shows.append({
            "id": 339887544 + index,
            "eventId": rng.choice(event_ids),
            "prices": [{"amount": rng.randrange(10, 300) * 1000, "audienceSubCategoryId": 337100890,
                        "seatCategoryId": category} for category in categories],
            "seatCategories": [{"areas": [{"areaId": rng.randrange(205705993, 205706010), "blockIds": []}
                                          for _ in range(rng.randrange(1, 6))],
                                "seatCategoryId": category} for category in categories],
            "start": 1372701600000 + index * 86_400_000,
            "venueCode": "PLEYEL_PLEYEL",
        })
    return json.dumps({"events": events, "performances": shows}).encode()
