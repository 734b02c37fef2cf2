#!/usr/bin/env bash
# The scanner's benchmarks, side by side in one run on this machine:
#  1. one scan cycle on a 10,000-event x 20-bookmaker x 3-market snapshot with links at all three
#     levels (about 230 MB), against a bare simdjson on-demand pass that visits every price, in
#     turns, and peak memory;
#  2. wrk against the scanner and against nginx serving the same feed bytes as a static file,
#     256 connections, a 100 KB and a 1 MB feed, keep-alive and Connection: close, while the
#     scanner rescans its snapshot every 2 s.
# Knobs: CORVANTA_BENCH_BUILD=<dir> (default build-bench), CORVANTA_BENCH_SECONDS=<s> per wrk run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${CORVANTA_BENCH_BUILD:-$root/build-bench}
seconds=${CORVANTA_BENCH_SECONDS:-8}

"$root/scripts/setup.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVANTA_WINDOWS=OFF \
  -DCORVANTA_SANITIZE=OFF >/dev/null
cmake --build "$build" -j2 --target scan_cycle_bench link_levels corvanta-scanner corvanta-odds-sim >/dev/null
bench=$build/bench/scanner/scan_cycle_bench
scanner=$build/src/scanner/corvanta-scanner
sim=$build/tools/odds_sim/corvanta-odds-sim
link_levels=$build/bench/scanner/link_levels

