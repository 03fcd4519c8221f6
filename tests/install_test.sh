#!/usr/bin/env bash
# Installs the build as a distribution would (prefix /usr, into a temporary
# DESTDIR) and checks what a desktop and a user get: every file in its place
# and nothing else, a valid desktop entry and AppStream file that point at the
# installed program and icon, working programs, manual pages that render
# without warnings and cover every option, and a shell completion that offers
# every option.
#   [CMAKE=path/to/cmake] install_test.sh BUILD_DIR APP_ID VERSION
set -uo pipefail
build=$1 id=$2 version=$3

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
need() { # program, Debian package
  command -v "$1" >/dev/null && return
  echo "install_test: '$1' is missing; it comes with the Debian package $2 (scripts/install-deps test)" >&2
  exit 1
}
need desktop-file-validate desktop-file-utils
need appstreamcli appstream
need man man-db
need groff groff-base

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
if ! DESTDIR="$root" "${CMAKE:-cmake}" --install "$build" --prefix /usr >"$root.log" 2>&1; then
  cat "$root.log" >&2
  rm -f "$root.log"
  echo "FAIL: cmake --install" >&2
  exit 1
fi
rm -f "$root.log"
usr=$root/usr

# Every file in its place, and nothing else.
expected=(
  bin/quarrow
  bin/quarrow-scan
  libexec/quarrow/quarrow-fs-walk
  bin/quarrow-strings
  "share/applications/$id.desktop"
  share/bash-completion/completions/quarrow-scan
  share/bash-completion/completions/quarrow-strings
  "share/icons/hicolor/scalable/apps/$id.svg"
  share/man/man1/quarrow-scan.1
  share/man/man1/quarrow-strings.1
  share/man/man1/quarrow.1
  "share/metainfo/$id.metainfo.xml"
)
sizes=(16 32 48 64 128 256)
for size in "${sizes[@]}"; do
  expected+=("share/icons/hicolor/${size}x$size/apps/$id.png")
