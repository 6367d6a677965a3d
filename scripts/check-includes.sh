#!/usr/bin/env bash
# Fails when a tracked C++ file has a quoted #include that does not name its folder: each one is
# the header's path from the top of its tree (src/, tests/, bench/ or tools/), never a bare file
# name, nor a path through "." or "..". A bare name would be found beside the including file
# whatever layer that file lies in; a named folder is found only where the build shows it.
set -euo pipefail
cd "$(dirname "$0")/.."

# Made by the build, not kept in the tree: the version and settings
# (src/platform/base/buildinfo.h.in), and the code moc writes for a file's own classes.
generated='^(buildinfo\.h|.*\.moc)$'

if ! git ls-files -z '*.cpp' '*.h' | xargs -0 awk -v generated="$generated" '
  function exists(path,    line, found) {
    found = (getline line < path) >= 0
    close(path)
    return found
  }
  function namesItsFolder(name,    root) {
    if (name !~ /\//) return 0
    if (("/" name "/") ~ /\/\.\.?\//) return 0
    split("src tests bench tools", roots, " ")
    for (root in roots)
      if (exists(roots[root] "/" name)) return 1
    return 0
  }
  /^[ \t]*#[ \t]*include[ \t]*"/ {
    name = $0
    sub(/^[^"]*"/, "", name)
    sub(/".*/, "", name)
    if (name !~ generated && !namesItsFolder(name)) {
      printf "%s:%d: #include \"%s\" does not name its folder\n", FILENAME, FNR, name > "/dev/stderr"
      failed = 1
    }
  }
  END { exit failed }
'; then
  exit 1
fi
