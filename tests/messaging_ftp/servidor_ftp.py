#!/usr/bin/env python3
"""Local FTP server for the tests: pyftpdlib on 127.0.0.1, one user whose home is --root.

With --cert/--key it offers explicit TLS (AUTH TLS); --tls-required makes it refuse plain
logins. The port it got is written to --port-file once it listens. --cortar-subidas-en N drops the
whole link (control and data connections) once an upload has sent N bytes, as a lost network does."""
import argparse
import logging
import os
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


def _datos_tls():
    from OpenSSL import SSL
    from pyftpdlib.handlers import DTPHandler, TLS_DTPHandler

    class DatosTls(TLS_DTPHandler):
        # libcurl secures the data connection as soon as it connects, before the transfer command
        # arrives; pyftpdlib's data handler would take that handshake for a dropped connection.
        def readable(self):
            if getattr(self, "_ssl_accepting", False) or getattr(self, "_ssl_want_read", False):
                return True
            return super().readable()

        # A read takes one TLS record; records already received wait inside the TLS connection
        # where select() does not see them, and pyftpdlib would close the upload without them.
        def handle_read_event(self):
            super().handle_read_event()
            while (self.receive and self.connected and getattr(self, "_ssl_established", False)
                   and isinstance(self.socket, SSL.Connection)):
                try:
                    if self.socket.pending() <= 0:
                        break
                except Exception:
                    break
                DTPHandler.handle_read(self)

    return DatosTls


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--root", required=True)
    p.add_argument("--user", required=True)
    p.add_argument("--password", required=True)
    p.add_argument("--port-file", required=True)
    p.add_argument("--cert")
    p.add_argument("--key")
    p.add_argument("--tls-required", action="store_true")
    p.add_argument("--cortar-subidas-en", type=int, default=0)
    a = p.parse_args()

    logging.basicConfig(level=logging.DEBUG if os.environ.get("FTP_PRUEBA_DEPURAR") else logging.ERROR)
    auth = DummyAuthorizer()
    auth.add_user(a.user, a.password, a.root, perm="elradfmwMT")
    handler = FTPHandler
    if a.cert:
        from pyftpdlib.handlers import TLS_FTPHandler
        DatosTls = _datos_tls()
        handler = TLS_FTPHandler
        handler.certfile = a.cert
        handler.keyfile = a.key
        handler.tls_control_required = a.tls_required
        handler.tls_data_required = a.tls_required
        handler.dtp_handler = DatosTls
    if a.cortar_subidas_en > 0:
        corte = a.cortar_subidas_en

        class DatosCortados(handler.dtp_handler):
            def handle_read_event(self):
                super().handle_read_event()
                if self.receive and self.tot_bytes_received >= corte:
                    self.cmd_channel.close()

        handler.dtp_handler = DatosCortados
    handler.authorizer = auth
    handler.passive_ports = None
    handler.permit_foreign_addresses = False
    server = FTPServer(("127.0.0.1", 0), handler)
    port = server.socket.getsockname()[1]
    tmp = a.port_file + ".tmp"
    with open(tmp, "w") as f:
        f.write(str(port))
    os.replace(tmp, a.port_file)
    try:
        server.serve_forever(timeout=0.5)
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
