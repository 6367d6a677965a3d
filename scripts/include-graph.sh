#!/usr/bin/env bash
# Counts the #include lines of src/ from room to room (the folders; a folder whose files lie in
# two layers, as export/ and platform/ do, counts as one room per layer) and from library to
# library (the layers, as the build in BUILD_DIR places each file), and names every pair of rooms
# or libraries that include each other: an include loop.
#   scripts/include-graph.sh [BUILD_DIR]     (default: build, configured and built)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
[[ -f "$build/compile_commands.json" && -d "$build/layers" ]] ||
  { echo "no configured build in $build" >&2; exit 1; }

table=$(mktemp)
trap 'rm -f "$table"' EXIT

# The headers: "H <include name> <file> <library>", one per link in a library's header folder.
for folder in "$build"/layers/*/; do
  library=$(basename "$folder")
  (cd "$folder" && find . -name '*.h' | sed 's|^\./||') | while read -r name; do
    echo "H $name $(realpath --relative-to=. "$folder/$name") $library"
  done
done >>"$table"

# The sources: "S <file> <library>", from the compile commands (the object's folder names it).
awk -v here="$PWD/" '
  /"command":/ { library = ""
                 if (match($0, /CMakeFiles\/[A-Za-z0-9_]+\.dir\//))
                   library = substr($0, RSTART + 11, RLENGTH - 16) }
  /"file":/    { file = $0; sub(/.*"file": *"/, "", file); sub(/".*/, "", file)
                 if (index(file, here "src/") == 1 && library != "")
                   print "S", substr(file, length(here) + 1), library }
' "$build/compile_commands.json" >>"$table"

# The includes: "I <file> <include name>".
grep -rHo --include='*.cpp' --include='*.h' '^#include "[^"]*"' src |
  sed 's|:#include "| |; s|"$||; s|^|I |' >>"$table"

awk '
  function folder(file) {
    sub(/^src\//, "", file)
    if (file !~ /\//) return file
    if (file ~ /^platform\/(media|quicktime)\//) { split(file, p, "/"); return p[1] "/" p[2] }
    split(file, p, "/"); return p[1]
  }
  # export/ gives "export core" and "export run"; platform/ "platform base", "platform" and
  # "platform (atomicfile)".
  function room(file,    f, short) {
    f = folder(file)
    if (layers[f] < 2 || !(file in library)) return f
    short = library[file]; sub(/^kelvory_/, "", short)
    if (short == f) return f
    if (index(short, f) == 1) return f " " substr(short, length(f) + 1)
    return f " (" short ")"
  }
  $1 == "H" { header[$2] = $3; library[$3] = $4; next }
  $1 == "S" { library[$2] = $3; next }
  $1 == "I" { from[++n] = $2; name[n] = $3 }
  END {
    for (file in library)
      if (!((folder(file), library[file]) in seen)) { seen[folder(file), library[file]]; layers[folder(file)]++ }
    for (i = 1; i <= n; i++) {
      if (!(name[i] in header)) continue            # the generated buildinfo.h, a same-folder name
      to = header[name[i]]
      a = room(from[i]); b = room(to)
      if (a != b) rooms[a " -> " b]++
      la = (from[i] in library) ? library[from[i]] : "?"; lb = library[to]
      if (la != lb) libraries[la " -> " lb]++
    }
    print "Includes from room to room:"
    report(rooms)
    print ""
    print "Includes from library to library:"
    report(libraries)
  }
  function report(counts,    pair, parts, back, loops) {
    for (pair in counts) printf "  %-44s %3d\n", pair, counts[pair] | "sort"
    close("sort")
    loops = ""
    for (pair in counts) {
      split(pair, parts, " -> ")
      back = parts[2] " -> " parts[1]
      if ((back in counts) && parts[1] < parts[2]) loops = loops "  " parts[1] " <-> " parts[2] "\n"
    }
    printf "Loops:\n%s", loops == "" ? "  none\n" : loops
  }
' "$table"
