#!/usr/bin/env bash
# temporary_folder.sh prepare|check FOLDER
#   prepare: FOLDER made anew, empty, as the tests' TMPDIR.
#   check: fails, naming each, when the tests left anything in it, and empties
#          it; fails too when the folder is missing or cannot be read.
set -euo pipefail
mode=$1
folder=$2
case "$mode" in
prepare)
    rm -rf "$folder"
    mkdir -p "$folder"
    ;;
check)
    # Only what was looked at counts: a folder gone or unreadable is no empty one.
    if [[ ! -d $folder ]]; then
        echo "The temporary folder $folder is missing: a test removed it, or it was never made."
        exit 1
    fi
    if ! listing=$(find "$folder" -mindepth 1 -maxdepth 1 -printf '%f\n'); then
        echo "The temporary folder $folder could not be read."
        exit 1
    fi
    mapfile -t left < <(printf '%s' "$listing" | sort)
    if ((${#left[@]} > 0)); then
        echo "The tests left ${#left[@]} entries in their temporary folder $folder:"
        printf '  %s\n' "${left[@]}"
        find "$folder" -mindepth 1 -delete
        exit 1
    fi
    echo "The temporary folder $folder is empty."
    ;;
*)
    echo "usage: temporary_folder.sh prepare|check FOLDER" >&2
    exit 2
    ;;
esac
