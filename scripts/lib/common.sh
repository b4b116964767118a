# Shared by scripts/run and scripts/test: install what is missing, then configure and build.
# Sourced, not run. SOLVANE_BUILD_DIR and SOLVANE_SANITIZE select a second build (the CI's
# sanitizer run); the default is build/.

SOLVANE_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
SOLVANE_BUILD_DIR=${SOLVANE_BUILD_DIR:-$SOLVANE_ROOT/build}
SOLVANE_SANITIZE=${SOLVANE_SANITIZE:-OFF}

solvane_missing_packages() {
  local pkg missing=()
  while read -r pkg; do
    pkg=${pkg%%#*}
    pkg=${pkg//[[:space:]]/}
    [ -n "$pkg" ] || continue
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$pkg")
    fi
  done < "$SOLVANE_ROOT/scripts/lib/packages.txt"
  echo "${missing[@]}"
}

solvane_install_packages() {
  local missing
  missing=$(solvane_missing_packages)
  [ -n "$missing" ] || return 0
  echo "Installing Debian packages: $missing"
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    sudo=(sudo)
  fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -q || return 1
  # shellcheck disable=SC2086
  "${sudo[@]}" apt-get install -y -q --no-install-recommends $missing
}

solvane_build() {
  if [ ! -f "$SOLVANE_BUILD_DIR/build.ninja" ]; then
    cmake -S "$SOLVANE_ROOT" -B "$SOLVANE_BUILD_DIR" -G Ninja \
      -DSOLVANE_SANITIZE="$SOLVANE_SANITIZE" || return 1
  fi
  # Qt's moc step does not notice a source file that appeared since the last build (the glob
  # is re-run, the moc list is not), so a changed file list forces it to look again.
  local sources
  sources=$(cd "$SOLVANE_ROOT" && find src tests bench docs -name '*.h' -o -name '*.cpp' 2>/dev/null \
            | sort | md5sum)
  if [ "$(cat "$SOLVANE_BUILD_DIR/.solvane-sources" 2>/dev/null)" != "$sources" ]; then
    find "$SOLVANE_BUILD_DIR" -path '*_autogen/timestamp' -delete
  fi
  cmake --build "$SOLVANE_BUILD_DIR" -j "$(nproc)" || return 1
  echo "$sources" >"$SOLVANE_BUILD_DIR/.solvane-sources"
}
