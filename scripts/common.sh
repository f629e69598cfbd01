# Shared set-up for the developer scripts: find the interpreter, make its
# virtual environment, install the pinned tools. Sourced, not run.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
PYTHON="${PYTHON:-python3.13}"

# Resolve an interpreter name such as python3.11 even where pyenv only
# shims it for a version that is not selected globally.
resolve_python() {
  local name="$1"
  if "$name" -c 'pass' >/dev/null 2>&1; then command -v "$name"; return; fi
  if command -v pyenv >/dev/null 2>&1; then
    local minor="${name#python}" version
    for version in $(pyenv versions --bare 2>/dev/null | grep -E "^${minor//./\\.}(\.|$)" | sort -V -r); do
      local candidate; candidate="$(pyenv root)/versions/$version/bin/$name"
      if [ -x "$candidate" ]; then echo "$candidate"; return; fi
    done
  fi
  echo "cannot find interpreter $name" >&2; return 1
}

PYTHON_BIN="$(resolve_python "$PYTHON")"
# 3.13 or, for a free-threaded interpreter, 3.13t: each gets its own venv.
PY_TAG="$("$PYTHON_BIN" -c 'import sys, sysconfig
print(f"{sys.version_info[0]}.{sys.version_info[1]}" + ("t" if sysconfig.get_config_var("Py_GIL_DISABLED") else ""))')"
VENV="$ROOT/.venv-$PY_TAG"

# REQUIREMENTS names another pin file (scripts/free_threaded uses its own).
ensure_venv() {
  if [ ! -x "$VENV/bin/python" ]; then "$PYTHON_BIN" -m venv "$VENV"; fi
  "$VENV/bin/python" -m pip install -q --disable-pip-version-check -r "${REQUIREMENTS:-$ROOT/requirements-dev.txt}"
}

# Build and install the package into the venv; the build tree under build/
# persists, so a rebuild after a small change only recompiles what changed.
install_package() {
  "$VENV/bin/python" -m pip install -q --disable-pip-version-check --no-build-isolation "$ROOT"
}

# Apt packages the C++ tests, benchmarks and fuzz targets need.
ensure_system_packages() {
  local missing=()
  for pkg in g++ libgtest-dev clang libclang-rt-14-dev unicode-data; do
    dpkg -s "$pkg" >/dev/null 2>&1 || missing+=("$pkg")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    local sudo=""; [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
  fi
}
