#!/usr/bin/env python3
"""A local HTTPS stand-in for the tax agency's authentication service (WSAA loginCms) and its
taxpayer register of scope A5 (getPersona_v2), for the tests. Standard library only, plus the
openssl command to check the CMS signature of the login ticket request.

  fake_afip.py --port-file F --cert server.crt --key server.key --fixtures DIR
               [--mode ok|refuse|already] [--delay SECONDS] [--log FILE]

The port chosen by the system is written to the port file once the server listens.
Answers are the agency's published shapes: loginCmsResponse with a ticket (token, sign,
expiration twelve hours ahead) and getPersona_v2Response read from DIR/persona_<cuit>.xml; a CUIT
without a fixture answers the register's fault "No existe persona con ese Id".
"""
import argparse
import base64
import datetime
import html
import http.server
import os
import re
import secrets
import ssl
import subprocess
import sys
import tempfile
import threading
import time

SOAP_FAULT = """<?xml version="1.0" encoding="UTF-8"?>
<soapenv:Envelope xmlns:soapenv="http://schemas.xmlsoap.org/soap/envelope/">
<soapenv:Body><soapenv:Fault><faultcode xmlns:ns1="http://xml.apache.org/axis/">{code}</faultcode>
<faultstring>{text}</faultstring></soapenv:Fault></soapenv:Body></soapenv:Envelope>"""

LOGIN_OK = """<?xml version="1.0" encoding="UTF-8"?>
<soapenv:Envelope xmlns:soapenv="http://schemas.xmlsoap.org/soap/envelope/" xmlns:xsd="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<soapenv:Body><loginCmsResponse xmlns="http://wsaa.view.sua.dvadac.desein.afip.gov">
<loginCmsReturn>{ticket}</loginCmsReturn></loginCmsResponse></soapenv:Body></soapenv:Envelope>"""

TICKET = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<loginTicketResponse version="1.0">
    <header>
        <source>CN=wsaahomo, O=AFIP, C=AR, SERIALNUMBER=CUIT 33693450239</source>
        <destination>SERIALNUMBER=CUIT 20123456786, CN=agenda</destination>
        <uniqueId>{unique}</uniqueId>
        <generationTime>{gen}</generationTime>
        <expirationTime>{exp}</expirationTime>
    </header>
    <credentials>
        <token>{token}</token>
        <sign>{sign}</sign>
    </credentials>
