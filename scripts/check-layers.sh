#!/usr/bin/env bash
# Holds every #include of the two libraries to their layers. Each library's
# folders are its layers, from the top:
#
#   exports -> flows -> channels (payment) / adapters (insurance) -> forms
#           -> hospital -> context
#
# and below both libraries the shared folders common, db, ui and platform.
# A file may include its own layer and the layers below it, never one above;
# neither library includes the other's folders (only its public header); the
# shared folders include no library folder. Prints every offending line as
# file:line and fails when there is one.
#
#   scripts/check-layers.sh [SOURCE_ROOT]
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root/src"

find paxtide medtide common db ui platform -type f \( -name '*.h' -o -name '*.cpp' \) | sort |
  xargs awk '
    BEGIN {
      rank["exports"] = 6; rank["flows"] = 5; rank["channels"] = 4; rank["adapters"] = 4
      rank["forms"] = 3; rank["hospital"] = 2; rank["context"] = 1
      shared["common"] = 1; shared["db"] = 1; shared["ui"] = 1; shared["platform"] = 1
      bad = 0
    }
    FNR == 1 {
      n = split(FILENAME, part, "/")
      lib = part[1]; layer = (n > 2) ? part[2] : ""
      if ((lib == "paxtide" || lib == "medtide") && !(layer in rank)) {
        printf "src/%s: not inside a layer folder of %s (%s)\n", FILENAME, lib, "exports flows channels|adapters forms hospital context"
        bad = 1
      }
    }
    /^[ \t]*#[ \t]*include[ \t]*"/ {
      inc = $0
      sub(/^[^"]*"/, "", inc); sub(/".*$/, "", inc)
      m = split(inc, ipart, "/")
      if (m < 2) next
      ilib = ipart[1]; ilayer = ipart[2]
      if (ilib != "paxtide" && ilib != "medtide") next
      if (lib in shared) {
        printf "src/%s:%d: the shared folder %s includes the library folder %s (%s)\n", FILENAME, FNR, lib, ilib, inc
        bad = 1
      } else if (ilib != lib) {
        printf "src/%s:%d: %s includes the other library'"'"'s folder %s\n", FILENAME, FNR, lib, inc
        bad = 1
      } else if (!(ilayer in rank)) {
        printf "src/%s:%d: %s is not inside a layer folder\n", FILENAME, FNR, inc
        bad = 1
      } else if ((layer in rank) && rank[ilayer] > rank[layer]) {
        printf "src/%s:%d: %s (layer %s) includes %s of the layer %s above it\n", FILENAME, FNR, lib, layer, inc, ilayer
        bad = 1
      }
    }
    END { exit bad }
  ' && echo "layers: every include points to its own layer or one below"
