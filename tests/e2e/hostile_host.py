#!/usr/bin/env python3
"""A GUI RPC host that answers every request with one hostile reply, for norvalume-status to
survive, never (KIND silent: it accepts and says nothing), or (KIND many) with 100 running tasks,
for measuring. Usage: hostile_host.py PORT KIND; KIND: unended, huge, deep, entity, inf, nan,
garbage, silent, many, escapes (a task and project named with terminal escapes, in bytes that are
no UTF-8), error_escape (an <error> text that would clear the terminal), empties (16 MB of empty
elements). PORT 0 takes one the system has free; the port is printed once listening."""
import socket
import sys
import threading
import time

RESULT = ("<result><name>t</name><state>2</state><project_url>u</project_url>"
          "<estimated_cpu_time_remaining>{r}</estimated_cpu_time_remaining>"
          "<active_task><active_task_state>1</active_task_state><scheduler_state>2</scheduler_state>"
          "<fraction_done>{f}</fraction_done></active_task></result>")


def reply(kind):
    wrap = lambda body: ("<boinc_gui_rpc_reply>\n" + body + "</boinc_gui_rpc_reply>\n\x03").encode()
    if kind == "unended":
        return b"<boinc_gui_rpc_reply><results><result>"  # and the connection closes
    if kind == "huge":
        return None  # streamed: 100 MiB of results
    if kind == "deep":
        return wrap("<results>" + "<n>" * 100000 + "</results>")
    if kind == "entity":
        return ('<!DOCTYPE r [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;&a;">]>'
                "<boinc_gui_rpc_reply><results>&b;</results></boinc_gui_rpc_reply>\x03").encode()
    if kind == "inf":
        return wrap("<results>" + RESULT.format(r="10", f="1e999") + "</results>")
    if kind == "many":
        return wrap("<results>" + "".join(
            RESULT.replace("<name>t</name>", f"<name>task-{i}</name>").format(r=str(60 + i), f="0.5")
            for i in range(100)) + "</results>")
    if kind == "escapes":
        name = b"run\x1b]0;owned\x07\x1b[2J\xff\xfe\xc0\xaf\xed\xa0\x80"
        result = RESULT.format(r="60", f="0.5").encode().replace(b"<name>t</name>",
                                                                 b"<name>" + name + b"</name>")
        return (b"<boinc_gui_rpc_reply>\n<results>" + result + b"</results>\n<projects><project>"
                b"<master_url>u</master_url><project_name>P\x1b[31mred\x9b2J</project_name>"
                b"</project></projects></boinc_gui_rpc_reply>\n\x03")
    if kind == "error_escape":
        return b"<boinc_gui_rpc_reply><error>\x1b]0;owned\x07\x1b[2Jgone</error></boinc_gui_rpc_reply>\x03"
    if kind == "empties":
        return wrap("<results>" + "<a/>" * 4_100_000 + "</results>")
    if kind == "nan":
        return wrap("<results>" + RESULT.format(r="nan", f="0.5") + "</results>")
    return b"\x00\xff garbage \x03"


def serve(conn, kind):
    with conn:
        if kind == "silent":
            time.sleep(900)
            return
        try:
            while True:
                request = b""
                while not request.endswith(b"\x03"):
                    chunk = conn.recv(65536)
                    if not chunk:
                        return
                    request += chunk
                if kind == "huge":
                    conn.sendall(b"<boinc_gui_rpc_reply><results>")
                    block = (RESULT.format(r="1", f="0.5") * 400).encode()
                    for _ in range(100 * 1024 * 1024 // len(block)):
                        conn.sendall(block)
                    conn.sendall(b"</results></boinc_gui_rpc_reply>\x03")
                    continue
                conn.sendall(reply(kind))
                if kind == "unended":
                    return
        except OSError:
            pass


listener = socket.socket()
listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
listener.bind(("127.0.0.1", int(sys.argv[1])))
listener.listen(16)
print(listener.getsockname()[1], flush=True)
while True:
    c, _ = listener.accept()
    threading.Thread(target=serve, args=(c, sys.argv[2]), daemon=True).start()
