# Sourced by the nginx test and benchmark: a test authority and a certificate for localhost, and
# an nginx configuration that serves the shipped site with this machine's values in place of the
# operator's. Run as root, nginx's workers are nobody: they write only the cache and temporary
# files, which are theirs.

# corvanta_test_authority DIR: DIR/ca.pem (the authority) signs DIR/server.pem and .key for
# DNS:localhost.
corvanta_test_authority() {
  local dir=$1
  openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Corvanta Test Authority" \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" \
    -keyout "$dir/ca.key" -out "$dir/ca.pem" 2>/dev/null
  openssl req -newkey rsa:2048 -nodes -subj "/CN=localhost" \
    -keyout "$dir/server.key" -out "$dir/server.csr" 2>/dev/null
  printf 'subjectAltName=DNS:localhost\nextendedKeyUsage=serverAuth\nbasicConstraints=CA:FALSE\n' >"$dir/ext"
  openssl x509 -req -in "$dir/server.csr" -CA "$dir/ca.pem" -CAkey "$dir/ca.key" -CAcreateserial \
    -days 2 -extfile "$dir/ext" -out "$dir/server.pem" 2>/dev/null
}

# corvanta_nginx_conf DIR SITE PORT UPSTREAM_PORT: DIR/nginx.conf, serving SITE on
# 127.0.0.1:PORT for localhost in front of the scanner on UPSTREAM_PORT, logging to
# DIR/access.log (with the request time last) and DIR/error.log. Fails when the site no longer
# has one of the values it replaces.
corvanta_nginx_conf() {
  local dir=$1 site=$2 port=$3 upstream=$4 user=
  mkdir -p "$dir/cache" "$dir/temp"
  cp "$site" "$dir/site.conf"
  local pair from to
  for pair in "/var/cache/nginx/corvanta|$dir/cache" \
              "server 127.0.0.1:8080;|server 127.0.0.1:$upstream;" \
              "listen 443 ssl;|listen 127.0.0.1:$port ssl;" \
              "server_name corvanta.example.com;|server_name localhost;" \
              "/etc/ssl/certs/corvanta.pem|$dir/server.pem" \
              "/etc/ssl/private/corvanta.key|$dir/server.key"; do
    from=${pair%%|*} to=${pair#*|}
    grep -qF -- "$from" "$dir/site.conf" || { echo "nginx site: no '$from' in $site" >&2; return 1; }
    sed -i "s#$from#$to#" "$dir/site.conf"
  done
  if [ "$(id -u)" = 0 ]; then
    user="user nobody nogroup;"
    chmod 755 "$dir"
    chown nobody:nogroup "$dir/cache" "$dir/temp"
  fi
  cat >"$dir/nginx.conf" <<CONF
$user
daemon off;
worker_processes 1;
pid $dir/nginx.pid;
error_log $dir/error.log warn;
events { worker_connections 4096; }
http {
    log_format timed '\$remote_addr "\$request" \$status "\$http_user_agent" \$request_time';
    access_log $dir/access.log timed;
    client_body_temp_path $dir/temp/body;
    proxy_temp_path $dir/temp/proxy;
    fastcgi_temp_path $dir/temp/fastcgi;
    uwsgi_temp_path $dir/temp/uwsgi;
    scgi_temp_path $dir/temp/scgi;
    default_type application/octet-stream;
    include $dir/site.conf;
}
CONF
  nginx -t -q -c "$dir/nginx.conf" -p "$dir"
}

# corvanta_scanner_port LOG PID: waits for the scanner's "serving on" line and prints its port.
corvanta_scanner_port() {
  local log=$1 pid=$2 port= i
  for i in $(seq 1 100); do
    port=$(sed -n 's/.*serving on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$log")
    if [ -n "$port" ] && curl -sf -o /dev/null --max-time 1 "http://127.0.0.1:$port/777.asp"; then
      echo "$port"
      return 0
    fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "the scanner did not start:" >&2
  cat "$log" >&2
  return 1
}

# corvanta_wait_https URL CA PID: waits until nginx answers URL over TLS.
corvanta_wait_https() {
  local url=$1 ca=$2 pid=$3 i
  for i in $(seq 1 100); do
    curl -sf --cacert "$ca" --max-time 2 -o /dev/null "$url" && return 0
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "nginx did not answer $url" >&2
  return 1
}
