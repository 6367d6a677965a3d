#!/usr/bin/env bash
# Counts the #include lines of src/ from folder to folder and from library to library (the
# layers, as the build in BUILD_DIR places each file), names every pair of folders or libraries
# that include each other (an include loop), and every folder whose sources the build puts in
# more than one library.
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
  # The folder below src/ ("export/core", "platform/media"); a file of src/ itself is its own.
  function folder(file) {
    sub(/^src\//, "", file)
    if (file !~ /\//) return file
    sub(/\/[^\/]*$/, "", file)
    return file
  }
  $1 == "H" { header[$2] = $3; library[$3] = $4; next }
  $1 == "S" { library[$2] = $3; if (!((folder($2), $3) in seen)) { seen[folder($2), $3]; kinds[folder($2)]++ } next }
  $1 == "I" { from[++n] = $2; name[n] = $3 }
  END {
    for (i = 1; i <= n; i++) {
      if (!(name[i] in header)) continue            # the generated buildinfo.h
      to = header[name[i]]
      a = folder(from[i]); b = folder(to)
      if (a != b) folders[a " -> " b]++
      la = (from[i] in library) ? library[from[i]] : "?"; lb = library[to]
      if (la != lb) libraries[la " -> " lb]++
    }
    print "Includes from folder to folder:"
    report(folders)
    print ""
    print "Includes from library to library:"
    report(libraries)
    print ""
    shared = ""
    for (f in kinds)
      if (kinds[f] > 1) shared = shared "  " f "\n"
    printf "Folders holding more than one library:\n%s", shared == "" ? "  none\n" : shared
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