done
installed=$(cd "$usr" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
wanted=$(printf '%s\n' "${expected[@]}" | LC_ALL=C sort)
if [ "$installed" != "$wanted" ]; then
  fail "installed files differ from the expected ones (< installed, > expected):"
  diff <(echo "$installed") <(echo "$wanted") >&2
fi
outside=$(ls -A "$root")
[ "$outside" = usr ] || fail "something was installed outside /usr: $outside"
for program in quarrow quarrow-scan quarrow-strings; do
  [ -x "$usr/bin/$program" ] || fail "$program is not executable"
done
for size in "${sizes[@]}"; do
  png=$usr/share/icons/hicolor/${size}x$size/apps/$id.png
  [ -f "$png" ] || continue
  # A PNG's width and height are the big-endian words at bytes 16 and 20.
  read -r width height < <(od -An -tu4 --endian=big -j16 -N8 "$png")
  [ "$width x $height" = "$size x $size" ] || fail "$png is $width x $height, not $size x $size"
done
if grep -rlIE '@[A-Z_]+@' "$usr/share" >&2; then
  fail "placeholders left in the files above"
fi

# The desktop entry and the AppStream file: valid, and pointing at what was installed.
desktop=$usr/share/applications/$id.desktop
metainfo=$usr/share/metainfo/$id.metainfo.xml
if [ -f "$desktop" ]; then
  out=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $out"
  # Hints (two main categories, asked for on purpose) are fine; errors and warnings are not.
  if grep -E 'error|warning' <<<"$out" >&2; then fail "desktop-file-validate complains"; fi
  exec_program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
  [ -x "$usr/bin/$exec_program" ] || fail "Exec names '$exec_program', which is not installed"
  grep -qx 'Exec=quarrow %f' "$desktop" || fail "Exec does not take one file"
  grep -qx "Icon=$id" "$desktop" || fail "Icon is not '$id'"
  # On X11 the window's class is its program's name: it ties the window to this entry.
  grep -qx "StartupWMClass=$exec_program" "$desktop" || fail "StartupWMClass is not '$exec_program'"
fi
if [ -f "$metainfo" ]; then
  out=$(appstreamcli validate --no-net "$metainfo" 2>&1) || fail "appstreamcli validate: $out"
  out=$(appstreamcli validate-tree --no-net "$root" 2>&1) || fail "appstreamcli validate-tree: $out"
  grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
    fail "the AppStream file does not launch $id.desktop"
fi

# The installed programs run: versions without a display, and a small scan.
no_display=(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb)
[ "$("${no_display[@]}" "$usr/bin/quarrow" --version 2>&1)" = "quarrow $version" ] ||
  fail "quarrow --version"
[ "$("$usr/bin/quarrow-scan" --version 2>&1)" = "quarrow-scan $version" ] || fail "quarrow-scan --version"
printf 'ab\0\1c d\n\377e.' >"$root/in.bin"
scanned=$("$usr/bin/quarrow-scan" -s ' ' "$root/in.bin" 2>&1)
[ "$scanned" = "abc de" ] || fail "quarrow-scan of a small file wrote '$scanned'"

# Every option of quarrow-scan, short and long, as its --help lists them.
options=$("$usr/bin/quarrow-scan" --help | grep -oE '^ +(-[a-zA-Z], )?--[a-z-]+' | grep -oE -- '-[a-zA-Z-]+' | LC_ALL=C sort -u)
[ "$(wc -l <<<"$options")" -ge 10 ] || fail "too few options read from --help: $options"

# Manual pages render without a warning and cover every option.
for page in quarrow quarrow-scan quarrow-strings; do
  file=$usr/share/man/man1/$page.1
  [ -f "$file" ] || continue
  warnings=$(MANWIDTH=80 man -l "$file" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man -l $page.1: $warnings"
  warnings=$(groff -man -Tutf8 -ww -z "$file" 2>&1)
  [ -z "$warnings" ] || fail "groff $page.1: $warnings"
  rendered=$(MANWIDTH=200 man -l "$file" 2>/dev/null)
  grep -qF "Quarrow $version" <<<"$rendered" || fail "$page.1 does not name version $version"
done
rendered=$(MANWIDTH=200 man -l "$usr/share/man/man1/quarrow-scan.1" 2>/dev/null)
for option in $options; do
  grep -qE -- "(^|[ ,])$option([ ,=]|$)" <<<"$rendered" || fail "quarrow-scan.1 does not describe $option"
done
rendered=$(MANWIDTH=200 man -l "$usr/share/man/man1/quarrow.1" 2>/dev/null)
for option in -h --help --version; do
  grep -qE -- "(^|[ ,])$option([ ,]|$)" <<<"$rendered" || fail "quarrow.1 does not describe $option"
done

# The completion offers exactly the options of --help, and files after -o.
completion=$usr/share/bash-completion/completions/quarrow-scan
complete_words() { # the words of a command line; the last one is being completed
  bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _quarrow_scan 2>/dev/null
           printf "%s\n" "${COMPREPLY[@]}"' _ "$completion" "$@"
}
offered=$(complete_words quarrow-scan - | sed 's/=$//' | LC_ALL=C sort)
[ "$offered" = "$options" ] || fail "completion offers '$(tr '\n' ' ' <<<"$offered")', --help lists '$(tr '\n' ' ' <<<"$options")'"
touch "$root/rows here.txt"  # a space must not split the name
[ "$(cd "$root" && complete_words quarrow-scan -o rows)" = "rows here.txt" ] || fail "completion after -o offers no file"
[ "$(cd "$root" && complete_words quarrow-scan --output = rows)" = "rows here.txt" ] ||
  fail "completion after --output= offers no file"

# quarrow-strings: GNU strings' output, its options in its manual page and
# its completion.
[ "$(printf 'hello world\0\1tab\there' | "$usr/bin/quarrow-strings")" = "$(printf 'hello world\ntab\there')" ] ||
  fail "quarrow-strings of standard input"
[ "$("$usr/bin/quarrow-strings" -t x "$usr/bin/quarrow-scan")" = "$(strings -t x "$usr/bin/quarrow-scan")" ] ||
  fail "quarrow-strings -t x differs from strings -t x"
string_options=$("$usr/bin/quarrow-strings" --help | grep -E '^ +-' | grep -oE -- '(^| )--?[a-zA-Z][a-z-]*' |
  tr -d ' ' | LC_ALL=C sort -u)
[ "$(wc -l <<<"$string_options")" -ge 20 ] || fail "too few options read from quarrow-strings --help: $string_options"
rendered=$(MANWIDTH=200 man -l "$usr/share/man/man1/quarrow-strings.1" 2>/dev/null)
for option in $string_options; do
  grep -qE -- "(^|[ ,])$option([ ,=]|$)" <<<"$rendered" || fail "quarrow-strings.1 does not describe $option"
done
offered=$(bash -c 'source "$1"; COMP_WORDS=(quarrow-strings -); COMP_CWORD=1; _quarrow_strings 2>/dev/null
                   printf "%s\n" "${COMPREPLY[@]}"' _ "$usr/share/bash-completion/completions/quarrow-strings" |
  sed 's/=$//' | LC_ALL=C sort)
[ "$offered" = "$string_options" ] ||
  fail "quarrow-strings completion offers '$(tr '\n' ' ' <<<"$offered")', --help lists '$(tr '\n' ' ' <<<"$string_options")'"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "installed files, desktop entry, AppStream file, programs, manual pages and completion: all good"
