#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Usage: install_test.sh CMAKE BUILD_DIR SOURCE_DIR VERSION DESKTOP_FILE_VALIDATE APPSTREAMCLI
#                        [XMLLINT]
# Installs BUILD_DIR into a fresh temporary prefix and checks what a user and a distribution
# get: the program, readme.txt, the desktop entry, the AppStream metadata, the icons, the
# Dolphin service menus, the Nautilus script, the Thunar custom action, the manual page, the
# copyright file and the changelog.
# desktop-file-validate must be there; appstreamcli is run when it is there; the Thunar action
# is read with xmllint, or with python3's parser where xmllint is missing.
set -uo pipefail

cmake_cmd=$1 build_dir=$2 source_dir=$3 version=$4 validate=$5 appstreamcli=$6
xmllint=${7:-xmllint}

tmp=$(mktemp -d "${TMPDIR:-/tmp}/quorbix-install.XXXXXX") || exit 1
# A /usr-style prefix under a root of its own, the layout `appstreamcli validate-tree` reads.
root=$tmp/root
prefix=$root/usr
app_id=org.quorbix.Quorbix

# `cmake --install` always records what it installed in install_manifest.txt of the build
# tree; keep the one that is there (from an earlier install or cpack) and put it back, so the
# build tree is left as it was found.
manifest=$build_dir/install_manifest.txt
had_manifest=0
if [ -e "$manifest" ]; then
  cp -p "$manifest" "$tmp/install_manifest.saved" && had_manifest=1
fi
cleanup() {
  if [ "$had_manifest" -eq 1 ]; then
    cp -p "$tmp/install_manifest.saved" "$manifest"
  else
    rm -f "$manifest"
  fi
  rm -rf "$tmp"
}
trap cleanup EXIT

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

if ! "$cmake_cmd" --install "$build_dir" --prefix "$prefix" >"$tmp/install.log" 2>&1; then
  cat "$tmp/install.log"
  echo "FAIL: cmake --install $build_dir --prefix $prefix"
  exit 1
fi

bin=$prefix/bin/quorbix
readme=$prefix/share/quorbix/readme.txt
desktop=$prefix/share/applications/$app_id.desktop
metainfo=$prefix/share/metainfo/$app_id.metainfo.xml
servicemenu=$prefix/share/kio/servicemenus/$app_id.servicemenu.desktop
filesmenu=$prefix/share/kio/servicemenus/$app_id.files.servicemenu.desktop
nautilus_script="$prefix/share/quorbix/nautilus/Rename with Quorbix"
thunar_actions=$prefix/share/quorbix/thunar/uca.xml
manpage=$prefix/share/man/man1/quorbix.1.gz
copyright=$prefix/share/doc/quorbix/copyright
changelog=$prefix/share/doc/quorbix/changelog.gz

have_validator=1
if ! command -v "$validate" >/dev/null 2>&1; then
  fail "desktop-file-validate not found (Debian package desktop-file-utils)"
  have_validator=0
fi
# desktop-file-validate prints nothing for a clean file; a hint or a warning is a failure too.
validate_desktop() {
  local out
  [ "$have_validator" -eq 1 ] || return 0
  if ! out=$("$validate" "$1" 2>&1) || [ -n "$out" ]; then
    echo "$out"
    fail "desktop-file-validate $1"
  fi
}

# A gzip header without a timestamp (MTIME, 4 bytes at offset 4, zero) and without the original
# file name (FNAME, bit 3 of FLG at offset 3), so the file is the same on every build.
check_gzip_reproducible() {
  [ "$(od -An -tx1 -j4 -N4 "$1" | tr -d ' \n')" = 00000000 ] || fail "$1 holds a timestamp"
  [ $(($(od -An -tu1 -j3 -N1 "$1") & 8)) -eq 0 ] || fail "$1 holds a file name"
}

