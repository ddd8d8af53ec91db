#!/usr/bin/env bash
# The scripts a newcomer starts with, each in a copy of its own with stand-ins for apt-get,
# dpkg-query, sudo, id, cmake and ctest on a PATH that holds nothing else: which packages
# install-deps asks for, as root without sudo and as a user through sudo; what scripts/run
# builds and whether it stops without a display; the closing line of scripts/test. Then
# the real CMake: a build folder made as scripts/run makes it holds no test or benchmark,
# and the program's target brings its translation and help pages.
# Usage: newcomer_scripts_test.sh SOURCE_FOLDER
set -uo pipefail
source=$1
source "$(dirname "$0")/checks.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A folder of tools: the real ones named, and stand-ins that note each call in $work/calls.
tools() {  # folder, real tools...
    local folder=$1
    shift
    mkdir -p "$folder"
    for tool in bash env grep sed cat dirname basename mktemp rm tee tail nproc mkdir true "$@"; do
        ln -sf "$(type -P "$tool")" "$folder/$tool"
    done
    cat >"$folder/apt-get" <<'EOF'
#!/bin/sh
echo "apt-get $* (DEBIAN_FRONTEND=${DEBIAN_FRONTEND:-})" >>"$CALLS"
EOF
    # Installed: whatever the file $INSTALLED lists.
    cat >"$folder/dpkg-query" <<'EOF'
#!/bin/sh
for last; do :; done
grep -qx "$last" "$INSTALLED" 2>/dev/null && printf 'install ok installed'
EOF
    cat >"$folder/id" <<'EOF'
#!/bin/sh
echo "$USER_ID"
EOF
    cat >"$folder/cmake" <<'EOF'
#!/bin/sh
echo "cmake $*" >>"$CALLS"
[ -z "${CMAKE_FAILS:-}" ]
EOF
    chmod +x "$folder/apt-get" "$folder/dpkg-query" "$folder/id" "$folder/cmake"
}

# sudo as the real one is configured by default: the environment does not pass through.
with_sudo() {  # folder
    cat >"$1/sudo" <<'EOF'
#!/bin/sh
echo "sudo" >>"$CALLS"
while [ "${1#-}" != "$1" ]; do shift; done
exec env -i PATH="$PATH" CALLS="$CALLS" "$@"
EOF
    chmod +x "$1/sudo"
}

tools "$work/bare"
tools "$work/with-sudo"
with_sudo "$work/with-sudo"
export CALLS=$work/calls INSTALLED=$work/installed
: >"$INSTALLED"

# Runs one of the scripts, copied into a tree of its own, with the given tools and user.
run_script() {  # tools folder, user id, script and its arguments
    local folder=$1 user=$2
    shift 2
    rm -f "$CALLS"
    : >>"$CALLS"
    env -i PATH="$folder" CALLS="$CALLS" INSTALLED="$INSTALLED" USER_ID="$user" \
        ${DISPLAY_FOR_RUN:+DISPLAY=$DISPLAY_FOR_RUN} ${ENVIRONMENT:-} \
        "$work/tree/scripts/$@" >"$work/out" 2>&1
}

fresh_tree() {
    rm -rf "$work/tree"
    mkdir -p "$work/tree/scripts"
    cp "$source/scripts/install-deps" "$source/scripts/build" "$source/scripts/run" \
        "$source/scripts/test" "$work/tree/scripts/"
}

# The packages of one of install-deps' lists, one a line.
listed() {  # the list's name
    sed -n "/^$1=(/,/^)/p" "$source/scripts/install-deps" | grep -v '=\|^)' | tr -s ' ' '\n' |
        grep .
}

installs() { grep -q "^apt-get install .* $1\( \|\$\)" "$CALLS"; }
installs_none_of() {
    for package; do installs "$package" && return 1; done
    return 0
}

echo "== install-deps"
fresh_tree
program_packages=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-l10n-tools nettle-dev
    libssl-dev libsodium-dev libzxcvbn-dev qt6-translations-l10n)
test_packages=(libgtest-dev clang xvfb xdotool lintian gdb strace weston python3-pyatspi
    python3-nacl clang-format dpkg-dev)

run_script "$work/bare" 0 install-deps run
check "as root without sudo, run: exit 0" is $? 0
check "apt-get is called itself, not through sudo" sh -c "! grep -q sudo '$CALLS'"
check "the package lists are brought up to date first" grep -q '^apt-get update' <(head -1 "$CALLS")
for package in "${program_packages[@]}"; do
    check "run asks for $package" installs "$package"
done
check "run asks for no test tool" installs_none_of "${test_packages[@]}"
check "apt-get asks no question" grep -q '^apt-get install -y .*(DEBIAN_FRONTEND=noninteractive)$' "$CALLS"
check "and leaves out what the packages only recommend" \
    grep -q '^apt-get install .* --no-install-recommends ' "$CALLS"