</loginTicketResponse>"""

PERSONA = """<?xml version="1.0" encoding="UTF-8"?>
<soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/"><soap:Body>
<ns2:getPersona_v2Response xmlns:ns2="http://a5.soap.ws.server.puc.sr/">
<personaReturn>{persona}<metadata><fechaHora>{now}</fechaHora><servidor>setiwsh2</servidor></metadata></personaReturn>
</ns2:getPersona_v2Response></soap:Body></soap:Envelope>"""


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--port-file", required=True)
    ap.add_argument("--cert", required=True)
    ap.add_argument("--key", required=True)
    ap.add_argument("--fixtures", required=True)
    ap.add_argument("--mode", default="ok")
    ap.add_argument("--delay", type=float, default=0.0)
    ap.add_argument("--log", default="")
    args = ap.parse_args()

    issued = {}
    lock = threading.Lock()

    def log(line):
        if args.log:
            with lock, open(args.log, "a", encoding="utf-8") as f:
                f.write(line + "\n")

    def tag(body, name):
        m = re.search(r"<(?:\w+:)?%s>(.*?)</(?:\w+:)?%s>" % (name, name), body, re.S)
        return m.group(1).strip() if m else ""

    def cms_content(b64):
        der = base64.b64decode(b64, validate=False)
        with tempfile.NamedTemporaryFile(delete=False) as f:
            f.write(der)
            path = f.name
        try:
            out = subprocess.run(["openssl", "cms", "-verify", "-noverify", "-inform", "DER", "-in", path],
                                 capture_output=True, timeout=20)
            return out.stdout.decode("utf-8", "replace") if out.returncode == 0 else None
        finally:
            os.unlink(path)

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *a):
            pass

        def answer(self, status, body):
            data = body.encode("utf-8")
            try:
                self.send_response(status)
                self.send_header("Content-Type", "text/xml; charset=utf-8")
                self.send_header("Content-Length", str(len(data)))
                self.end_headers()
                self.wfile.write(data)
            except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
                pass

        def do_POST(self):
            length = int(self.headers.get("Content-Length", "0"))
            body = self.rfile.read(length).decode("utf-8", "replace")
            if args.delay > 0:
                time.sleep(args.delay)
            if self.path.endswith("/ws/services/LoginCms"):
                log("login")
                self.login(body)
            elif self.path.endswith("/sr-padron/webservices/personaServiceA5"):
                log("padron " + tag(body, "idPersona"))
                self.padron(body)
            else:
                self.answer(404, SOAP_FAULT.format(code="ns1:notFound", text="Servicio inexistente"))

        def login(self, body):
            content = cms_content(tag(body, "in0"))
            if content is None or "<loginTicketRequest" not in content:
                return self.answer(500, SOAP_FAULT.format(code="ns1:cms.bad", text="CMS no es valido"))
            service = tag(content, "service")
            if args.mode == "refuse":
                return self.answer(500, SOAP_FAULT.format(code="ns1:coe.notAuthorized",
                                                          text="Computador no autorizado a acceder al servicio"))
            if args.mode == "already":
                return self.answer(500, SOAP_FAULT.format(
                    code="ns1:coe.alreadyAuthenticated",
                    text="El CEE ya posee un TA valido para el acceso al WSN solicitado"))
            with lock:
                if service in issued:
                    return self.answer(500, SOAP_FAULT.format(
                        code="ns1:coe.alreadyAuthenticated",
                        text="El CEE ya posee un TA valido para el acceso al WSN solicitado"))
                token, sign = base64.b64encode(secrets.token_bytes(48)).decode(), base64.b64encode(secrets.token_bytes(24)).decode()
                issued[service] = (token, sign)
            now = datetime.datetime.now(datetime.timezone(datetime.timedelta(hours=-3)))
            ticket = TICKET.format(unique=int(time.time()), gen=now.isoformat(timespec="milliseconds"),
                                   exp=(now + datetime.timedelta(hours=12)).isoformat(timespec="milliseconds"),
                                   token=token, sign=sign)
            self.answer(200, LOGIN_OK.format(ticket=html.escape(ticket, quote=False)))

        def padron(self, body):
            token, sign = tag(body, "token"), tag(body, "sign")
            with lock:
                valid = ("ws_sr_padron_a5" in issued) and issued["ws_sr_padron_a5"] == (token, sign)
            if not valid:
                return self.answer(500, SOAP_FAULT.format(code="ns2:Server", text="Token o sign invalidos"))
            if not tag(body, "cuitRepresentada"):
                return self.answer(500, SOAP_FAULT.format(code="ns2:Server", text="La CUIT representada es obligatoria"))
            cuit = tag(body, "idPersona")
            path = os.path.join(args.fixtures, "persona_%s.xml" % re.sub(r"\D", "", cuit))
            if not re.fullmatch(r"\d{11}", cuit) or not os.path.exists(path):
                return self.answer(500, SOAP_FAULT.format(code="ns2:Server", text="No existe persona con ese Id"))
            with open(path, encoding="utf-8") as f:
                persona = f.read()
            self.answer(200, PERSONA.format(persona=persona, now=datetime.datetime.now().isoformat()))

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    ctx.load_cert_chain(args.cert, args.key)
    server.socket = ctx.wrap_socket(server.socket, server_side=True)
    tmp = args.port_file + ".tmp"
    with open(tmp, "w") as f:
        f.write(str(server.server_address[1]))
    os.replace(tmp, args.port_file)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