# Each action a service menu FILE lists in its Actions line is named NAME, runs EXEC (on
# WHAT, as the message says) and, where ICON is given, shows that icon.
# Usage: check_actions FILE NAME EXEC WHAT [ICON]
check_actions() {
  local file=$1 name=$2 exec=$3 what=$4 icon=${5:-} actions action group
  actions=$(sed -n 's/^Actions=//p' "$file")
  [ -n "$actions" ] || fail "$file has no Actions"
  for action in ${actions//;/ }; do
    group=$(sed -n "/^\[Desktop Action $action\]/,/^\[/p" "$file")
    grep -qx "Name=$name" <<<"$group" || fail "$file: action $action is not named \"$name\""
    [ -z "$icon" ] || grep -qx "Icon=$icon" <<<"$group" ||
      fail "$file: action $action has not the icon"
    grep -qx "Exec=$exec" <<<"$group" ||
      fail "$file: action $action does not run quorbix on $what"
  done
}

[ -f "$bin" ] && [ -x "$bin" ] || fail "no executable $bin"

if [ -f "$readme" ] && [ ! -L "$readme" ]; then
  cmp -s "$readme" "$source_dir/readme.txt" || fail "$readme differs from the source's readme.txt"
  # Every line ends in CR LF, the last one included.
  lines=$(tr -cd '\n' <"$readme" | wc -c)
  crlf_lines=$(grep -c $'\r$' "$readme")
  [ "$lines" -gt 0 ] || fail "$readme is empty"
  [ "$lines" -eq "$crlf_lines" ] || fail "$readme: $crlf_lines of $lines lines end in CR LF"
  [ "$(tail -c 2 "$readme" | od -An -tx1 | tr -d ' \n')" = 0d0a ] ||
    fail "$readme does not end in CR LF"
else
  fail "no regular file $readme"
fi

# The desktop entry is named after the AppStream id; the old name is gone.
[ ! -e "$prefix/share/applications/quorbix.desktop" ] ||
  fail "the old desktop entry quorbix.desktop is still installed"
if [ -f "$desktop" ]; then
  validate_desktop "$desktop"
  # The entry must start the installed program and name the installed icon.
  grep -qx 'Exec=quorbix' "$desktop" || fail "$desktop: Exec is not quorbix"
  grep -qx 'Icon=quorbix' "$desktop" || fail "$desktop: Icon is not quorbix"
  # A desktop could make a program that claims folders the default for opening them.
  if grep -q '^MimeType=' "$desktop"; then
    fail "$desktop claims MIME types: $(grep '^MimeType=' "$desktop")"
  fi
else
  fail "no $desktop"
fi

if [ -f "$servicemenu" ]; then
  validate_desktop "$servicemenu"
  grep -q '^MimeType=\(.*;\)\?inode/directory;' "$servicemenu" ||
    fail "$servicemenu is not offered on folders"
  # %f: the one folder right-clicked, as the DIRECTORY argument.
  check_actions "$servicemenu" "Rename Files with Quorbix" "quorbix %f" "the folder"
else
  fail "no $servicemenu"
fi

# The action on selected files: offered on files only (a folder among them leaves it out), any
# number of them, all passed on.
if [ -f "$filesmenu" ]; then
  validate_desktop "$filesmenu"
  grep -qx 'MimeType=application/octet-stream;' "$filesmenu" ||
    fail "$filesmenu is not offered on every file and on files only"
  grep -qx 'X-KDE-Protocols=file' "$filesmenu" || fail "$filesmenu is not for local files only"
  ! grep -q '^X-KDE-MaxNumberOfUrls=' "$filesmenu" ||
    fail "$filesmenu limits the number of files selected"
  # %F: every file selected, each one argument.
  check_actions "$filesmenu" "Rename with Quorbix" "quorbix %F" "the selected files" quorbix
else
  fail "no $filesmenu"
fi

# The Nautilus script, run as Nautilus runs it: in the folder shown, with the selected names as
# arguments. A stand-in quorbix first on PATH writes down the arguments it gets, each ended by
# a NUL, so that blanks and line breaks in them show.
# Usage: check_script_passes CASE FOLDER EXPECTED... :: ARGUMENT...
check_script_passes() {
  local case=$1 folder=$2
  shift 2
  local expected=()
  while [ "$1" != :: ]; do
    expected+=("$1")
    shift
  done
  shift
  rm -f "$tmp/quorbix-args"
  if ! (cd "$folder" && PATH="$tmp/standin:$PATH" "$nautilus_script" "$@") >"$tmp/script.log" 2>&1
  then
    cat "$tmp/script.log"
    fail "the Nautilus script failed: $case"
    return
  fi
  if ! cmp -s <(printf '%s\0' "${expected[@]}") "$tmp/quorbix-args"; then
    echo "quorbix got (each argument ended by |):"
    tr '\0' '|' <"$tmp/quorbix-args" 2>/dev/null
    echo
    fail "the Nautilus script does not pass on what it should: $case"
  fi
}
if [ -f "$nautilus_script" ] && [ ! -L "$nautilus_script" ]; then
  [ -x "$nautilus_script" ] || fail "$nautilus_script is not executable"
  [ "$(head -n 1 "$nautilus_script")" = '#!/bin/sh' ] ||
    fail "$nautilus_script does not start with #!/bin/sh"
  sh -n "$nautilus_script" || fail "$nautilus_script does not pass sh -n"
  shown="$tmp/shown folder"
  mkdir -p "$tmp/standin" "$shown"
  : >"$shown/x1.jpg"  # a file that a globbed pattern would turn into
  printf '#!/bin/sh\nprintf "%%s\\0" "$@" >"%s/quorbix-args"\n' "$tmp" >"$tmp/standin/quorbix"
  chmod +x "$tmp/standin/quorbix"
  newline=$'line\nbreak.jpg'
  unset NAUTILUS_SCRIPT_SELECTED_FILE_PATHS
  check_script_passes "names with blanks, a line break and a leading dash" "$shown" \
    -- "a b.jpg" "$newline" "-x.jpg" :: "a b.jpg" "$newline" "-x.jpg"
  check_script_passes "nothing selected: the folder shown" "$shown" -- "$shown" ::
  export NAUTILUS_SCRIPT_SELECTED_FILE_PATHS="/p/a b.jpg"$'\n'"$shown/*.jpg"$'\n'
  check_script_passes "no arguments: the paths listed, one a line, never globbed" "$shown" \
    -- "/p/a b.jpg" "$shown/*.jpg" ::
  check_script_passes "arguments and the list: the arguments" "$shown" -- "a.jpg" :: "a.jpg"
  unset NAUTILUS_SCRIPT_SELECTED_FILE_PATHS
else
  fail "no regular file $nautilus_script"
fi

# The Thunar action: a well-formed uca.xml, with one action on every kind of file and on
# folders. Read with xmllint, or with python3's parser. Paths start at the root element.
xml_tool=
if command -v "$xmllint" >/dev/null 2>&1; then
  xml_tool=xmllint
elif command -v python3 >/dev/null 2>&1; then
  xml_tool=python3
fi
xml_well_formed() {
  case $xml_tool in
    xmllint) "$xmllint" --noout "$1" ;;
    python3) python3 -c 'import sys, xml.etree.ElementTree as T; T.parse(sys.argv[1])' "$1" ;;
  esac
}
# What PATH (actions/action/name) names in FILE: with "count", how many elements; with
# "string", the text of the first.
# Usage: xml_query count|string FILE PATH
xml_query() {
  case $xml_tool in
    xmllint) "$xmllint" --xpath "$1(/$3)" "$2" ;;
    python3) python3 -c '
