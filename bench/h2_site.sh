#!/usr/bin/env bash
# A copy of the gallery site on 127.0.0.1 for benchmarks: nginx serves the files of DIR on two
# ports, the site and its picture server, each behind bench/delay_proxy.py, which models a link of
# RTT_MS milliseconds round trip. Over https (the default) nginx speaks HTTP/2 to a client that
# offers it through ALPN and HTTP/1.1 to one that does not, with a certificate for 127.0.0.1 from
# a test CA made with openssl; TLS passes through the proxy untouched.
#
#   h2_site.sh start DIR RTT_MS [https|http]
#       prints one line: SITE_URL PICTURE_URL CA_FILE ACCESS_LOG
#   h2_site.sh stop DIR
#
# SITE_URL is scheme://127.0.0.1:PORT (the program's --site-root), PICTURE_URL the same with a
# trailing slash (its --picture-root); their ports are the proxy's. CA_FILE is the test CA's
# certificate (PEM), "-" over http. Each start makes its own CA, unless H2_SITE_CA_DIR names a
# folder whose CA (ca.pem and ca.key, made there when missing) is to sign, so that several sites
# can share one. ACCESS_LOG gets a line for each answer:
#   MSEC REQUEST_TIME SERVER STATUS BYTES PROTOCOL CONNECTION URI
# MSEC is when nginx had sent the answer (seconds since the epoch, to the millisecond),
# REQUEST_TIME the seconds since the request's first byte had arrived, SERVER "site" or
# "pictures", CONNECTION nginx's serial number of the connection.
#
# nginx and the proxy run until `stop`. What they need (configuration, keys, logs, process ids)
# lives in DIR/.h2_site, which neither server serves. Needs nginx with the ssl and http_v2
# modules (Debian's nginx package), openssl and python3; starts nothing outside 127.0.0.1.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

usage() {
  echo "usage: h2_site.sh start DIR RTT_MS [https|http] | h2_site.sh stop DIR" >&2
  exit 2
}

# Writes a test CA to $1/ca.pem and $1/ca.key unless both are there.
make_ca() {
  [ -s "$1/ca.pem" ] && [ -s "$1/ca.key" ] && return 0
  mkdir -p "$1"
  printf '%s\n' '[req]' 'distinguished_name = dn' 'prompt = no' '[dn]' \
    'CN = Gallery browser benchmark test CA' '[ca]' 'basicConstraints = critical,CA:TRUE' \
    'keyUsage = critical,keyCertSign,cRLSign' 'subjectKeyIdentifier = hash' >"$1/ca.cnf"
  openssl req -x509 -config "$1/ca.cnf" -extensions ca -newkey ec \
    -pkeyopt ec_paramgen_curve:P-256 -nodes -days 30 -keyout "$1/ca.key" -out "$1/ca.pem" \
    2>"$1/openssl.log"
}

# Writes a certificate for 127.0.0.1 signed by the CA in $1 to $2/server.pem and its key to
# $2/server.key. The serial is random: NSS rejects two certificates of one issuer and serial.
make_server_certificate() {
  printf '%s\n' '[req]' 'distinguished_name = dn' 'prompt = no' '[dn]' 'CN = 127.0.0.1' \
    '[server]' 'basicConstraints = critical,CA:FALSE' 'keyUsage = critical,digitalSignature' \
    'extendedKeyUsage = serverAuth' 'subjectAltName = IP:127.0.0.1,DNS:localhost' \
    'subjectKeyIdentifier = hash' 'authorityKeyIdentifier = keyid' >"$2/server.cnf"
  openssl req -new -config "$2/server.cnf" -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes \
    -keyout "$2/server.key" -out "$2/server.csr" 2>>"$2/openssl.log"
  openssl x509 -req -in "$2/server.csr" -CA "$1/ca.pem" -CAkey "$1/ca.key" \
    -set_serial "0x$(openssl rand -hex 12)" -days 30 -extfile "$2/server.cnf" \
    -extensions server -out "$2/server.pem" 2>>"$2/openssl.log"
}

# Prints two ports of 127.0.0.1 that were free a moment ago (the kernel's choice).
free_ports() {
  python3 -c 'import socket
s = [socket.socket() for _ in range(2)]
for x in s: x.bind(("127.0.0.1", 0))
print(*(x.getsockname()[1] for x in s))'
}

