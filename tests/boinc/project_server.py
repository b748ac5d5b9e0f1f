#!/usr/bin/env python3
"""A stand-in for a BOINC project's servers, on this machine, for the tests' offline client: its
master page names its scheduler, and the scheduler acknowledges every task the client reports
(so the client drops it, keeping it among its old results), gives no new work, and from its
first acknowledgement on sends the notice "The project says hello" in every reply, as a real
project sends its notices (the client keeps a scheduler's notices until its next reply).
  project_server.py PORT     serves http://127.0.0.1:PORT/ until it is ended
"""
import http.server
import re
import sys


class Project(http.server.BaseHTTPRequestHandler):
    acknowledged = False
    def do_GET(self):
        port = self.server.server_address[1]
        page = (f'<html><head><link rel="boinc_scheduler" href="http://127.0.0.1:{port}/cgi">'
                f"</head><body><scheduler>http://127.0.0.1:{port}/cgi</scheduler></body></html>").encode()
        self.reply(page, "text/html")

    def do_POST(self):
        request = self.rfile.read(int(self.headers.get("Content-Length", 0))).decode(errors="replace")
        reported = re.findall(r"<result>\s*<name>([^<]*)</name>", request)
        acks = "".join(f"<result_ack><name>{name}</name></result_ack>\n" for name in reported)
        Project.acknowledged = Project.acknowledged or bool(reported)
        notice = '<message priority="notice">The project says hello</message>\n' if Project.acknowledged else ""
        port = self.server.server_address[1]
        self.reply(f"""<scheduler_reply>
<scheduler_version>719</scheduler_version>
<master_url>http://127.0.0.1:{port}/</master_url>
<request_delay>5</request_delay>
<project_name>Norvalume Test</project_name>
<hostid>1</hostid>
<userid>1</userid>
{notice}{acks}</scheduler_reply>
""".encode(), "text/xml")

    def reply(self, body, kind):
        self.send_response(200)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


http.server.HTTPServer(("127.0.0.1", int(sys.argv[1])), Project).serve_forever()
