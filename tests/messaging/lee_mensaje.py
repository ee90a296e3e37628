#!/usr/bin/env python3
"""Reads a message kept by smtp_peer.py with python's email module and prints it as JSON:
envelope, headers (and the display name and address of each mailbox), the text and HTML bodies and
each attachment's name, type and SHA-256."""
import email
import email.policy
import hashlib
import json
import sys

with open(sys.argv[1], "rb") as f:
    msg = email.message_from_bytes(f.read(), policy=email.policy.default)
with open(sys.argv[2], encoding="utf-8") as f:
    env = f.read().split("\n")

out = {
    "mail_from": env[0],
    "rcpt": [x for x in env[1:] if x],
    "from": str(msg["from"]),
    "reply_to": str(msg["reply-to"]),
    "to": str(msg["to"]),
    "subject": str(msg["subject"]),
    "text": "",
    "html": "",
    "adjuntos": [],
    "defectos": [str(d) for p in msg.walk() for d in p.defects],
    "from_buzones": [[a.display_name, a.addr_spec] for a in msg["from"].addresses] if msg["from"] else [],
    "to_buzones": [[a.display_name, a.addr_spec] for a in msg["to"].addresses] if msg["to"] else [],
}
for part in msg.walk():
    if part.is_multipart():
        continue
    if part.get_content_disposition() == "attachment":
        data = part.get_payload(decode=True)
        out["adjuntos"].append({"nombre": part.get_filename(), "tipo": part.get_content_type(),
                                "sha256": hashlib.sha256(data).hexdigest(), "largo": len(data)})
    elif part.get_content_type() == "text/plain":
        out["text"] = part.get_content()
    elif part.get_content_type() == "text/html":
        out["html"] = part.get_content()
print(json.dumps(out))
