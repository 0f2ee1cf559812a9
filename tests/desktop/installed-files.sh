# Checks of what an installed copy of the program puts under a prefix,
# sourced by test-install and test-deb. Each check prints what is wrong and
# counts a failure; the caller ends with `finish`.

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
finish() {
    if ((failures > 0)); then
        echo "$failures check(s) failed" >&2
        exit 1
    fi
    echo "all checks passed"
    exit 0
}

# check_installed_files PREFIX BUILD_DIR
check_installed_files() {
    local prefix="$1" build="$2"
    local entry="$prefix/share/applications/namido3.desktop"
    local metainfo="$prefix/share/metainfo/org.example.namido3.metainfo.xml"
    local icons="$prefix/share/icons/hicolor"

    [[ -x "$prefix/bin/namido3" ]] || fail "no program in $prefix/bin"
    [[ -f "$icons/scalable/apps/namido3.svg" ]] || fail "no scalable icon"
    local size
    for size in 16 22 24 32 48 64 128 256 512; do
        local png="$icons/${size}x${size}/apps/namido3.png"
        file "$png" | grep -q "PNG image data, $size x $size, 8-bit/color RGBA" ||
            fail "icon $png: $(file -b "$png")"
    done

    local report
    report=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $report"
    [[ -z "$report" ]] || fail "desktop-file-validate: $report"
    report=$(appstreamcli validate --no-net --strict "$metainfo" 2>&1) ||
        fail "appstreamcli validate: $report"

    local line
    for line in "Name=ナミド3" "Exec=namido3 %F" "Icon=namido3" \
        "Categories=AudioVideo;Video;Player;"; do
        grep -qxF "$line" "$entry" || fail "desktop entry lacks $line"
    done
    # The playable files' types as shared-mime-info names them.
    local type
    for type in video/mp4 video/x-msvideo video/x-matroska video/mpeg video/x-ms-wmv \
        audio/mpeg audio/x-wav audio/ogg audio/midi; do
        grep -q "^MimeType=.*\b${type//+/\\+};" "$entry" || fail "desktop entry lacks $type"
    done
    grep -q '<launchable type="desktop-id">namido3.desktop</launchable>' "$metainfo" ||
        fail "metainfo does not name the desktop entry"

    # Nothing of the build tree: no library path into it, no path at all.
    if readelf -d "$prefix/bin/namido3" | grep -qE 'RPATH|RUNPATH'; then
        fail "the program carries a library search path"
    fi
    if grep -qaF "$(realpath "$build")" "$prefix/bin/namido3"; then
        fail "the program names the build folder $build"
    fi
}