run_script "$work/bare" 0 install-deps
check "as root, everything: exit 0" is $? 0
check "everything comes with what the packages recommend, as in CI before" \
    sh -c "! grep -q -- --no-install-recommends '$CALLS'"
for package in "${program_packages[@]}" "${test_packages[@]}"; do
    check "everything includes $package" installs "$package"
done

run_script "$work/with-sudo" 1000 install-deps run
check "as a user with sudo: exit 0" is $? 0
check "apt-get goes through sudo" is "$(grep -c '^sudo$' "$CALLS")" 2
check "and still asks no question" \
    grep -q '^apt-get install -y .*(DEBIAN_FRONTEND=noninteractive)$' "$CALLS"

run_script "$work/bare" 1000 install-deps run
check "as a user without sudo: exit 1" is $? 1
check "nothing is called" sh -c "! grep -q apt-get '$CALLS'"
check "the missing packages are named" grep -q '^Missing: .*qt6-base-dev' "$work/out"

run_script "$work/bare" 0 install-deps nonsense
check "an unknown choice: exit 2" is $? 2

listed run_packages >"$INSTALLED"
run_script "$work/bare" 1000 install-deps run
check "with everything there, even without sudo: exit 0" is $? 0
check "and apt-get is not called" is "$(cat "$CALLS")" ""
: >"$INSTALLED"

# Every name is one this system's apt knows, so that a misspelt package fails here.
unknown=()
for package in $(listed run_packages) $(listed test_packages); do
    apt-cache show "$package" >/dev/null 2>&1 || unknown+=("$package")
done
check "apt knows every package named (unknown: ${unknown[*]:-none})" is "${#unknown[@]}" 0

echo "== scripts/run"
fresh_tree
mkdir -p "$work/tree/build"
cat >"$work/tree/build/nachtwache" <<'EOF'
#!/bin/sh
for argument; do echo "nachtwache [$argument]" >>"$CALLS"; done
EOF
chmod +x "$work/tree/build/nachtwache"
listed run_packages >"$INSTALLED"

run_script "$work/bare" 0 run Brief.txt
check "without a display: exit 1" is $? 1
check "nothing is built or started" is "$(cat "$CALLS")" ""
check "it says a display is needed" grep -q 'no display' "$work/out"
check "and names the terminal twin" grep -q 'build/nachtwache-cli' "$work/out"

DISPLAY_FOR_RUN=:7 run_script "$work/bare" 0 run "Mein Bericht.pdf"
check "with a display: exit 0" is $? 0
check "a new build folder is made without tests, benchmarks and debug information" \
    grep -q '^cmake -S .* -DBUILD_TESTING=OFF -DNACHTWACHE_BENCHMARKS=OFF -DNACHTWACHE_DEBUG_INFO=OFF$' \
    "$CALLS"
check "only the program, its translation and its help pages are built" \
    grep -qx "cmake --build $work/tree/build --parallel [0-9]* --target nachtwache translations help_pages" \
    "$CALLS"
check "then the program runs on the file, its name as one argument" \
    is "$(tail -1 "$CALLS")" "nachtwache [Mein Bericht.pdf]"

touch "$work/tree/build/CMakeCache.txt"
DISPLAY_FOR_RUN=:7 run_script "$work/bare" 0 run Brief.txt
check "an existing build folder keeps its settings" sh -c "! grep -q '^cmake -S' '$CALLS'"
check "and still only the program's targets are built" \
    grep -q -- '--target nachtwache translations help_pages$' "$CALLS"

ENVIRONMENT=CMAKE_FAILS=1 DISPLAY_FOR_RUN=:7 run_script "$work/bare" 0 run Brief.txt
check "a failed build: exit 1 and no program" sh -c "[ $? -eq 1 ] && ! grep -q '^nachtwache ' '$CALLS'"

run_script "$work/bare" 0 build
check "scripts/build alone: exit 0" is $? 0
check "turns the tests, benchmarks and debug information on, also in a folder made by scripts/run" \
    grep -q '^cmake -S .* -DBUILD_TESTING=ON -DNACHTWACHE_BENCHMARKS=ON -DNACHTWACHE_DEBUG_INFO=ON$' \
    "$CALLS"
check "and builds everything" grep -qx "cmake --build $work/tree/build --parallel [0-9]*" "$CALLS"
: >"$INSTALLED"

echo "== the closing line of scripts/test"
# ctest's closing lines for 740 tests with the given failures and skipped tests.
ctest_output() {  # failed, skipped
    local passed=$((740 - $1))
    echo "$((passed * 100 / 740))% tests passed, $1 tests failed out of 740"
    echo
    echo "Total Test time (real) = 100.00 sec"
    if [ "$2" -gt 0 ]; then
        echo
        echo "The following tests did not run:"
        for n in $(seq "$2"); do printf '\t%3d - skipped_%d (Skipped)\n' "$n" "$n"; done
    fi
    if [ "$1" -gt 0 ]; then
        echo
        echo "The following tests FAILED:"
        for n in $(seq "$1"); do printf '\t%3d - failed_%d (Failed)\n' "$n" "$n"; done
        echo "Errors while running CTest"
    fi
}

