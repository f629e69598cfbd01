"""The small native stack that deep-term tests run their threads on: 256 KiB,
and eight times that under AddressSanitizer, whose guard zones make every
native frame larger (the native layer scales its own stack bounds alike)."""

import os

SANITIZED = "libasan" in os.environ.get("LD_PRELOAD", "")
SMALL_STACK = 256 * 1024 * (8 if SANITIZED else 1)
