#!/usr/bin/env bash
# Installs the build into a temporary prefix with DESTDIR, validates the desktop entry and the
# software centre's metadata, checks the icons and the manual pages, then runs the installed
# tunevale-cli against the installed stand-in site.
# Arguments: the build folder, the application id, the icon sizes (a CMake list).
set -euo pipefail

build=$1
id=$2
read -r -a sizes <<<"${3//;/ }"

work=$(mktemp -d)
site_pid=
cleanup() {
  if [ -n "$site_pid" ]; then kill "$site_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Any prefix will do; the program finds its data from its own place.
prefix=/opt/tunevale-test
DESTDIR="$work/root" cmake --install "$build" --prefix "$prefix" >"$work/install.log"
root=$work/root$prefix

for program in tunevale tunevale-cli tunevale-site; do
  [ -x "$root/bin/$program" ] || fail "bin/$program is not installed"
done
[ -f "$root/share/tunevale/const.dat" ] || fail "the data folder share/tunevale is missing"
[ ! -e "$root/bin/const.dat" ] || fail "data lies beside the programs"

desktop=$root/share/applications/$id.desktop
desktop-file-validate "$desktop" || fail "desktop-file-validate: $desktop"
grep -qx "Exec=tunevale %U" "$desktop" || fail "Exec with %U"
grep -qx "Icon=$id" "$desktop" || fail "Icon is not the application id"
grep -qx "Exec=tunevale -autorun" "$desktop" || fail "no Start in tray action"

metainfo=$root/share/metainfo/$id.metainfo.xml
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate: $metainfo"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
  fail "the metadata does not launch the desktop file"

icons=$root/share/icons/hicolor
grep -q "<svg" "$icons/scalable/apps/$id.svg" || fail "no scalable icon"
for size in "${sizes[@]}"; do
  png=$icons/${size}x${size}/apps/$id.png
  [ -f "$png" ] || fail "no ${size}px icon"
  # Width and height from the PNG header.
  read -r width height < <(od -An -tu1 -j16 -N8 "$png" |
    awk '{ print $1*16777216 + $2*65536 + $3*256 + $4, $5*16777216 + $6*65536 + $7*256 + $8 }')
  [ "$width" = "$size" ] && [ "$height" = "$size" ] ||
    fail "$png is ${width}x$height, not ${size}x$size"
done

for program in tunevale tunevale-cli; do
  page=$root/share/man/man1/$program.1.gz
  [ -f "$page" ] || fail "no manual page for $program"
  zcat "$page" >"$work/page"
  grep -q '^\.TH' "$work/page" || fail "$page is not a manual page"
  grep -q '^\.SH SYNOPSIS' "$work/page" || fail "$page lacks the usage"
  grep -q 'version' "$work/page" || fail "$page lacks the options"
done

# The installed programs, with a home of their own.
export HOME=$work/home
export XDG_DATA_HOME=$HOME/.local/share XDG_CONFIG_HOME=$HOME/.config XDG_CACHE_HOME=$HOME/.cache
mkdir -p "$HOME"
"$root/bin/tunevale-site" --port 0 --max-seconds 240 >"$work/site.log" 2>&1 &
site_pid=$!
for _ in $(seq 100); do
  port=$(head -n1 "$work/site.log" 2>/dev/null | grep -Eo '^[0-9]+$' || true)
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || fail "the installed tunevale-site gave no port: $(cat "$work/site.log")"
site=http://127.0.0.1:$port

"$root/bin/tunevale-cli" --site "$site" search love >"$work/search.txt" ||
  fail "search: $(cat "$work/search.txt")"
grep -q "Love" "$work/search.txt" || fail "the search found nothing: $(cat "$work/search.txt")"
"$root/bin/tunevale-cli" --site "$site" download --to "$work/music" --search love --entry 0 \
  >"$work/download.txt" 2>&1 || fail "download: $(cat "$work/download.txt")"
made=$(tail -n1 "$work/download.txt")
[ -s "$made" ] || fail "no file was made: $(cat "$work/download.txt")"
case "$made" in "$work/music/"*.mp3) ;; *) fail "unexpected file $made" ;; esac
echo "installed into $prefix: valid, complete, and it downloads"
