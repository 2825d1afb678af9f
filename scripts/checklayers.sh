#!/usr/bin/env bash
# Checks that the layers call only downwards: no source of a folder includes a header of a folder
# above it (tests of the two bottom layers included), and the platform links no library of the
# project. Prints each breach; the exit status is 1 when there is one. Run by CTest (kv_layers).
set -uo pipefail
cd "$(dirname "$0")/.."

# The folders each folder's sources may include, itself first.
declare -A allowed=(
    [platform]="platform"
    [foundation]="foundation platform"
    [core]="core foundation platform"
    [resources]="resources platform"
    [import]="import core foundation platform"
    [import/ui]="import pmframe core foundation platform resources"
    [pmframe]="pmframe core foundation platform"
    [graphics]="graphics pmframe core foundation platform resources"
)
layers="platform foundation core resources import pmframe graphics experiment dataedit plate shell"

breaches=0
for folder in "${!allowed[@]}"; do
    [ -d "$folder" ] || continue
    # The bottom two layers keep their tests to themselves too; the tests above may use the test
    # helpers of the layers below.
    exclude=(--exclude-dir=tests)
    # The import windows have a layer of their own above the readers.
    [ "$folder" = import ] && exclude+=(--exclude-dir=ui)
    case $folder in platform | foundation) exclude=() ;; esac
    while IFS= read -r line; do
        file=${line%%:*}
        [[ ${line#*:} =~ \#include\ \"([a-z]+)/ ]] || continue
        target=${BASH_REMATCH[1]}
        case " $layers " in *" $target "*) ;; *) continue ;; esac
        case " ${allowed[$folder]} " in *" $target "*) continue ;; esac
        echo "checklayers: $file includes a header of $target/, a layer above $folder/"
        breaches=$((breaches + 1))
    done < <(grep -rHE '^#include "[a-z]+/' "${exclude[@]}" --include='*.h' --include='*.cpp' "$folder")
done

links=$(grep -hE '(kalvor_library|target_link_libraries)\(kv_platform[ )]' platform/CMakeLists.txt |
    sed 's/(kv_platform//' | grep -oE '\bkv_[a-z_]+' || true)
if [ -n "$links" ]; then
    echo "checklayers: platform/CMakeLists.txt links a library of the project:" $links
    breaches=$((breaches + 1))
fi

if [ "$breaches" -gt 0 ]; then
    echo "checklayers: $breaches breaches"
    exit 1
fi
echo "checklayers: every layer calls only downwards"
