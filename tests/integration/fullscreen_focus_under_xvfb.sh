#!/bin/bash
# Full screen beside the rest of the desktop, played with real X events on a
# virtual display, once without a window manager and once under openbox:
# - losing the focus in full screen (another program takes it; under openbox
#   also Alt+Tab) minimises and pauses the game, and it comes back whole and
#   running;
# - the picture chooser of the new player's wizard (a stand-in zenity that
#   takes the focus with a window of its own, then answers or cancels) has the
#   pointer while it is up, and returns to the game: not minimised, full screen
#   and whole, and the next click lands;
# - the window made from full screen, by Alt+Return and by the options, leaves
#   the pointer free: another program can grab it.
# With a folder, pictures of the whole screen at those moments go there.
# Usage: fullscreen_focus_under_xvfb.sh WOPPLE2 PLAYER_HAND FOCUS_WINDOW [PICTURES]
set -euo pipefail
if [ -z "${VELK_INSIDE_XVFB:-}" ]; then
    managers=none
    command -v openbox > /dev/null && managers="none openbox"
    for manager in $managers; do
        echo "---- window manager: $manager"
        VELK_INSIDE_XVFB=1 VELK_WINDOW_MANAGER=$manager \
            bash "$(dirname "$0")/../support/virtual_display.sh" 1024x768 bash "$0" "$@"
    done
    exit 0
fi
program=$(realpath "$1")
hand_program=$(realpath "$2")
focus_program=$(realpath "$3")
pictures=${4:-}
manager=$VELK_WINDOW_MANAGER
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
export XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work SDL_AUDIODRIVER=dummy
unset SDL_VIDEODRIVER

fail() {
    echo "$manager: $1"
    echo "---- the program's output:"
    cat "$work/out.txt"
    exit 1
}