# One row: the ordinary and the sanitized suite's failures and skipped tests, whether the
# build, the fuzzers and the package check succeed, the user, sudo, and what must come out.
summary_row() {  # plain_failed plain_skipped asan_failed asan_skipped build fuzz package user tools demand status line
    local folder=$work/summary-tools
    rm -rf "$folder" "$work/tree"
    fresh_tree
    tools "$folder"
    [ "${10}" = with-sudo ] && with_sudo "$folder"
    for suite in build:"$1 $2" build-asan:"$3 $4"; do
        ctest_output ${suite#*:} >"$work/${suite%%:*}.ctest"
    done
    cat >"$folder/ctest" <<EOF
#!/bin/sh
cat "$work/\$(basename "\$PWD").ctest"
grep -q 'tests FAILED' "$work/\$(basename "\$PWD").ctest" && exit 8
exit 0
EOF
    printf '#!/bin/sh\nexit %s\n' "$5" >"$work/tree/scripts/build"
    printf '#!/bin/sh\nfor t in a b c d e f; do echo "fuzzing $t for 15 s"; done\nexit %s\n' \
        "$6" >"$work/tree/scripts/fuzz"
    if [ "$7" = 0 ]; then
        printf '#!/bin/sh\necho ok: one\necho "41 passed, 0 failed"\n' >"$work/tree/scripts/package-check"
    else
        printf '#!/bin/sh\necho "39 passed, 2 failed"\nexit 1\n' >"$work/tree/scripts/package-check"
    fi
    chmod +x "$folder/ctest" "$work/tree/scripts/"*
    mkdir -p "$work/tree/build" "$work/tree/build-asan"
    ENVIRONMENT=${11} run_script "$folder" "$8" test
    local status=$?
    check "scripts/test, $9: exit ${12}" is "$status" "${12}"
    check "scripts/test, $9: its last line" is "$(tail -1 "$work/out")" "${13}"
}

pass="ordinary build 740/740 passed · sanitizer build 740/740 passed · fuzz targets 6 run, no crash"
summary_row 0 0 0 0 0 0 0 0 "all passing as root" bare "" 0 \
    "Summary: $pass · package check passed (41 passed, 0 failed)"
summary_row 2 1 0 3 0 0 0 0 "failures and skipped tests" bare "" 1 \
    "Summary: ordinary build 737/740 passed (1 skipped) · sanitizer build 737/740 passed (3 skipped) · fuzz targets 6 run, no crash · package check passed (41 passed, 0 failed)"
summary_row 0 0 0 0 1 0 0 0 "the build failing" bare "" 1 \
    "Summary: ordinary build not built · sanitizer build not built · fuzz targets not run · package check not run"
summary_row 0 0 0 0 0 1 0 0 "a fuzzer crashing" bare "" 1 \
    "Summary: ordinary build 740/740 passed · sanitizer build 740/740 passed · fuzz targets 6 run, FAILED · package check passed (41 passed, 0 failed)"
summary_row 0 0 0 0 0 0 1 0 "the package check failing" bare "" 1 \
    "Summary: $pass · package check FAILED (39 passed, 2 failed)"
summary_row 0 0 0 0 0 0 0 1000 "a user without sudo" bare "" 0 \
    "Summary: $pass · package check skipped (needs root or sudo without a password)"
summary_row 0 0 0 0 0 0 0 1000 "a user with sudo" with-sudo "" 0 \
    "Summary: $pass · package check passed (41 passed, 0 failed)"
summary_row 0 0 0 0 0 0 0 1000 "CI demanding the package check" bare NACHTWACHE_PACKAGE_CHECK=1 0 \
    "Summary: $pass · package check passed (41 passed, 0 failed)"

echo "== a build folder as scripts/run makes it"
cmake -S "$source" -B "$work/run-build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DBUILD_TESTING=OFF -DNACHTWACHE_BENCHMARKS=OFF -DNACHTWACHE_DEBUG_INFO=OFF \
    >"$work/configure.log" 2>&1
check "it is configured" is $? 0
ninja -C "$work/run-build" -t targets all >"$work/targets" 2>/dev/null
lacks_target() { ! grep -qE "(^|/)$1: " "$work/targets"; }
for target in core_tests gui_tests cli_tests fault_tests replay_judge bench_transfer corpus_check; do
    check "it has no target $target" lacks_target "$target"
done
check "but the program's" grep -q '^nachtwache: ' "$work/targets"
ninja -C "$work/run-build" -t commands nachtwache >"$work/commands" 2>/dev/null
check "the program's target compiles its English translation" grep -q 'nachtwache_en.qm' "$work/commands"
check "and puts the help pages beside it" grep -q 'help/hilfe' "$work/commands"
check "without debug information" sh -c "grep -q -- '-g0' '$work/commands'"
check "and builds nothing from tests/ or bench/" sh -c "! grep -qE '/(tests|bench)/' '$work/commands'"
finish
