#!/usr/bin/env bash
# Opt-in: a real search and a real song through the yt-dlp service on the real web, with the
# yt-dlp on PATH. Runs only with TUNEVALE_REAL_WEB=1, a network and a yt-dlp of the last year;
# otherwise it says why and is skipped (exit 77).
# Usage: real_web_check.sh TUNEVALE_SITE TUNEVALE_CLI
set -uo pipefail
site=$1 cli=$2
skip() {
  echo "skipped: $*"
  exit 77
}

[ "${TUNEVALE_REAL_WEB:-}" = 1 ] || skip "set TUNEVALE_REAL_WEB=1 to search and download on the real web"
command -v yt-dlp >/dev/null || skip "no yt-dlp on PATH"
version=$(yt-dlp --version 2>/dev/null) || skip "yt-dlp --version failed"
# Its versions are dates: one older than a year is refused by the sites more often than not.
if [ "${version:0:4}" -lt $(($(date +%Y) - 1)) ] 2>/dev/null; then
  skip "yt-dlp $version is too old for today's sites; install a current one (pipx install yt-dlp)"
fi
curl -sS -o /dev/null --max-time 10 https://www.youtube.com/ || skip "no network"

scratch=$(mktemp -d)
export HOME=$scratch
export XDG_CONFIG_HOME=$scratch/config XDG_DATA_HOME=$scratch/data XDG_RUNTIME_DIR=$scratch/run
export TUNEVALE_COMMON_DATA_DIR=$scratch/common
mkdir -m 700 "$scratch/run"
trap 'kill "$service" 2>/dev/null; rm -rf "$scratch"' EXIT

coproc SERVICE { "$site" --source yt-dlp --port 0 --max-seconds 600 --cache "$scratch/cache" 2>"$scratch/service.log"; }
service=$SERVICE_PID
read -r -t 30 _port <&"${SERVICE[0]}" && read -r -t 30 base <&"${SERVICE[0]}" ||
  { echo "the service did not start: $(cat "$scratch/service.log")"; exit 1; }

echo "yt-dlp $version, service at 127.0.0.1 (token not shown)"
"$cli" --site "$base" search "creative commons music" >"$scratch/hits" 2>&1 ||
  { echo "the search failed: $(cat "$scratch/hits")"; exit 1; }
head -3 "$scratch/hits"
"$cli" --site "$base" download --to "$scratch/music" --search "creative commons music" --entry 0 ||
  { echo "the download failed"; exit 1; }
made=$(find "$scratch/music" -name '*.mp3' | head -1)
[ -n "$made" ] || { echo "no MP3 was made"; exit 1; }
seconds=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$made")
echo "made $(basename "$made"): $seconds s"
[ "${seconds%.*}" -gt 10 ] || { echo "the MP3 is too short"; exit 1; }
echo "real web check: passed"
