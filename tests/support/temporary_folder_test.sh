#!/usr/bin/env bash
# temporary_folder_test.sh SCRATCH: the check of temporary_folder.sh passes only
# on an empty folder it saw, and names what it did not like.
set -uo pipefail
script="$(dirname "${BASH_SOURCE[0]}")/temporary_folder.sh"
scratch=$1
failures=0

# expect CODE TEXT FOLDER: the check of FOLDER exits CODE and prints TEXT.
expect() {
    local output code
    output=$(bash "$script" check "$3" 2>&1)
    code=$?
    if [[ $code != "$1" || $output != *"$2"* ]]; then
        echo "check $3: wanted exit $1 and \"$2\", got exit $code:"
        echo "$output"
        failures=$((failures + 1))
    fi
}

rm -rf "$scratch"
expect 1 "The temporary folder $scratch/none is missing" "$scratch/none"
bash "$script" prepare "$scratch/folder"
expect 0 "The temporary folder $scratch/folder is empty." "$scratch/folder"
touch "$scratch/folder/left behind"
expect 1 "  left behind" "$scratch/folder"
# It empties what it found, so the next run starts clean.
expect 0 "is empty." "$scratch/folder"
rm -rf "$scratch"
exit $((failures > 0))
