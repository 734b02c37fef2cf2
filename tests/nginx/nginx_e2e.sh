#!/usr/bin/env bash
# The shipped nginx site in front of the scanner, over TLS, end to end: a test authority made
# here signs a certificate for localhost; nginx (Debian's, run as this test's own process on a
# fixed port) serves packaging/nginx/corvanta.conf with only its addresses, certificate and
# cache directory changed (nginx_site.sh); the scanner serves the fixed snapshots behind it.
# curl checks what is passed on, cached, revalidated and limited; then the real program under
# Wine, in a prefix of this test's own that trusts the test authority, shows the rows, a click
# and the link.
#   nginx_e2e.sh SCANNER WINDOWS_PROGRAM ODDS_DIR SITE_CONF PORT
set -euo pipefail
scanner=$1 program=$2 odds=$3 site=$4 port=$5
root=$(cd "$(dirname "$0")/../.." && pwd)
if [ -z "${DISPLAY:-}" ]; then
  echo "nginx e2e: no display; run through scripts/test.sh" >&2
  exit 77
fi

work=$(mktemp -d)
scanner_pid= nginx_pid= own_prefix=
cleanup() {
  if [ -n "$nginx_pid" ]; then kill -TERM "$nginx_pid" 2>/dev/null || true; wait "$nginx_pid" 2>/dev/null || true; fi
  if [ -n "$scanner_pid" ]; then kill -TERM "$scanner_pid" 2>/dev/null || true; wait "$scanner_pid" 2>/dev/null || true; fi
  # Only this test's own Wine server: the shared one belongs to the other Wine tests.
  if [ -n "$own_prefix" ]; then WINEPREFIX=$own_prefix wineserver -k 2>/dev/null || true; WINEPREFIX=$own_prefix wineserver -w 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

. "$root/tests/nginx/nginx_site.sh"
corvanta_test_authority "$work"
# The scanner on the fixed snapshots; their fixed last_update stays fresh for a century.
"$scanner" --odds "$odds" --port 0 --max-age 3153600000 2>"$work/scanner.log" &
scanner_pid=$!
upstream=$(corvanta_scanner_port "$work/scanner.log" "$scanner_pid")
corvanta_nginx_conf "$work" "$site" "$port" "$upstream"
nginx -c "$work/nginx.conf" -p "$work" &
nginx_pid=$!
base=https://localhost:$port
tls=(--cacert "$work/ca.pem" --max-time 10 -s)
corvanta_wait_https "$base/777.asp" "$work/ca.pem" "$nginx_pid"

# What the scanner itself has answered, by path and status, from its own counters. The scrape
# is not counted in the figures it returns.
reached() {
  curl -s "http://127.0.0.1:$upstream/metrics" |
    awk -v want="corvanta_http_requests_total{path=\"$1\",code=\"$2\"}" '$1 == want { print $2 }' | grep . || echo 0
}
code() { curl "${tls[@]}" -o /dev/null -w '%{http_code}' "$@"; }

# The four addresses pass; nothing else does, the operator's pages least of all.
for path in /777.asp /999.txt "/user.asp?a=8" /; do
  [ "$(code "$base$path")" = 200 ] || fail "GET $path was not 200"
done
for path in /status /metrics /metrics/ /777.asp/ /778.asp "/user.asp?a=9" /user.asp; do
  [ "$(code "$base$path")" = 404 ] || fail "GET $path was not 404"
done
[ "$(code -X POST -d x "$base/777.asp")" = 403 ] || fail "POST /777.asp was not refused"
metrics=$(curl -s "http://127.0.0.1:$upstream/metrics")
for outside in '/status",code="200' '/status",code="404' '/metrics",code="200' '/metrics",code="404' 'other",code="404'; do
  if grep -qF "path=\"$outside\"}" <<<"$metrics"; then fail "a request for $outside reached the scanner"; fi
done
# The public page carries nothing of the operator's.
curl "${tls[@]}" "$base/" | grep -q "Opportunities: 3" || fail "the public page does not count 3 opportunities"
if curl "${tls[@]}" "$base/" | grep -qi "alpha\|source"; then fail "the public page names a source"; fi

# The cache answers, and passes the validators on.
headers=$(curl "${tls[@]}" -D - -o /dev/null "$base/999.txt")
etag=$(printf '%s' "$headers" | tr -d '\r' | sed -n 's/^[Ee][Tt][Aa][Gg]: //p')
[ -n "$etag" ] || fail "no ETag through the cache"
[ "$(code -H "If-None-Match: $etag" "$base/999.txt")" = 304 ] || fail "a matching If-None-Match was not 304"
# Once the second is over, the next request revalidates upstream: the unchanged link map comes
# back from the scanner as 304.
deadline=$((SECONDS + 15))
while [ "$(reached /999.txt 304)" = 0 ] && [ "$SECONDS" -lt "$deadline" ]; do
  curl "${tls[@]}" -o /dev/null "$base/999.txt"
  sleep 0.3
done
[ "$(reached /999.txt 304)" != 0 ] || fail "the cache never revalidated /999.txt with the scanner"

# One address over its rate is refused 429; another is not affected.
codes=$(curl "${tls[@]}" --interface 127.0.0.9 -o /dev/null -w '%{http_code}\n' $(printf "$base/999.txt %.0s" $(seq 1 60)))
grep -q '^429$' <<<"$codes" || fail "60 requests at once from one address were never limited"
[ "$(code --interface 127.0.0.10 "$base/999.txt")" = 200 ] || fail "the limit of one address held back another"

# The real program under Wine, in a prefix of its own whose root store holds the test authority.
unset CORVANTA_XVFB
export CORVANTA_WINEPREFIX=$work/prefix
own_prefix=$CORVANTA_WINEPREFIX
. "$root/scripts/wine-env.sh"
corvanta_wine_start "$root" >/dev/null
# No window manager on the test display: Wine frames the windows itself, as in the shared prefix.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 </dev/null
thumb=$(openssl x509 -in "$work/ca.pem" -noout -fingerprint -sha1 | sed 's/.*=//; s/://g' | tr a-f A-F)
openssl x509 -in "$work/ca.pem" -outform DER -out "$work/ca.der"
# Wine keeps a root store entry as a serialized certificate: property 32 (the encoded
# certificate), a reserved 1, the length, then the DER bytes, all little-endian.
length=$(stat -c %s "$work/ca.der")
blob=$( { printf '\x20\x00\x00\x00\x01\x00\x00\x00'
          printf "\\x$(printf %02x $((length & 255)))\\x$(printf %02x $((length >> 8 & 255)))\\x00\\x00"
          cat "$work/ca.der"; } | od -An -v -tx1 | tr -d ' \n')
wine reg add "HKLM\\Software\\Microsoft\\SystemCertificates\\Root\\Certificates\\$thumb" \
  /v Blob /t REG_BINARY /d "$blob" /f >/dev/null 2>&1 </dev/null
wine "$program" "$base" </dev/null || fail "the program under Wine did not show the rows, the click and the link"
# The program's own agent string, not curl's, fetched the feed through nginx.
grep -q '"GET /777.asp HTTP/1\.[01]" [23]0[04] "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)"' \
  "$work/access.log" || fail "nginx's log shows no GET /777.asp from the program"

if [ "$failures" -ne 0 ]; then
  echo "--- nginx error log" >&2; cat "$work/error.log" >&2
  exit 1
fi
echo "nginx e2e: PASS"
