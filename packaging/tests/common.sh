# Shared by the install tests: the expected file list with the build's folders put in, and the
# list of what a root holds.
#
# Needs: BUILD (the build folder) and the folder variables the CMake test passes: PREFIX, BINDIR,
# LIBDIR, DATADIR, SANEDIR, SANECONF, TWAINDIR, UDEVDIR, UDEVRULE, REGISTRY (absolute), SANELINK
# (the SANE backend link's target, relative to its folder) and RUNPATH (what installed files name
# as their library path: empty when the library folder is the system's).
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

expected_list() {
    sed -e '/^#/d' -e '/^$/d' \
        -e "s|@BINDIR@|$BINDIR|g" -e "s|@LIBDIR@|$LIBDIR|g" -e "s|@DATADIR@|$DATADIR|g" \
        -e "s|@SANEDIR@|$SANEDIR|g" -e "s|@SANECONF@|$SANECONF|g" \
        -e "s|@TWAINDIR@|$TWAINDIR|g" -e "s|@UDEVDIR@|$UDEVDIR|g" \
        -e "s|@UDEVRULE@|$UDEVRULE|g" -e "s|@REGISTRY@|$REGISTRY|g" -e "s|@PREFIX@|$PREFIX|g" \
        -e "s|@SANELINK@|$SANELINK|g" \
        "$here/expected_files.txt" | sort
}

# Files and links under ROOT, as absolute paths of the installed system.
installed_list() {
    local root=$1
    (cd "$root" && find . \( -type f -o -type l \) -printf '%p\t%l\n') |
        sed -e 's|^\.||' | while IFS=$'\t' read -r path target; do
            if [ -n "$target" ]; then echo "$path -> $target"; else echo "$path"; fi
        done | sort
}

# Tests that change this machine (install a package, add a udev rule) run only when asked: in CI
# (CI=true) or with QARN_SYSTEM_TESTS=1, never merely because the user is root.
system_tests_asked() {
    [ "${CI:-}" = true ] || [ "${QARN_SYSTEM_TESTS:-}" = 1 ]
}
