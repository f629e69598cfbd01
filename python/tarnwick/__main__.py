"""``python -m tarnwick``: the command line (see ``tarnwick.cli``)."""

from tarnwick.cli import main

if __name__ == "__main__":
    raise SystemExit(main())
