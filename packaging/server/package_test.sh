#!/usr/bin/env bash
# The data server's Debian package on this machine: lintian finds nothing to warn about; it
# installs with dpkg -i and enables its service; the programs answer --version and --help; the
# service passes systemd-analyze verify and its security check; the service's command line, run
# as the service would run it (its options and key files, its state directory, an unprivileged
# user), serves the no-opportunity feed, stops cleanly on SIGTERM and exits 2 on bad options;
# and a purge leaves nothing behind.
#   package_test.sh <corvanta-scanner_VERSION_amd64.deb>
# Needs root and takes dpkg's lock, so it runs on its own, never beside other tests. It refuses
# to run where the package is already installed, rather than remove an operator's service.
set -euo pipefail
deb=$(realpath "$1")
[ "$(id -u)" -eq 0 ] || exec sudo bash "$0" "$deb"

pkg=corvanta-scanner
unit=/lib/systemd/system/$pkg.service
options=/etc/default/$pkg
work=$(mktemp -d "${TMPDIR:-/tmp}/corvanta-package-test.XXXXXX")
chmod 0755 "$work"
scanner_pid=

fail() { echo "package test: $*" >&2; exit 1; }
installed() { dpkg-query -W -f='${db:Status-Status}' "$pkg" 2>/dev/null | grep -qx installed; }

if dpkg-query -W -f='${db:Status-Abbrev}' "$pkg" 2>/dev/null | grep -q '^[a-z]i'; then
  echo "package test: $pkg is installed on this machine; purge it first, or run on a machine without it" >&2
  exit 1
fi

