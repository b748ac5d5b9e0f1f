#!/usr/bin/env bash
# A host name whose first address (IPv6) drops every packet and whose second (IPv4) answers:
# norvalume-status reaches the second within its deadline. Runs in a mount and network namespace
# of its own, with a private hosts file, so it needs root (as the test command runs). Usage:
# dead_address_test.sh path/to/norvalume-status
set -uo pipefail
status_bin=$1
here=$(cd "$(dirname "$0")" && pwd)
if [ "$(id -u)" -ne 0 ]; then
  echo "e2e dead address: needs root for its namespaces; not run" >&2
  exit 77
fi
if [ -z "${DEAD_ADDRESS_INSIDE:-}" ] && ! unshare --mount --net true 2>/dev/null; then
  echo "e2e dead address: this machine gives no namespaces; not run" >&2
  exit 77
fi
if [ -z "${DEAD_ADDRESS_INSIDE:-}" ]; then
  DEAD_ADDRESS_INSIDE=1 exec unshare --mount --net bash "$0" "$@"
fi
E2E_DIR=$(mktemp -d)
# shellcheck source=desktop.sh
source "$here/desktop.sh"  # for check; no desktop is started
pids=()
trap 'kill "${pids[@]}" 2>/dev/null; umount /etc/hosts 2>/dev/null; rm -rf "$E2E_DIR"' EXIT
ip link set lo up
# Addresses of both families besides loopback, as a machine on a network has (lookups skip a
# family that has none).
ip addr add 10.200.0.1/24 dev lo
ip -6 addr add 2001:db8::1/64 dev lo nodad
ip -6 addr add 2001:db8::dead/128 dev lo nodad
printf '2001:db8::dead rig.farm.test\n127.0.0.1 rig.farm.test\n' >"$E2E_DIR/hosts"
mount --bind "$E2E_DIR/hosts" /etc/hosts
check "the name gives the IPv6 address first" \
  test "$(getent ahosts rig.farm.test | head -1 | cut -d' ' -f1)" = 2001:db8::dead
python3 "$here/hostile_host.py" 0 many >"$E2E_DIR/port" &
pids+=($!)
until [ -s "$E2E_DIR/port" ]; do sleep 0.1; done
port=$(cat "$E2E_DIR/port")
# The IPv6 address listens with its queue full: what else comes to it is dropped.
python3 - "$port" >"$E2E_DIR/dead" <<'PY' &
import socket, sys, time
port = int(sys.argv[1])
dead = socket.socket(socket.AF_INET6)
dead.bind(("2001:db8::dead", port))
dead.listen(0)
filling = []
for _ in range(4):
    s = socket.socket(socket.AF_INET6)
    s.setblocking(False)
    try:
        s.connect(("2001:db8::dead", port))
    except BlockingIOError:
        pass
    filling.append(s)
time.sleep(0.3)
print("full", flush=True)
time.sleep(600)
PY
pids+=($!)
until [ -s "$E2E_DIR/dead" ]; do sleep 0.1; done
check "the IPv6 address drops a connection" \
  python3 -c "import socket,sys; s=socket.socket(socket.AF_INET6); s.settimeout(1)
try: s.connect(('2001:db8::dead', int(sys.argv[1]))); sys.exit(1)
except socket.timeout: pass" "$port"
printf '[SYSTEM]\r\n[BOINC]\r\nHOSTS=rig.farm.test:%s\r\nPASSWORD_FILE=%s\r\n' "$port" "$E2E_DIR/none" >"$E2E_DIR/ini"
"$status_bin" --settings "$E2E_DIR/ini" --json >"$E2E_DIR/out" 2>"$E2E_DIR/err"
rc=$?
field() { python3 -c "import json,sys; d=json.load(open(sys.argv[2])); print(eval(sys.argv[1]))" "$1" "$E2E_DIR/out"; }
check "the host answers through its IPv4 address (status $rc: $(cat "$E2E_DIR/err"))" \
  test "$(field "d['hosts'][0]['status']")" = ok
check "with its 100 tasks" test "$(field "len(d['tasks'])")" = 100
echo "e2e dead address: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