if [ "$manager" = openbox ]; then
    HOME=$work openbox --sm-disable > /dev/null 2>&1 &
    for _ in $(seq 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id" && break
        sleep 0.1
    done
fi

# The desktop's chooser, stood in for: a window of its own takes the focus for
# a moment, and says in chooser.txt whether the pointer was free to take (for
# a click in the chooser); then it prints the path in "answer", or cancels when
# that is empty.
mkdir "$work/bin"
cat > "$work/bin/zenity" << EOF
#!/bin/bash
{ echo take; echo grab; sleep 1; } | "$focus_program" 0 > "$work/chooser.txt"
answer=\$(cat "$work/answer")
[ -n "\$answer" ] || exit 1
echo "\$answer"
EOF
chmod +x "$work/bin/zenity"
export PATH=$work/bin:$PATH
/usr/bin/convert -size 74x78 xc:orange "$work/me.png"

mkfifo "$work/in" "$work/focus"
exec 3<> "$work/in"
# Software drawing without a manager, and accelerated under openbox where
# Mesa's OpenGL comes up: each display lets go of the pointer for the chooser.
display=--nohwaccel
[ "$manager" = openbox ] && display=--hwaccel
VELK_ALLOW_SOFTWARE_OPENGL=1 "$program" --console --log3 $display < "$work/in" > "$work/out.txt" 2>&1 &
pid=$!

source "$(dirname "$0")/console_under_xvfb.sh"

window() {
    xwininfo -name "Wopple Vevev" | awk '/Window id:/ {print $4}'
}
# The window's map state, place and size, e.g. "IsViewable 0 0 1024 768".
placement() {
    xwininfo -id "$(window)" | awk '/Map State/ {s = $3} /Absolute upper-left X/ {x = $4}
        /Absolute upper-left Y/ {y = $4} /Width/ {w = $2} /Height/ {h = $2} END {print s, x, y, w, h}'
}
# The player's hand on the game's window as it is now (made again by a switch).
hand() {
    printf '%s\n' "$*" | "$hand_program" "$(window)" > /dev/null
}
# The other program: one command, and what it answers in focus.txt.
focus() {
    : > "$work/focus.txt"
    echo "$*" >&4
    for _ in $(seq 100); do
        grep -qF "done $*" "$work/focus.txt" && return 0
        sleep 0.1
    done
    fail "the other program did not finish: $*"
}

# Clicks the named actor of the menu screen on the window as scaled now.
click() {
    locate "$1"
    read -r _ _ _ width height <<< "$(placement)"
    hand click $((x * width / 800)) $((y * height / 600))
}

# Running: the last word on the pause is that it is over.
wait_running() {
    for _ in $(seq 100); do
        [ "$(grep -a "Pausing app: " "$work/out.txt" | tail -1)" != "Pausing app: true" ] && return 0
        sleep 0.1
    done
    fail "the game stays paused"
}
# A picture of the whole screen, when a folder for them was given.
picture() {
    [ -z "$pictures" ] || xwd -root -silent | /usr/bin/convert xwd:- "$pictures/$manager-$1.png"
}
# Full screen on the whole screen, shown, and running.
whole_and_running() {
    local where
    for _ in $(seq 100); do
        where=$(placement)
        [ "$where" = "IsViewable 0 0 1024 768" ] && break
        sleep 0.1
    done
    [ "$where" = "IsViewable 0 0 1024 768" ] || fail "$1: the window is not back whole in full screen: $where"
    wait_running
}

# Once the window that switch number N to a window made is drawn (the pause
# around the switch is over then), another program can grab the pointer.
# $drawn holds the count of first draws before the switch.
first_draw="Application::Run, First screen draw complete."
pointer_free_in_window() {
    local what=$1 switches=$2
    wait_for "fullscreen=OFF" "$switches"
    wait_for "$first_draw" $((drawn + 1))
    focus grab
    grep -q "pointer free" "$work/focus.txt" || fail "after $what the window holds the pointer"
    picture "$3"
}

wait_for "$first_draw"
"$focus_program" "$(window)" < "$work/focus" >> "$work/focus.txt" 2>&1 &
exec 4> "$work/focus"
minimised="Attempting to minimize fullscreen window."

# Another program takes the focus: the game minimises and pauses. With no
# window manager to iconify it, it stays on the screen, paused.
focus take
wait_for "$minimised" 1
wait_for "Pausing app: true" 1
if [ "$manager" = openbox ]; then
    wait_for "(wParam == SIZE_MINIMIZED) == true" 1
    hand restore
    whole_and_running "restored"
    # Alt+Tab switches to the other program's window, and back by the task bar.
    hand switch
    # Under a heavy load the manager now and then misses the keys pressed as
    # the window comes back; a person then presses them again.
    seen_within "$minimised" 2 100 || hand switch
    wait_for "$minimised" 2
    wait_for "(wParam == SIZE_MINIMIZED) == true" 2
    hand restore
else
    focus give
fi
whole_and_running "focus back"

# The picture chooser, from the wizard a new player meets: the chooser takes
# the focus while it is up, and the game is back as it was once it is gone.
click TextBox
hand type Ann
click NextButton
wait_until 'Screens.MenuScreen:RecursiveFind("ChoosePicturePage").visible' true
before=$(count "$minimised")
echo "$work/me.png" > "$work/answer"
click LoadButton
wait_until 'Players[1].Options["player.picture"]' "$work/me.png"
whole_and_running "the chooser answered"
grep -q "pointer free" "$work/chooser.txt" || fail "the chooser could not have the pointer"
picture chooser-answered
click male
wait_until 'Players[1].Options["player.picture"]' male_hs.jpg
: > "$work/answer"
click LoadButton
wait_for "VelkGetOpenFileName " 2
whole_and_running "the chooser cancelled"
picture chooser-cancelled
click female
wait_until 'Players[1].Options["player.picture"]' female_hs.jpg
[ "$(count "$minimised")" -eq "$before" ] || fail "the game minimised for the chooser"

# Alt+Return, taken in full screen while a dialog shows, makes the window: the
# pointer is free.
drawn=$(count "$first_draw")
hand move 400 300
hand key alt+Return
pointer_free_in_window "Alt+Return" 1 alt-return-window
hand key alt+Return
wait_for "fullscreen=ON" 2

# The options' switch makes the window too.
for page in HowToPlayPage1 HowToPlayPage2 HowToPlayPage3 ReadyToPlayPage; do
    click NextButton
    wait_until "Screens.MenuScreen:RecursiveFind(\"$page\").visible" true
done
click OkayButton
wait_until 'Screens.MenuScreen:RecursiveFind("SetupNewPlayerWizard")' nil
hand key alt+o
drawn=$(count "$first_draw")
click Fullscreen_Off_Button
pointer_free_in_window "the options' switch" 2 options-window

echo "AppQuit()" >&3
status=0
wait "$pid" || status=$?
[ "$status" -eq 0 ] || fail "the program ended with $status"
echo "$manager: focus, the chooser and the pointer behave on $(grep -ao 'backend="[A-Za-z0-9]*"' "$work/out.txt" | tail -1)"