cleanup() {
  if [ -n "$scanner_pid" ]; then kill "$scanner_pid" 2>/dev/null || true; wait "$scanner_pid" 2>/dev/null || true; fi
  if dpkg-query -W "$pkg" >/dev/null 2>&1; then dpkg --purge "$pkg" >/dev/null 2>&1 || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# lintian: no error and no warning (notes for information are shown, not counted).
lintian --fail-on error,warning --display-info "$deb" 2>&1 | grep -v 'running with root privileges' || fail "lintian found errors or warnings"

dpkg -i "$deb" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log" >&2; fail "dpkg -i failed"; }
installed || fail "dpkg -i left $pkg not installed"
version=$(dpkg-query -W -f='${Version}' "$pkg")
for f in /usr/sbin/corvanta-scanner /usr/bin/corvanta-odds-sim "$unit" "$options" \
         /usr/share/doc/$pkg/copyright; do
  [ -f "$f" ] || fail "$f is not installed"
done
[ -L /etc/systemd/system/multi-user.target.wants/$pkg.service ] || fail "the service is not enabled"
[ "$(stat -c %a "$options")" = 644 ] || fail "$options is mode $(stat -c %a "$options")"
dpkg-query -W -f='${Conffiles}' "$pkg" | grep -q "^ $options " || fail "$options is not a conffile"

# --version and --help as Debian's tools answer them: on standard output, status 0.
out=$(corvanta-scanner --version 2>"$work/err") || fail "--version exited with status $?"
[ "$out" = "corvanta-scanner $version" ] || fail "--version printed '$out', the package is $version"
[ ! -s "$work/err" ] || fail "--version wrote to standard error: $(cat "$work/err")"
out=$(corvanta-scanner --help 2>"$work/err") || fail "--help exited with status $?"
grep -q -- '--odds DIR' <<<"$out" || fail "--help printed no usage: $out"
[ ! -s "$work/err" ] || fail "--help wrote to standard error: $(cat "$work/err")"
corvanta-odds-sim --help >/dev/null || fail "corvanta-odds-sim --help exited with status $?"

# systemd's own checks of the unit, which need no running systemd. A machine whose dpkg
# leaves manual pages out cannot check the unit's Documentation= line.
man_check=--man=yes
[ -f /usr/share/man/man8/$pkg.8.gz ] || man_check=--man=no
verify=$(systemd-analyze verify "$man_check" "$unit" 2>&1) || fail "systemd-analyze verify failed: $verify"
[ -z "$verify" ] || fail "systemd-analyze verify: $verify"
security=$(systemd-analyze security --offline=yes --threshold=15 "$unit" 2>&1) ||
  fail "systemd-analyze security: exposure above 1.5: $(tail -n1 <<<"$security")"
echo "package test: $(tail -n1 <<<"$security")"

# The service's command line, as systemd would build and run it. The options ask for any free
# port through the options file, so the test never collides with a server on 8080.
grep -q '^CORVANTA_SCANNER_OPTS=".*--bind 127.0.0.1 --port 8080"$' "$options" ||
  fail "the options as installed do not serve 127.0.0.1:8080: $(grep '^CORVANTA' "$options")"
sed -i 's/^\(CORVANTA_SCANNER_OPTS=".*\)"$/\1 --port 0"/' "$options"
install -d -m 0700 /etc/corvanta-scanner
install -m 0600 /dev/null /etc/corvanta-scanner/key
echo "CORVANTA_ODDS_KEY=test-key-$$" > /etc/corvanta-scanner/key

unit_values() { sed -n "s/^$1=//p" "$unit"; }
# EnvironmentFile= lines of NAME=value or NAME="value"; a leading - makes the file optional.
declare -A env=([PATH]=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin)
while read -r file; do
  optional=; [ "${file#-}" != "$file" ] && optional=1 file=${file#-}
  [ -f "$file" ] || { [ -n "$optional" ] && continue; fail "EnvironmentFile $file is missing"; }
  while IFS= read -r line; do
    case $line in ''|'#'*) continue ;; esac
    [[ $line =~ ^([A-Za-z_][A-Za-z0-9_]*)=(\"(.*)\"|(.*))$ ]] || fail "$file: a line systemd would read otherwise: $line"
    env[${BASH_REMATCH[1]}]=${BASH_REMATCH[3]}${BASH_REMATCH[4]}
  done <"$file"
done < <(unit_values EnvironmentFile)
[ "${env[CORVANTA_ODDS_KEY]:-}" = "test-key-$$" ] || fail "the key file does not reach the service's environment"

# StateDirectory=, made for the service's user. (systemd keeps a dynamic user's under
# /var/lib/private, which only the service's own mount namespace lets it through.)
state_dirs=()
for d in $(unit_values StateDirectory); do
  install -d -o nobody -g nogroup -m 0700 "/var/lib/$d"
  state_dirs+=("/var/lib/$d")
done
env[STATE_DIRECTORY]=$(IFS=:; echo "${state_dirs[*]}")

# ExecStart=: $NAME is split into words, ${NAME} is one word, %S is /var/lib.
read -r -a words <<<"$(unit_values ExecStart)"
command=()
for w in "${words[@]}"; do
  w=${w//%S//var/lib}
  if [[ $w =~ ^\$([A-Za-z_][A-Za-z0-9_]*)$ ]]; then
    read -r -a split <<<"${env[${BASH_REMATCH[1]}]:-}"
    command+=("${split[@]}")
  elif [[ $w =~ ^\$\{([A-Za-z_][A-Za-z0-9_]*)\}$ ]]; then
    command+=("${env[${BASH_REMATCH[1]}]:-}")
  else
    command+=("$w")
  fi
done
environment=()
for name in "${!env[@]}"; do environment+=("$name=${env[$name]}"); done
echo "package test: ExecStart as run: ${command[*]}"

# As an unprivileged user with no capability and no way to gain one, as DynamicUser= and
# NoNewPrivileges= run it; the service's umask; its working directory, the root. Called in a
# subshell of its own, which it replaces.
run_as_service() {
  cd / && umask 0077 && exec setpriv --reuid=nobody --regid=nogroup --clear-groups \
    --no-new-privs --inh-caps=-all --bounding-set=-all env -i "${environment[@]}" "$@"
}

log=$work/scanner.log
run_as_service "${command[@]}" 2>"$log" &
scanner_pid=$!
deadline=$((SECONDS + 30))
port=
while [ -z "$port" ]; do
  port=$(sed -n 's/.*serving on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$log" | head -n1)
  [ -n "$port" ] && break
  kill -0 "$scanner_pid" 2>/dev/null || fail "the scanner ended at start: $(cat "$log")"
  [ "$SECONDS" -lt "$deadline" ] || fail "the scanner did not start serving in 30 s: $(cat "$log")"
  sleep 0.1
done

# The feed as installed, with no odds: the one record that says there is no opportunity.
none=$(printf '暂无套利机会' | iconv -f UTF-8 -t GBK)
while :; do
  if curl -sf --max-time 5 -o "$work/feed" "http://127.0.0.1:$port/777.asp" &&
     LC_ALL=C grep -qF "$none" "$work/feed"; then break; fi
  [ "$SECONDS" -lt "$deadline" ] || fail "no no-opportunity feed on 127.0.0.1:$port: $(head -c 300 "$work/feed" 2>/dev/null)"
  sleep 0.1
done
curl -sf --max-time 5 -o /dev/null "http://127.0.0.1:$port/" || fail "the status page did not answer"
if grep -q "test-key-$$" "$log"; then fail "the key appears in the log"; fi
if grep -q "cannot read the odds directory" "$log"; then fail "the odds directory as installed is unreadable: $(cat "$log")"; fi

kill -TERM "$scanner_pid"
status=0
wait "$scanner_pid" || status=$?
scanner_pid=
[ "$status" -eq 0 ] || fail "the scanner exited with status $status on SIGTERM: $(cat "$log")"

# Bad options end with the status the service does not restart on.
status=0
(run_as_service "${command[@]}" --port 99999) 2>"$work/bad.log" || status=$?
restart_prevent=$(unit_values RestartPreventExitStatus)
[ "$status" = "$restart_prevent" ] ||
  fail "bad options exited with status $status, not $restart_prevent: $(cat "$work/bad.log")"

dpkg --purge "$pkg" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log" >&2; fail "dpkg --purge failed"; }
if dpkg-query -W "$pkg" >/dev/null 2>&1; then fail "dpkg still knows $pkg after the purge"; fi
left=()
for f in /usr/sbin/corvanta-scanner /usr/bin/corvanta-odds-sim "$unit" "$options" \
         /usr/share/doc/$pkg /var/lib/$pkg /var/lib/private/$pkg /etc/corvanta-scanner \
         /etc/systemd/system/multi-user.target.wants/$pkg.service \
         /var/lib/systemd/deb-systemd-helper-enabled/$pkg.service.dsh-also \
         /var/lib/systemd/deb-systemd-helper-masked/$pkg.service; do
  if [ -e "$f" ] || [ -L "$f" ]; then left+=("$f"); fi
done
[ ${#left[@]} -eq 0 ] || fail "left after the purge: ${left[*]}"
echo "package test: $pkg $version installed, served the no-opportunity feed as its service, purged"
