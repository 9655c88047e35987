# The program under its console, for the scripts that drive its real window:
# waiting for its output and asking it Lua expressions. Sourced; the script
# has the program write "$work/out.txt", keeps its console open on descriptor
# 3, and defines fail MESSAGE.

# Waits up to TENTHS tenths of a second until the program's output holds the
# text at least COUNT times; answers false if it does not by then.
seen_within() {
    local text=$1 count=$2 tenths=$3
    for _ in $(seq "$tenths"); do
        [ "$(count "$text")" -ge "$count" ] && return 0
        sleep 0.1
    done
    return 1
}

# Waits until the program's output holds the text at least COUNT times.
wait_for() {
    local text=$1 count=${2:-1}
    seen_within "$text" "$count" 300 || fail "not $count times in the program's output: $text"
}

# How many times the program's output holds the text.
count() {
    grep -acF -- "$1" "$work/out.txt" || true
}

# Sets $answer to what the console's Lua expression gives.
asked=0
ask() {
    asked=$((asked + 1))
    echo "logprint(\"ASKED $asked \" .. tostring($1) .. \"\\n\")" >&3
    for _ in $(seq 300); do
        grep -aq "^ASKED $asked " "$work/out.txt" && break
        sleep 0.1
    done
    grep -aq "^ASKED $asked " "$work/out.txt" || fail "no answer $asked"
    answer=$(grep -a "^ASKED $asked " "$work/out.txt" | head -1 | cut -d' ' -f3-)
}

# Asks until the expression gives the value.
wait_until() {
    for _ in $(seq 100); do
        ask "$1"
        [ "$answer" = "$2" ] && return 0
        sleep 0.2
    done
    fail "$1 stays $answer, not $2"
}

# Sets $x and $y to the centre of the named actor of the menu screen (its
# dialogs included), in the game's pixels, once it shows and stays put.
locate() {
    local name=$1 was
    x=none
    y=
    for _ in $(seq 100); do
        was="$x $y"
        ask "(function() local a = Screens.MenuScreen:RecursiveFind(\"$name\") if a == nil or not a.visible then return 'none' end local p, s = a.globalPosition, a.size return string.format('%d %d', p.x + s.x / 2, p.y + s.y / 2) end)()"
        read -r x y <<< "$answer"
        # Dialogs slide in: the place counts once it stays put.
        [ "$x" != none ] && [ "$x $y" = "$was" ] && return 0
        sleep 0.2
    done
    fail "$name never showed"
}
