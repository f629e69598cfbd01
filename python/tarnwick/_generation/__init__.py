"""Building hypothesis strategies from a validator's term; the public entry
points are in `tarnwick.strategies`. Every module here imports hypothesis, so
nothing outside `tarnwick.strategies` imports this package."""
