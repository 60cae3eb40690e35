#!/usr/bin/env python3
"""Local update servers for the update-check end-to-end test, on 127.0.0.1 only.

Usage: update_check_server.py CERT KEY ROGUE_CERT ROGUE_KEY MARKER

MARKER is a file that a page would create if it were ever run through a shell.

Opens one listener per scenario, prints "scenario port" lines and then "ready", and serves
until it is killed. Every https listener answers GET /updates/vesk.json its own way.
"""
import http.server
import json
import socket
import ssl
import sys
import threading
import time

SLUG = "scale-glissor"
cert, key, rogue_cert, rogue_key, marker = sys.argv[1:6]


def manifest(version, page):
    entry = {"version": version}
    if page is not None:
        entry["page"] = page
    return json.dumps({"other-app": {"version": "9.9.9"}, SLUG: entry}).encode()


def make_handler(scenario, own, plain_port):
    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *args):
            pass

        def send_body(self, status, body, content_type="application/json", extra=()):
            self.send_response(status)
            for name, value in extra:
                self.send_header(name, value)
            self.send_header("Content-Type", content_type)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def do_GET(self):
            path = self.path
            if scenario == "stalled":
                time.sleep(120)
                return
            if scenario == "trickle":
                # A good answer behind 60 KB of blanks, at 200 bytes a second: above curl's
                # low-speed cut-off, so only the check's own deadline ends it.
                body = b" " * (60 * 1024) + manifest("0.5.0", own + "/apps/scale-glissor/download")
                self.send_response(200)
                self.send_header("Content-Type", "application/json")
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                try:
                    for at in range(0, len(body), 50):
                        self.wfile.write(body[at:at + 50])
                        self.wfile.flush()
                        time.sleep(0.25)
                except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
                    pass
                return
            if scenario == "redirect-https" and path == "/updates/vesk.json":
                return self.send_body(302, b"", "text/plain", [("Location", "/updates/moved.json")])
            if scenario == "redirect-http" and path == "/updates/vesk.json":
                target = "http://127.0.0.1:%d/updates/vesk.json" % plain_port
                return self.send_body(302, b"", "text/plain", [("Location", target)])
            if path not in ("/updates/vesk.json", "/updates/moved.json"):
                return self.send_body(404, b"not here", "text/plain")

            newer = manifest("0.5.0", own + "/apps/scale-glissor/download")
            if scenario == "up-to-date":
                return self.send_body(200, manifest("0.4.2", own + "/apps/scale-glissor/download"))
            if scenario in ("newer", "redirect-https", "plain", "untrusted"):
                return self.send_body(200, newer)
            if scenario == "newer-number":
                body = ('{"%s": {"version": 0.5, "page": "%s/apps/scale-glissor/v05"}}' % (SLUG, own)).encode()
                return self.send_body(200, body)
            if scenario == "cut-character":
                # A whole manifest, then the first two bytes of a three-byte character.
                return self.send_body(200, newer + b" \xe2\x82")
            if scenario == "malformed":
                return self.send_body(200, b'{"scale-glissor": {"version": "0.5.0", ', "text/plain")
            if scenario == "deeply-nested":
                return self.send_body(200, b"[" * 60000)
            if scenario == "deeply-nested-quoted":
                return self.send_body(200, b"['\"', " + b"[" * 60000)
            if scenario == "error-page":
                return self.send_body(503, newer)
            if scenario == "oversized":
                return self.send_body(200, newer + b" " * (70 * 1024))
            if scenario == "hostile-shell":
                return self.send_body(200, manifest("0.5.0", own + '/x";touch ' + marker + ';"'))
            if scenario == "hostile-host":
                return self.send_body(200, manifest("0.5.0", "https://evil.example.net/apps/scale-glissor"))
            if scenario == "hostile-version":
                return self.send_body(200, manifest("0.5.0 <b>\n" + "9" * 100, own + "/apps/x"))
            return self.send_body(500, b"unknown scenario", "text/plain")

    return Handler


def tls_server(scenario, plain_port, certificate=cert, private_key=key):
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), None)
    server.daemon_threads = True
    port = server.server_address[1]
    server.RequestHandlerClass = make_handler(scenario, "https://127.0.0.1:%d" % port, plain_port)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(certificate, private_key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return port


def plain_server():
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), None)
    server.daemon_threads = True
    port = server.server_address[1]
    server.RequestHandlerClass = make_handler("plain", "http://127.0.0.1:%d" % port, port)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return port


def silent_listener():
    """Accepts connections and never says a word, not even the TLS handshake."""
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(8)
    held = []

    def accept():
        while True:
            connection, _ = listener.accept()
            held.append(connection)

    threading.Thread(target=accept, daemon=True).start()
    return listener.getsockname()[1]


def closed_port():
    probe = socket.socket()
    probe.bind(("127.0.0.1", 0))
    port = probe.getsockname()[1]
    probe.close()
    return port


plain = plain_server()
ports = {"unreachable": closed_port(), "silent": silent_listener()}
for name in ("up-to-date", "newer", "newer-number", "cut-character", "malformed", "deeply-nested", "deeply-nested-quoted",
             "error-page", "oversized",
             "hostile-shell", "hostile-host", "hostile-version", "redirect-https", "redirect-http",
             "stalled", "trickle"):
    ports[name] = tls_server(name, plain)
ports["untrusted"] = tls_server("untrusted", plain, rogue_cert, rogue_key)

for name, port in ports.items():
    print(name, port)
print("ready", flush=True)

while True:
    time.sleep(3600)
