#!/usr/bin/env bash
# Usage: install_test.sh CMAKE BUILD_DIR SOURCE_README DESKTOP_FILE_VALIDATE
# Installs BUILD_DIR into a fresh temporary prefix and checks the install tree.
set -uo pipefail

cmake_cmd=$1 build_dir=$2 source_readme=$3 validate=$4

tmp=$(mktemp -d "${TMPDIR:-/tmp}/quorbix-install.XXXXXX") || exit 1
prefix=$tmp/prefix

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
desktop=$prefix/share/applications/quorbix.desktop
icon=$prefix/share/icons/hicolor/32x32/apps/quorbix.png

[ -f "$bin" ] && [ -x "$bin" ] || fail "no executable $bin"

if [ -f "$readme" ] && [ ! -L "$readme" ]; then
  cmp -s "$readme" "$source_readme" || fail "$readme differs from $source_readme"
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

if [ -f "$desktop" ]; then
  if ! command -v "$validate" >/dev/null 2>&1; then
    fail "desktop-file-validate not found (Debian package desktop-file-utils)"
  elif ! out=$("$validate" "$desktop" 2>&1) || [ -n "$out" ]; then
    echo "$out"
    fail "desktop-file-validate $desktop"
  fi
  # The entry must start the installed program and name the installed icon.
  grep -qx 'Exec=quorbix' "$desktop" || fail "$desktop: Exec is not quorbix"
  grep -qx 'Icon=quorbix' "$desktop" || fail "$desktop: Icon is not quorbix"
else
  fail "no $desktop"
fi

if [ -f "$icon" ]; then
  # PNG signature, then the IHDR chunk: width and height 32.
  [ "$(od -An -tx1 -N8 "$icon" | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "$icon is not a PNG"
  [ "$(od -An -tx1 -j16 -N8 "$icon" | tr -d ' \n')" = 0000002000000020 ] ||
    fail "$icon is not 32x32"
else
  fail "no $icon"
fi

if [ "$failures" -ne 0 ]; then
  echo "Install tree:"
  (cd "$prefix" && find . | sort)
  exit 1
fi
echo "install tree OK"