work=$(mktemp -d)
scanner_pid=
nginx_pid=
cleanup() {
  local pid
  for pid in $scanner_pid $nginx_pid; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
# nginx's workers drop root and must still read the feed file.
chmod 755 "$work"

value() { sed -n "s/.*\b$1=\([0-9.]*\).*/\1/p" <<<"$2"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

echo "== scan cycle: 10,000 events x 20 bookmakers x 3 markets, links at three levels, one file replaced whole each cycle"
"$sim" --out "$work/sim" --events 10000 --bookmakers 20 --sources 1 --once
big=$work/big.json
"$link_levels" "$work/sim/source-a.json" "$big"
rm -rf "$work/sim"
# Three runs; each times the cycles alone (and their peak memory), then bare passes and cycles
# in turn on the same bytes. Shown: the run with the median ratio of cycle to bare pass.
runs=()
for _ in 1 2 3; do runs+=("$("$bench" "$big" 2>/dev/null)"); done
cycle=$(for line in "${runs[@]}"; do echo "$(value paired_ratio "$line") $line"; done |
  sort -n | sed -n '2s/^[^ ]* //p')
snapshot_mb=$(value snapshot_mb "$cycle")
peak_mb=$(value cycle_peak_mb "$cycle")
printf '  snapshot                 %s MB, %s events, %s lines, %s opportunities, feed %s KB\n' \
  "$snapshot_mb" "$(value events "$cycle")" "$(value lines "$cycle")" \
  "$(value opportunities "$cycle")" "$(value feed_kb "$cycle")"
printf '  in turns, medians of 7:  bare on-demand pass %.1f ms (%s prices), cycle %.1f ms\n' \
  "$(value paired_bare_ms "$cycle")" "$(value prices "$cycle")" "$(value paired_cycle_ms "$cycle")"
printf '  cycle / bare pass        %8s     (target <= 2.5; median of the 7 pairs'"'"' ratios)\n' \
  "$(value paired_ratio "$cycle")"
printf '  cycles alone             %8.1f ms   (parse+scan+texts)\n' "$(value cycle_ms "$cycle")"
printf '    of which parse         %8.1f ms\n' "$(value parse_ms "$cycle")"
printf '    of which scan+texts    %8.1f ms   (target <= 30 ms); again on the same snapshot: %s ms\n' \
  "$(value scan_render_ms "$cycle")" "$(value rescan_ms "$cycle")"
printf '  reading the file         %8.1f ms   (not in the cycle: the bare pass reads no file either)\n' \
  "$(value read_ms "$cycle")"
printf '  peak memory              %8.1f MB   %s x the snapshot (target <= 3)\n' \
  "$peak_mb" "$(ratio "$peak_mb" "$snapshot_mb")"

free_port() {
  local p
  for p in $(seq "$1" $(($1 + 200))); do
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null; then echo "$p"; return; fi
  done
  return 1
}

wait_for() {
  local url=$1 _
  for _ in $(seq 1 200); do
    curl -sf -o /dev/null --max-time 1 "$url" && return 0
    sleep 0.1
  done
  echo "bench: $url does not answer" >&2
  return 1
}

# wrk's summary as: requests/s p99-ms errors
run_wrk() {
  local out lat unit
  out=$(wrk -t2 -c256 -d"${seconds}s" --latency "$@" 2>&1)
  lat=$(awk '$1 == "99%" { print $2 }' <<<"$out")
  unit=${lat//[0-9.]/}
  lat=${lat%"$unit"}
  case $unit in us) lat=$(awk -v v="$lat" 'BEGIN { print v / 1000 }') ;; s) lat=$(awk -v v="$lat" 'BEGIN { print v * 1000 }') ;; esac
  local rps errors
  rps=$(awk '/^Requests\/sec:/ { print $2 }' <<<"$out")
  errors=$(awk '/Socket errors:/ { gsub(",", ""); print "connect " $4 " read " $6 " write " $8 " timeout " $10 }' <<<"$out")
  local non2xx
  non2xx=$(awk '/Non-2xx/ { print $NF }' <<<"$out")
  echo "$rps $lat ${errors:-none}${non2xx:+ non-2xx $non2xx}"
}

# Three run_wrk summaries as one: the median requests/s, the median p99, and the errors of
# every run that had any ("none" when none did).
median_wrk() {
  local rps p99 errors
  rps=$(printf '%s\n' "$@" | awk '{ print $1 }' | sort -g | sed -n 2p)
  p99=$(printf '%s\n' "$@" | awk '{ print $2 }' | sort -g | sed -n 2p)
  errors=$(printf '%s\n' "$@" | cut -d' ' -f3- | grep -v '^none$' | paste -sd';' -)
  echo "$rps $p99 ${errors:-none}"
}

echo
echo "== serving: wrk -t2 -c256 -d${seconds}s, medians of 3 runs each, scanner (rescanning every 2 s) against nginx serving the same bytes"
printf '  %-6s %-11s %12s %12s %7s %10s %10s   %s\n' feed mode scanner-rps nginx-rps ratio "p99 ms" "nginx p99" "errors (scanner / nginx)"
for size in 100k 1m; do
  if [ "$size" = 100k ]; then events=1300 rate=0.01; else events=2700 rate=0.05; fi
  "$sim" --out "$work/odds-$size" --events "$events" --bookmakers 20 --sources 1 --once --arbitrage "$rate"
  "$scanner" --odds "$work/odds-$size" --port 0 --interval 2 --max-age 86400 2>"$work/scanner.log" &
  scanner_pid=$!
  port=
  for _ in $(seq 1 100); do
    port=$(sed -n 's/.*serving on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$work/scanner.log")
    [ -n "$port" ] && break
    sleep 0.1
  done
  wait_for "http://127.0.0.1:$port/777.asp"
  mkdir -p "$work/www"
  curl -s "http://127.0.0.1:$port/777.asp" -o "$work/www/777.asp"
  chmod 755 "$work/www"; chmod 644 "$work/www/777.asp"
  feed_kb=$(( $(stat -c %s "$work/www/777.asp") / 1024 ))

  nginx_port=$(free_port 28080)
  mkdir -p "$work/nginx"
  cat >"$work/nginx/nginx.conf" <<CONF
worker_processes auto;
daemon off;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log;
events { worker_connections 4096; }
http {
  # Debian's own defaults for static files, plus a cache of the open file.
  sendfile on;
  tcp_nopush on;
  open_file_cache max=16;
  access_log off;
  client_body_temp_path $work/nginx/body;
  proxy_temp_path $work/nginx/proxy;
  fastcgi_temp_path $work/nginx/fastcgi;
  uwsgi_temp_path $work/nginx/uwsgi;
  scgi_temp_path $work/nginx/scgi;
  server {
    listen 127.0.0.1:$nginx_port backlog=1024;
    root $work/www;
    location = /777.asp { default_type "text/plain; charset=gbk"; }
  }
}
CONF
  nginx -c "$work/nginx/nginx.conf" -p "$work/nginx" 2>"$work/nginx/stderr" &
  nginx_pid=$!
  wait_for "http://127.0.0.1:$nginx_port/777.asp"

  for mode in keep-alive close; do
    headers=()
    [ "$mode" = close ] && headers=(-H "Connection: close")
    # The two servers take turns, three runs each: the p99 of one run swings by half with what
    # else the two cores are doing. Shown: the median of each figure, and any errors seen.
    s_runs=() n_runs=()
    for _ in 1 2 3; do
      s_runs+=("$(run_wrk "${headers[@]}" "http://127.0.0.1:$port/777.asp")")
      n_runs+=("$(run_wrk "${headers[@]}" "http://127.0.0.1:$nginx_port/777.asp")")
    done
    read -r s_rps s_p99 s_err <<<"$(median_wrk "${s_runs[@]}")"
    read -r n_rps n_p99 n_err <<<"$(median_wrk "${n_runs[@]}")"
    printf '  %-6s %-11s %12.0f %12.0f %6sx %10.1f %10.1f   %s / %s\n' "${feed_kb}KB" "$mode" \
      "$s_rps" "$n_rps" "$(ratio "$s_rps" "$n_rps")" "$s_p99" "$n_p99" "$s_err" "$n_err"
  done
  echo "    targets: requests/s >= 0.5 x nginx, p99 <= 3 x nginx's, no socket errors or timeouts"

  for pid in $scanner_pid $nginx_pid; do kill "$pid"; wait "$pid" 2>/dev/null || true; done
  scanner_pid= nginx_pid=
done
