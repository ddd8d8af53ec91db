#!/usr/bin/env bash
# Each folder under src/ includes only folders below it:
# crypt < io < routines < judge < formats < run < forms < ui, and cli beside ui; main.cpp may include all.
# Usage: include_order.sh PATH/TO/src
set -uo pipefail
src=$1
order=(crypt io routines judge formats run forms ui)
rank() {
    local index
    [ "$1" = cli ] && { echo 7; return; }  # beside ui: the run and below, never a window
    for index in "${!order[@]}"; do [ "${order[$index]}" = "$1" ] && { echo "$index"; return; }; done
    echo unknown
}
wrong=0
for folder in "$src"/*/; do
    name=$(basename "$folder")
    own=$(rank "$name")
    [ "$own" = unknown ] && { echo "unknown folder src/$name"; wrong=1; continue; }
    while IFS=: read -r file line text; do
        included=$(printf '%s' "$text" | sed -n 's/^#include "\([a-z]*\)\/.*/\1/p')
        [ -n "$included" ] || continue
        other=$(rank "$included")
        if [ "$other" = unknown ] || [ "$other" -gt "$own" ] ||
           { [ "$name" = cli ] && [ "$included" != cli ] && [ "$other" -ge 6 ]; } ||
           { [ "$included" = cli ] && [ "$name" != cli ]; }; then
            echo "${file#"$src"/}:$line includes $included/"
            wrong=1
        fi
    done < <(grep -rn '^#include "' "$folder")
done
[ "$wrong" -eq 0 ] && echo "every include goes down the layers"
exit "$wrong"
