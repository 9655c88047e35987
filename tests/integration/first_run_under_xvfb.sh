#!/bin/bash
# A new player's first run, played by hand on a virtual X display: on a fresh
# home the splash leads to the sign-in, the player types a name and finishes,
# the menu shows the player's card, the choose-player dialog shows the four
# slots, Alt+O opens the options, and Escape ends the game with exit code 0
# and the card on disk. Every step is a real key or click; the console only
# looks.
# Usage: first_run_under_xvfb.sh WOPPLE2 PLAYER_HAND
set -euo pipefail
if [ -z "${VELK_INSIDE_XVFB:-}" ]; then
    exec env VELK_INSIDE_XVFB=1 bash "$(dirname "$0")/../support/virtual_display.sh" 1024x768 bash "$0" "$@"
fi
program=$1
hand_program=$2
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
export XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work SDL_AUDIODRIVER=dummy
unset SDL_VIDEODRIVER

mkfifo "$work/in" "$work/hand"
"$program" --console -w < "$work/in" > "$work/out.txt" 2>&1 &
pid=$!
exec 3> "$work/in"

fail() {
    echo "$1"
    echo "---- the program's output:"
    cat "$work/out.txt"
    exit 1
}

source "$(dirname "$0")/console_under_xvfb.sh"

hand() {
    echo "$*" >&4
    wait_for_hand "done $*"
}
wait_for_hand() {
    for _ in $(seq 300); do
        grep -qF -- "$1" "$work/hand.txt" && return 0
        sleep 0.1
    done
    fail "the hand did not finish: $1"
}

click() {
    locate "$1"
    hand click "$x" "$y"
}

wait_for "Application::Run, First screen draw complete."
id=$(xwininfo -name "Wopple Vevev" | awk '/Window id:/ {print $4}')
"$hand_program" "$id" < "$work/hand" > "$work/hand.txt" 2>&1 &
exec 4> "$work/hand"

# The splash goes on by itself to the menu, which asks the new player to sign
# in: a name in the box, the picture, then the pages of how to play, page by
# page, and Play on the last.
locate TextBox
hand click "$x" "$y"
hand type Ann
click NextButton
wait_until 'Screens.MenuScreen:RecursiveFind("SetupNewPlayerWizard"):RecursiveFind("ChoosePicturePage").visible' true
click male
wait_until 'Players[1].Options["player.picture"]' male_hs.jpg
for page in HowToPlayPage1 HowToPlayPage2 HowToPlayPage3 ReadyToPlayPage; do
    click NextButton
    wait_until "Screens.MenuScreen:RecursiveFind(\"SetupNewPlayerWizard\"):RecursiveFind(\"$page\").visible" true
done
click OkayButton

# The menu shows the player's card.
wait_until 'Screens.MenuScreen:RecursiveFind("playerNameLabel").text' Ann

# The choose-player dialog shows the four slots: Ann and three empty ones.
click changePlayerButton
locate ChooseActivePlayerDialog
echo 'PrintActorInfo()' >&3
wait_for 'class = "WoppleCardView"' 5
wait_for '"Click To Add Player"' 3
click OkayButton
wait_until 'Screens.MenuScreen:RecursiveFind("ChooseActivePlayerDialog")' nil

# The menu's shortcuts go with Alt, as their key tips show.
hand key alt+o
locate OptionsDialog
click OkayButton
wait_until 'Screens.MenuScreen:RecursiveFind("OptionsDialog")' nil

# Escape is the menu's Quit: the menu leaves at once (the game screen asks first).
hand key Escape

for _ in $(seq 300); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "Escape did not end the game"
status=0
wait "$pid" || status=$?
[ "$status" -eq 0 ] || fail "the program ended with $status"
card="$XDG_DATA_HOME/Wopple Vevev Documents/Player Cards/Player1.card"
grep -q '"Ann"' "$card" || fail "the card on disk has no name: $(cat "$card")"
echo "first run played through"
