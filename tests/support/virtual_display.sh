#!/usr/bin/env bash
# virtual_display.sh WIDTHxHEIGHT COMMAND [ARGUMENT...]
#   Runs COMMAND on an X display of its own (Xvfb, 24 bits deep, -noreset, no
#   TCP), with DISPLAY and XAUTHORITY set, and exits with its status. Xvfb
#   picks a free display number itself (-displayfd): one chosen from the lock
#   files can be taken by another server starting at the same moment. The
#   number comes only once the server accepts connections. The server ends
#   with the command; a signal to this script ends both, and both are told to
#   end should this script be killed outright. This script is told to end when
#   its caller's thread ends (a test that runs it and is killed).
set -u
if [[ -z ${VELK_VIRTUAL_DISPLAY_TIED:-} ]]; then
    VELK_VIRTUAL_DISPLAY_TIED=1 exec setpriv --pdeathsig TERM bash "$0" "$@"
fi
unset VELK_VIRTUAL_DISPLAY_TIED
if (($# < 2)); then
    echo "usage: virtual_display.sh WIDTHxHEIGHT COMMAND [ARGUMENT...]" >&2
    exit 2
fi
size=$1
shift
folder=
server=
command=

# The command first, so that it ends while its display is still there.
finish() {
    if [[ -n $command ]]; then
        kill -TERM "$command" 2> /dev/null
        wait "$command"
    fi
    if [[ -n $server ]]; then
        kill -TERM "$server" 2> /dev/null
        wait "$server"
    fi
    if [[ -n $folder ]]; then
        rm -rf "$folder"
    fi
}
# Ends as the signal would have ended it, once all is gone.
ended() {
    finish
    trap - "$1"
    kill -"$1" $$
}
trap 'ended HUP' HUP
trap 'ended INT' INT
trap 'ended TERM' TERM

folder=$(mktemp -d -t virtual-display.XXXXXX)
cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
: > "$folder/server.auth"
: > "$folder/Xauthority"
# The server takes every cookie of its file, whatever display the entry names.
xauth -q -f "$folder/server.auth" add :0 . "$cookie"
mkfifo "$folder/number"
setpriv --pdeathsig TERM Xvfb -displayfd 3 -screen 0 "${size}x24" -noreset -nolisten tcp \
    -auth "$folder/server.auth" 3> "$folder/number" > "$folder/server.log" 2>&1 < /dev/null &
server=$!
if ! read -r number < "$folder/number" || [[ ! $number =~ ^[0-9]+$ ]]; then
    echo "Xvfb did not start:" >&2
    cat "$folder/server.log" >&2
    finish
    exit 1
fi
xauth -q -f "$folder/Xauthority" add ":$number" . "$cookie"
export DISPLAY=:$number XAUTHORITY=$folder/Xauthority

# Started in the background it would ignore Ctrl+C and read nothing: it gets
# the signals and the input it would have in the foreground.
env --default-signal=INT,QUIT setpriv --pdeathsig TERM -- "$@" <&0 &
command=$!
wait "$command"
status=$?
command=
finish
exit "$status"
