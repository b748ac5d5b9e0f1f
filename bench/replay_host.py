#!/usr/bin/env python3
"""A stand-in for a BOINC client that answers each GUI RPC request with a reply recorded from a
real one (bench/farm_scale.sh records them), so that a farm of many hosts costs one real client.
  replay_host.py record PORT FOLDER   asks the client on PORT each request once, into FOLDER
  replay_host.py serve 0 FOLDER       listens on a free port (printed), answers from FOLDER
"""
import os
import re
import socket
import sys
import threading

OPS = ["get_project_status", "get_results", "get_cc_status", "get_old_results", "get_host_info"]


def request(op):
    body = "<get_results>\n<active_only>0</active_only>\n</get_results>" if op == "get_results" else f"<{op}/>"
    return f"<boinc_gui_rpc_request>\n{body}\n</boinc_gui_rpc_request>\n\x03".encode()


def read_reply(conn):
    data = b""
    while not data.endswith(b"\x03"):
        chunk = conn.recv(1 << 20)
        if not chunk:
            raise ConnectionError("closed")
        data += chunk
    return data


def record(port, folder):
    os.makedirs(folder, exist_ok=True)
    with socket.create_connection(("127.0.0.1", port)) as conn:
        for op in OPS:
            conn.sendall(request(op))
            with open(os.path.join(folder, op), "wb") as f:
                f.write(read_reply(conn))


def serve(folder):
    replies = {op: open(os.path.join(folder, op), "rb").read() for op in OPS}
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(64)
    print(listener.getsockname()[1], flush=True)

    def answer(conn):
        with conn:
            data = b""
            while True:
                chunk = conn.recv(65536)
                if not chunk:
                    return
                data += chunk
                while b"\x03" in data:
                    one, data = data.split(b"\x03", 1)
                    m = re.search(rb"<(\w+)", one.split(b"<boinc_gui_rpc_request>", 1)[-1])
                    op = m.group(1).decode() if m else ""
                    conn.sendall(replies.get(op, b"<boinc_gui_rpc_reply>\n<error>unknown</error>\n</boinc_gui_rpc_reply>\n\x03"))

    while True:
        c, _ = listener.accept()
        threading.Thread(target=answer, args=(c,), daemon=True).start()


if sys.argv[1] == "record":
    record(int(sys.argv[2]), sys.argv[3])
else:
    serve(sys.argv[3])