import sys, xml.etree.ElementTree as T
what, path = sys.argv[1], sys.argv[3]
root = T.parse(sys.argv[2]).getroot()
first, _, rest = path.partition("/")
if what == "count":
    print(0 if root.tag != first else len(root.findall(rest)) if rest else 1)
else:
    print("" if root.tag != first else root.findtext(rest) or "", end="")' "$1" "$2" "$3" ;;
  esac
}
xml_count() { xml_query count "$@"; }
xml_text() { xml_query string "$@"; }
if [ -f "$thunar_actions" ]; then
  if [ -z "$xml_tool" ]; then
    fail "neither xmllint (Debian package libxml2-utils) nor python3 found: $thunar_actions unread"
  elif ! xml_well_formed "$thunar_actions"; then
    fail "$thunar_actions is not well-formed XML"
  else
    [ "$(xml_count "$thunar_actions" actions/action)" = 1 ] ||
      fail "$thunar_actions does not hold one <action> in <actions>"
    for field in "name=Rename with Quorbix" "icon=quorbix" "command=quorbix %F" "patterns=*"; do
      [ "$(xml_text "$thunar_actions" "actions/action/${field%%=*}")" = "${field#*=}" ] ||
        fail "$thunar_actions: the action's <${field%%=*}> is not \"${field#*=}\""
    done
    for kind in directories audio-files image-files other-files text-files video-files; do
      [ "$(xml_count "$thunar_actions" "actions/action/$kind")" = 1 ] ||
        fail "$thunar_actions: the action does not appear for $kind"
    done
  fi
else
  fail "no $thunar_actions"
fi

if [ -f "$metainfo" ]; then
  grep -q "<id>$app_id</id>" "$metainfo" || fail "$metainfo: the id is not $app_id"
  # Software centres find the menu entry and the program through these two.
  launchable=$(sed -n 's:.*<launchable type="desktop-id">\(.*\)</launchable>.*:\1:p' "$metainfo")
  [ -n "$launchable" ] && [ -f "$prefix/share/applications/$launchable" ] ||
    fail "$metainfo: the launchable \"$launchable\" is not an installed desktop entry"
  binary=$(sed -n 's:.*<binary>\(.*\)</binary>.*:\1:p' "$metainfo")
  [ -n "$binary" ] && [ -x "$prefix/bin/$binary" ] ||
    fail "$metainfo: the provided binary \"$binary\" is not installed"
  grep -q '<project_license>GPL-3.0-or-later</project_license>' "$metainfo" ||
    fail "$metainfo: the licence is not GPL-3.0-or-later"
  # The newest release, the first one listed, is the version being built.
  newest=$(grep -o '<release [^>]*>' "$metainfo" | head -n 1)
  grep -q "version=\"$version\"" <<<"$newest" ||
    fail "$metainfo: the newest release ($newest) is not $version"
  release_date=$(sed -n 's/.*date="\([0-9-]*\)".*/\1/p' <<<"$newest")
  if command -v "$appstreamcli" >/dev/null 2>&1; then
    # Clean means no error and no warning; the pedantic and info notes are allowed.
    out=$("$appstreamcli" validate --no-net "$metainfo" 2>&1)
    rc=$?
    if [ "$rc" -ne 0 ] || grep -q '^[EW]:' <<<"$out"; then
      echo "$out"
      fail "appstreamcli validate --no-net $metainfo"
    fi
    # The whole tree: the metainfo together with the desktop entry and the icons it leads to.
    out=$("$appstreamcli" validate-tree --no-net "$root" 2>&1)
    rc=$?
    if [ "$rc" -ne 0 ] || grep -q '^[EW]:' <<<"$out"; then
      echo "$out"
      fail "appstreamcli validate-tree --no-net $root"
    fi
  else
    echo "SKIP: appstreamcli not found (Debian package appstream); metainfo not validated"
  fi
