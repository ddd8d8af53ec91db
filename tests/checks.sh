# Checks that count, shared by the scripts that drive the real programs. Source it; it
# keeps the tally in $checks and $failures.

failures=0
checks=0

check() {  # description, then a command that must succeed
    local description=$1
    shift
    checks=$((checks + 1))
    if "$@"; then
        echo "ok: $description"
    else
        echo "FAILED: $description"
        failures=$((failures + 1))
    fi
}

same() { cmp -s "$1" "$2"; }
is() { [ "$1" = "$2" ]; }
absent() { [ ! -e "$1" ]; }

# Ends the script with the closing line and the verdict.
finish() {
    echo "$((checks - failures)) passed, $failures failed"
    [ "$failures" -eq 0 ]
}