# Writes the nginx configuration: $1 state folder, $2 served folder, $3 scheme, $4 and $5 the
# site's and the picture server's ports.
write_nginx_conf() {
  local state=$1 root=$2 scheme=$3 listen_options='' tls='' server role port
  if [ "$scheme" = https ]; then
    listen_options=" ssl http2"
    # nginx 1.22 leaves TLS 1.3 off unless asked; browsers and libcurl use it.
    tls="ssl_protocols TLSv1.2 TLSv1.3; ssl_certificate $state/server.pem;
    ssl_certificate_key $state/server.key;"
  fi
  {
    # The workers run as whoever starts the site, so they read what that user can.
    [ "$(id -u)" -ne 0 ] || echo "user root root;"
    cat <<EOF
worker_processes 1;
pid $state/nginx.pid;
error_log $state/error.log warn;
events { worker_connections 512; }
http {
  types { text/html html; image/jpeg jpg jpeg; image/png png; }
  default_type application/octet-stream;
  log_format timing '\$msec \$request_time \$server_role \$status \$bytes_sent \$server_protocol \$connection \$request_uri';
  access_log $state/access.log timing;
  client_body_temp_path $state/tmp/body;
  proxy_temp_path $state/tmp/proxy;
  fastcgi_temp_path $state/tmp/fastcgi;
  uwsgi_temp_path $state/tmp/uwsgi;
  scgi_temp_path $state/tmp/scgi;
EOF
    for server in "site $4" "pictures $5"; do
      read -r role port <<<"$server"
      cat <<EOF
  server {
    listen 127.0.0.1:$port$listen_options;
    $tls
    set \$server_role $role;
    root $root;
    location ^~ /.h2_site/ { return 404; }
  }
EOF
    done
    echo "}"
  } >"$state/nginx.conf"
}

# True while process $1 runs (a zombie has ended).
running() {
  local status
  status=$(ps -o stat= -p "$1" 2>/dev/null) && [[ "$status" != Z* ]]
}

# Ends the process whose id is in file $1, if its command line still holds $2 (the id may have
# passed to another program since), waiting up to 5 s before it is killed outright.
stop_process() {
  local pid tries=0
  [ -s "$1" ] || return 0
  pid=$(cat "$1")
  [[ "$(ps -o args= -p "$pid" 2>/dev/null)" == *"$2"* ]] || { rm -f "$1"; return 0; }
  kill "$pid" 2>/dev/null || true
  while running "$pid" && [ $((tries += 1)) -le 100 ]; do sleep 0.05; done
  ! running "$pid" || kill -KILL "$pid" 2>/dev/null || true
  rm -f "$1"
}

stop_site() {
  local state=$1/.h2_site
  stop_process "$state/proxy.pid" "delay_proxy.py --rtt-ms"
  stop_process "$state/nginx.pid" "nginx -p $state "
}

# Starts nginx on two free ports, trying again when another program took one meanwhile. Sets
# site_port and picture_port.
start_nginx() {
  local state=$1 root=$2 scheme=$3
  for _ in 1 2 3; do
    read -r site_port picture_port < <(free_ports)
    write_nginx_conf "$state" "$root" "$scheme" "$site_port" "$picture_port"
    if nginx -p "$state" -e "$state/error.log" -c "$state/nginx.conf" \
      </dev/null >/dev/null 2>>"$state/nginx.stderr"; then
      return 0
    fi
  done
  echo "h2_site.sh: nginx did not start:" >&2
  tail -5 "$state/error.log" "$state/nginx.stderr" >&2 || true
  return 1
}

# Starts the delay proxy in front of both ports. Sets site_proxy and picture_proxy.
start_proxy() {
  local state=$1 rtt=$2 tries=0
  rm -f "$state/proxy.ports"  # an earlier start's ports must not be read as this one's
  python3 "$here/delay_proxy.py" --rtt-ms "$rtt" --upstream "$site_port" \
    --upstream "$picture_port" </dev/null >"$state/proxy.ports" 2>"$state/proxy.log" &
  echo $! >"$state/proxy.pid"
  while ! read -r site_proxy picture_proxy 2>/dev/null <"$state/proxy.ports"; do
    if ! running "$(cat "$state/proxy.pid")" || [ $((tries += 1)) -gt 200 ]; then
      echo "h2_site.sh: the delay proxy did not start:" >&2
      cat "$state/proxy.log" >&2
      return 1
    fi
    sleep 0.05
  done
}

start_site() {
  local root state scheme=${3:-https} rtt=$2 ca_dir ca_file=-
  [[ "$rtt" =~ ^[0-9]+$ ]] && [[ "$scheme" =~ ^https?$ ]] && [ -d "$1" ] || usage
  root=$(cd "$1" && pwd)
  state=$root/.h2_site
  if [ -s "$state/nginx.pid" ] || [ -s "$state/proxy.pid" ]; then
    echo "h2_site.sh: a site already runs from $root; stop it first" >&2
    exit 1
  fi
  mkdir -p "$state/tmp"
  trap 'stop_site "$root"' EXIT
  if [ "$scheme" = https ]; then
    ca_dir=${H2_SITE_CA_DIR:-$state}
    make_ca "$ca_dir"
    make_server_certificate "$ca_dir" "$state"
    ca_file=$(cd "$ca_dir" && pwd)/ca.pem
  fi
  start_nginx "$state" "$root" "$scheme"
  start_proxy "$state" "$rtt"
  trap - EXIT
  echo "$scheme://127.0.0.1:$site_proxy $scheme://127.0.0.1:$picture_proxy/ $ca_file" \
    "$state/access.log"
}

case "${1:-}" in
  start) [ $# -ge 3 ] && [ $# -le 4 ] || usage; start_site "$2" "$3" "${4:-https}" ;;
  stop) [ $# -eq 2 ] || usage; stop_site "$(cd "$2" && pwd)" ;;
  *) usage ;;
esac