else
  fail "no $metainfo"
  release_date=
fi

# Each hicolor size is a PNG of that size; the scalable one is an SVG.
for size in 16 32 48 64 128 256; do
  icon=$prefix/share/icons/hicolor/${size}x${size}/apps/quorbix.png
  if [ -f "$icon" ]; then
    # PNG signature, then the IHDR chunk's width and height.
    [ "$(od -An -tx1 -N8 "$icon" | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "$icon is not a PNG"
    [ "$(od -An -tx1 -j16 -N8 "$icon" | tr -d ' \n')" = "$(printf '%08x%08x' "$size" "$size")" ] ||
      fail "$icon is not ${size}x${size}"
  else
    fail "no $icon"
  fi
done
svg=$prefix/share/icons/hicolor/scalable/apps/quorbix.svg
if [ -f "$svg" ]; then
  grep -q '<svg xmlns="http://www.w3.org/2000/svg"' "$svg" || fail "$svg is not an SVG"
else
  fail "no $svg"
fi
# Each size is drawn for itself: no two sizes are the same picture scaled.
[ "$(for size in 16 32 48 64 128 256; do
       cksum <"$prefix/share/icons/hicolor/${size}x${size}/apps/quorbix.png" 2>/dev/null
     done | sort -u | wc -l)" -eq 6 ] || fail "two hicolor icons are the same file"

if [ -f "$manpage" ]; then
  check_gzip_reproducible "$manpage"
  if page=$(gzip -dc "$manpage"); then
    # The title line names the page and carries the release date, not the build date.
    th=$(grep -m1 '^\.TH' <<<"$page")
    grep -q '^\.TH "quorbix" "1"' <<<"$th" || fail "$manpage: title line is $th"
    [ -z "$release_date" ] || grep -q "\"$release_date\"" <<<"$th" ||
      fail "$manpage: the date in $th is not the release date $release_date"
    for section in NAME SYNOPSIS OPTIONS WINDOWS "TEMPLATE RULES" "WORKING FILES" "UNDO FILES" \
                   "EXIT STATUS" FILES "SEE ALSO"; do
      grep -q "^\.SH \"\?$section\"\?\$" <<<"$page" || fail "$manpage has no section $section"
    done
    for option in --help --version; do
      grep -q -- "$option" <<<"$page" || fail "$manpage does not describe $option"
    done
    # lintian reads the page with man's warnings on; so does this test where man is there.
    if command -v man >/dev/null 2>&1; then
      warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$manpage" \
                 2>&1 >/dev/null)
      [ -z "$warnings" ] || {
        echo "$warnings"
        fail "man reports problems in $manpage"
      }
    fi
  else
    fail "$manpage is not gzip"
  fi
else
  fail "no $manpage"
fi

if [ -f "$copyright" ]; then
  head -n 1 "$copyright" |
    grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "$copyright is not in the machine-readable format"
  grep -qx 'License: GPL-3+' "$copyright" || fail "$copyright does not give GPL-3+"
  grep -q '/usr/share/common-licenses/GPL-3' "$copyright" ||
    fail "$copyright does not point to the licence text"
else
  fail "no $copyright"
fi
cmp -s "$source_dir/LICENSE" /usr/share/common-licenses/GPL-3 2>/dev/null ||
  [ ! -e /usr/share/common-licenses/GPL-3 ] || fail "LICENSE is not the text of the GPL version 3"

if [ -f "$changelog" ]; then
  check_gzip_reproducible "$changelog"
  top=$(gzip -dc "$changelog" | head -n 1)
  grep -q "^quorbix ($version) [a-z-]*; urgency=[a-z]*\$" <<<"$top" ||
    fail "$changelog: the newest entry is \"$top\", not version $version"
else
  fail "no $changelog"
fi

if [ "$failures" -ne 0 ]; then
  echo "Install tree:"
  (cd "$root" && find . | sort)
  exit 1
fi
echo "install tree OK"
