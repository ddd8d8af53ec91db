# Shared by the scripts that drive the real program in a real X server: a private
# Xvfb, private settings and runtime folders, checks that count, and a user who types.
# Source it after setting $program; it sets $work, $DISPLAY and the XDG folders.

work=$(mktemp -d)

cleanup() {
    [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"

export XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR" "$work/files"
chmod 700 "$XDG_RUNTIME_DIR"

# -noreset: without it the server resets when its last client leaves, and the next
# program's connection fails now and then.
exec 3>"$work/display"
Xvfb -displayfd 3 -noreset -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(cat "$work/display")
# A German keyboard, as our users have: xdotool types "Ä" as "ä" on a layout without it.
setxkbmap -display "$DISPLAY" de

# Polls until the command succeeds, for at most ten seconds.
wait_until() {
    for _ in $(seq 200); do "$@" && return 0; sleep 0.05; done
    return 1
}

# The visible window of the process whose title is exactly the given one; waits up to
# twenty seconds for it.
find_window() {  # pid, title; a password dialog adds " – FILE" to its title
    local name
    for _ in $(seq 200); do
        for candidate in $(xdotool search --onlyvisible --pid "$1" --name . 2>/dev/null); do
            name=$(xdotool getwindowname "$candidate")
            if [ "$name" = "$2" ] || [[ "$name" == "$2 – "* ]]; then
                echo "$candidate"
                return 0
            fi
        done
        kill -0 "$1" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

has_focus() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }

# Gives the window the keyboard and waits until it has it; the toolkit sees the focus a
# moment after the server reports it.
focus() {
    xdotool windowfocus --sync "$1"
    wait_until has_focus "$1"
    sleep 0.3
}

# Starts the program on a file, then plays the steps into its first window:
# "type:TEXT" types TEXT, "key:NAME" presses a key. Leaves the exit status in $status.
run_as_user() {
    local file=$1
    shift
    run_with_arguments "$file" -- "$@"
}

# The same with any arguments, ended by "--".
run_with_arguments() {
    local arguments=()
    while [ "$1" != -- ]; do arguments+=("$1"); shift; done
    shift
    (cd "$work/files" && exec "$program" "${arguments[@]}") >"$work/stdout" 2>"$work/stderr" &
    local pid=$!
    local window
    window=$(find_window "$pid" Nachtwache)
    if [ -n "$window" ]; then
        focus "$window"
        play_steps "$@"
    fi
    wait_for_exit "$pid"
}

# Plays the steps into the focused window: "type:TEXT" types TEXT, "key:NAME" presses a key,
# "sleep:SECONDS" waits (while a key is derived, say).
play_steps() {
    for step in "$@"; do
        case $step in
            sleep:*) sleep "${step#sleep:}" ;;
            type:*) xdotool type --delay 40 "${step#type:}" ;;
            key:*) xdotool key --delay 40 "${step#key:}"; sleep 0.3 ;;
        esac
    done
}

# Waits up to ten seconds for the process to end; leaves its exit status in $status.
wait_for_exit() {
    for _ in $(seq 100); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
    kill "$1" 2>/dev/null
    wait "$1"
    status=$?
}

