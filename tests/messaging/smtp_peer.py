#!/usr/bin/env python3
"""Local SMTP server for the messaging tests, on 127.0.0.1 with TLS (aiosmtpd).

--mode implicito: TLS from the first byte (port 465 style); --mode starttls: plain greeting, STARTTLS
required before anything else; --mode sintls: no STARTTLS offered (the client must refuse it).
One login is accepted (--user/--password); a recipient that starts with "rechazado" is refused at
RCPT; a message whose subject contains "RECHAZAR" is refused after DATA. Every accepted message is
written to --out as NNN.eml, with its envelope in NNN.env (sender, then one recipient per line).
The chosen port is written to --port-file once the server listens.
"""
import argparse
import logging
import warnings
import asyncio
import email
import email.policy
import os
import signal
import socket
import ssl
import threading

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword


def main():
    logging.getLogger("mail.log").setLevel(logging.CRITICAL)
    warnings.simplefilter("ignore")
    ap = argparse.ArgumentParser()
    ap.add_argument("--port-file", required=True)
    ap.add_argument("--cert", required=True)
    ap.add_argument("--key", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--mode", default="starttls")
    ap.add_argument("--user", default="usuario@prueba.com.ar")
    ap.add_argument("--password", default="clave-correcta")
    a = ap.parse_args()

    ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    ctx.load_cert_chain(a.cert, a.key)
    contador = [0]

    class Handler:
        async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
            if address.lower().startswith("rechazado"):
                return "550 5.1.1 <%s>: Recipient address rejected" % address
            envelope.rcpt_tos.append(address)
            return "250 OK"

        async def handle_DATA(self, server, session, envelope):
            msg = email.message_from_bytes(envelope.content, policy=email.policy.default)
            if "RECHAZAR" in str(msg.get("subject", "")):
                return "554 5.6.0 Message rejected"
            contador[0] += 1
            base = os.path.join(a.out, "%03d" % contador[0])
            with open(base + ".env", "w", encoding="utf-8") as f:
                f.write(envelope.mail_from + "\n" + "\n".join(envelope.rcpt_tos) + "\n")
            with open(base + ".eml", "wb") as f:
                f.write(envelope.content)
            return "250 Message accepted for delivery"

    def autentica(server, session, envelope, mechanism, auth_data):
        if isinstance(auth_data, LoginPassword) and auth_data.login.decode() == a.user \
                and auth_data.password.decode() == a.password:
            return AuthResult(success=True)
        return AuthResult(success=False, handled=False)

    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()

    kw = dict(authenticator=autentica, auth_require_tls=False)
    if a.mode == "implicito":
        ctl = Controller(Handler(), hostname="127.0.0.1", port=port, ssl_context=ctx, **kw)
    elif a.mode == "sintls":
        ctl = Controller(Handler(), hostname="127.0.0.1", port=port, **kw)
    else:
        ctl = Controller(Handler(), hostname="127.0.0.1", port=port, tls_context=ctx, require_starttls=True, **kw)
    ctl.start()
    tmp = a.port_file + ".tmp"
    with open(tmp, "w") as f:
        f.write(str(port))
    os.replace(tmp, a.port_file)

    fin = threading.Event()
    signal.signal(signal.SIGTERM, lambda *_: fin.set())
    signal.signal(signal.SIGINT, lambda *_: fin.set())
    fin.wait()
    ctl.stop()


if __name__ == "__main__":
    main()
