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

    check_documents "$prefix"

    # Nothing of the build tree: no library path into it, no path at all.
    if readelf -d "$prefix/bin/namido3" | grep -qE 'RPATH|RUNPATH'; then
        fail "the program carries a library search path"
    fi
    if grep -qaF "$(realpath "$build")" "$prefix/bin/namido3"; then
        fail "the program names the build folder $build"
    fi
}

# check_documents PREFIX: the manual pages render without a warning from man
# or groff and say what they must; the copyright notice is machine-readable;
# the change log parses, and its version is the program's.
check_documents() {
    local prefix="$1"
    local version
    version=$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' \
        "$prefix/share/metainfo/org.example.namido3.metainfo.xml")
    local -A pages=([en]="$prefix/share/man/man1/namido3.1.gz"
        [ja]="$prefix/share/man/ja/man1/namido3.1.gz")
    local -A headings=([en]="NAME SYNOPSIS DESCRIPTION SETTINGS ENVIRONMENT"
        [ja]="名前 書式 説明 設定 環境変数")
    local language heading rendered warnings
    for language in en ja; do
        [[ -f "${pages[$language]}" ]] || { fail "no manual page ${pages[$language]}"; continue; }
        warnings=$(mktemp)
        rendered=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "${pages[$language]}" \
            2>"$warnings")
        [[ -s "$warnings" ]] && fail "man ($language): $(cat "$warnings")"
        rm -f "$warnings"
        for heading in ${headings[$language]}; do
            grep -qx "$heading" <<<"$rendered" || fail "man ($language): no $heading"
        done
        grep -qF "namido3 $version" <<<"$rendered" || fail "man ($language): not version $version"
        grep -qF '$XDG_CONFIG_HOME/namido3/namido3.ini' <<<"$rendered" ||
            fail "man ($language): the settings' place is not named"
    done

    local docs="$prefix/share/doc/namido3"
    head -1 "$docs/copyright" 2>/dev/null |
        grep -qxF "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ||
        fail "copyright is not machine-readable"
    local changelog logged
    changelog=$(mktemp)
    gzip -dc "$docs/changelog.gz" >"$changelog" || fail "changelog.gz does not unpack"
    if logged=$(dpkg-parsechangelog -l "$changelog" -S Version 2>&1); then
        [[ "$logged" == "$version" ]] || fail "changelog names version '$logged', not $version"
    else
        fail "changelog: $logged"
    fi
    rm -f "$changelog"
}
