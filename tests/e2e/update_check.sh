#!/usr/bin/env bash
# End-to-end update check: real HTTPS on 127.0.0.1 with a throw-away CA, the check's own thread
# and message-thread hand-over, and a recording stand-in for the desktop opener on PATH.
# Usage: update_check.sh <path of vesk_update_e2e>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=lib.sh
source "$here/lib.sh"

driver=$(realpath "${1:?usage: update_check.sh <vesk_update_e2e>}")
[ -x "$driver" ] || vesk_fail "no test driver at $driver"
command -v openssl >/dev/null || vesk_fail "openssl is not installed"
command -v xvfb-run >/dev/null || vesk_fail "xvfb-run is not installed"
python=$(command -v python3) || vesk_fail "python3 is not installed"

work=$(mktemp -d)
server_pid=""
cleanup() {
    if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

# --- a throw-away CA, a certificate for 127.0.0.1 signed by it, and a rogue one that is not ---
cd "$work"
openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj "/CN=Vesk update test CA" \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" \
    -keyout ca.key -out ca.pem 2>/dev/null
openssl req -newkey rsa:2048 -nodes -subj "/CN=127.0.0.1" -keyout server.key -out server.csr 2>/dev/null
printf 'subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' > server.ext
openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 1 \
    -extfile server.ext -out server.pem 2>/dev/null
openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj "/CN=127.0.0.1" \
    -addext "subjectAltName=IP:127.0.0.1" -keyout rogue.key -out rogue.pem 2>/dev/null

# --- the opener stand-in: records its argument count, then each argument on a line ---
mkdir bin
cat > bin/xdg-open <<'STANDIN'
#!/bin/sh
{ echo "$#"; for a in "$@"; do printf '%s\n' "$a"; done; } >> "$VESK_OPENER_RECORD"
STANDIN
chmod +x bin/xdg-open
: > opened.txt

# --- the servers ---
"$python" "$here/update_check_server.py" server.pem server.key rogue.pem rogue.key "$work/shell-ran" > ports.txt 2> server.log &
server_pid=$!
for _ in $(seq 100); do
    grep -q '^ready$' ports.txt && break
    kill -0 "$server_pid" 2>/dev/null || { cat server.log >&2; vesk_fail "the test server did not start"; }
    sleep 0.1
done
grep -q '^ready$' ports.txt || vesk_fail "the test server did not get ready"

export VESK_UPDATE_E2E_PORTS="$work/ports.txt"
export VESK_OPENER_RECORD="$work/opened.txt"
export VESK_SHELL_MARKER="$work/shell-ran"
export PATH="$work/bin:$PATH"

# The alert windows need a display with a window manager.
cat > run-driver <<'RUN'
#!/bin/sh
openbox >/dev/null 2>&1 &
sleep 0.5
exec "$@"
RUN
chmod +x run-driver
on_display=(xvfb-run -a -s "-screen 0 1280x900x24" "$work/run-driver" "$driver")

# libcurl reads its compiled-in bundle and ignores CURL_CA_BUNDLE / SSL_CERT_FILE, so the CA is
# trusted by giving the driver, in a mount namespace of its own, a bundle that includes it.
system_bundle=/etc/ssl/certs/ca-certificates.crt
cat "$system_bundle" ca.pem > bundle.pem 2>/dev/null || cp ca.pem bundle.pem

# The namespace keeps the machine's own trust store untouched for every other process.
unshare -m true 2>/dev/null || vesk_fail "trusting the test CA needs mount namespaces (run as root)"
unshare -m bash -c 'mount --bind "$1" "$2" && shift 2 && exec "$@"' _ "$work/bundle.pem" "$system_bundle" "${on_display[@]}"
