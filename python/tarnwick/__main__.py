"""``python -m tarnwick``: the command line (see the package ``tarnwick.cli``)."""

from tarnwick.cli import main

if __name__ == "__main__":
    raise SystemExit(main())
