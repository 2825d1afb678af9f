#!/usr/bin/env bash
# Checks that the layers call only downwards: no source of a folder includes a header of a folder
# above it (tests of the two bottom layers included), and the platform links no library of the
# project. Prints each breach; the exit status is 1 when there is one. Run by CTest (kv_layers).
# The order is the README's (Layout): a folder may include itself and the folders listed for it.
set -uo pipefail
cd "$(dirname "$0")/.."

# Each layer and the layers below it that it may use.
below_core="core foundation platform"
below_pmframe="pmframe $below_core"
below_shell="shell graphics import pmframe resources $below_core"
below_experiment="experiment experiment/ops experiment/fit $below_shell"
declare -A allowed=(
    [platform]="platform"
    [foundation]="foundation platform"
    [core]="$below_core"
    [resources]="resources platform"
    [import]="import $below_core"
    [experiment/ops]="experiment/ops $below_core"
    [experiment/fit]="experiment/fit $below_core"
    [dataedit/ops]="dataedit/ops $below_core"
    [pmframe]="$below_pmframe"
    [graphics]="graphics resources $below_pmframe"
    [import/ui]="import/ui import resources $below_pmframe"
    [shell]="$below_shell"
    [experiment]="$below_experiment"
    [plate]="plate $below_shell"
    [experiment/fitui]="experiment/fitui $below_experiment"
    [experiment/params]="experiment/params $below_experiment"
    [experiment/builder]="experiment/builder $below_experiment"
    [dataedit]="dataedit dataedit/ops $below_experiment"
    [plate/ui]="plate/ui plate $below_experiment"
    [shell/app]="shell/app experiment/fitui experiment/params experiment/builder dataedit plate/ui plate import/ui $below_experiment"
)

# The layer a path lies in, into $layer: the longest layer folder that holds it (empty for none).
layer_of() {
    layer=$1
    while [ -n "$layer" ] && [ -z "${allowed[$layer]+set}" ]; do
        case $layer in */*) layer=${layer%/*} ;; *) layer="" ;; esac
    done
}

breaches=0
for folder in "${!allowed[@]}"; do
    [ -d "$folder" ] || continue
    # A folder's own sources, not those of the layers inside it. The bottom two layers keep their
    # tests to themselves too; the tests above may use the test helpers of other layers.
    prune=(-path "$folder/tests")
    case $folder in platform | foundation) prune=(-false) ;; esac
    for layer in "${!allowed[@]}"; do
        case $layer in "$folder"/*) prune+=(-o -path "$layer") ;; esac
    done
    while IFS= read -r line; do
        file=${line%%:*}
        [[ ${line#*:} =~ \#include\ \"([a-z/]+)/[^/\"]+\" ]] || continue
        layer_of "${BASH_REMATCH[1]}"
        target=$layer
        [ -n "$target" ] || continue
        case " ${allowed[$folder]} " in *" $target "*) continue ;; esac
        echo "checklayers: $file includes a header of $target/, a layer above $folder/"
        breaches=$((breaches + 1))
    done < <(find "$folder" \( "${prune[@]}" \) -prune -o -type f \( -name '*.h' -o -name '*.cpp' \) \
        -print0 | xargs -0 -r grep -HE '^#include "[a-z]+/')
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
