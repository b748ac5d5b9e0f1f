#!/usr/bin/python3
"""A StatusNotifierWatcher of the test's own, and a host's questions to the items it knows.

  status_notifier.py watch LOG   serve org.kde.StatusNotifierWatcher on the session bus; write
                                 "registered SERVICE" and "unregistered SERVICE" lines to LOG
  status_notifier.py items       the registered items, one per line
  status_notifier.py tooltip ITEM   the item's tool tip: its title, then its text
  status_notifier.py status ITEM    the item's Status: Active, Passive or NeedsAttention
  status_notifier.py call ITEM METHOD   Activate, SecondaryActivate or ContextMenu at 0, 0
"""
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

WATCHER = "org.kde.StatusNotifierWatcher"
WATCHER_PATH = "/StatusNotifierWatcher"
ITEM = "org.kde.StatusNotifierItem"

INTROSPECTION = """<node>
 <interface name="org.kde.StatusNotifierWatcher">
  <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
  <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
  <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
  <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
  <signal name="StatusNotifierHostRegistered"/>
  <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
  <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
  <property name="ProtocolVersion" type="i" access="read"/>
 </interface>
 <interface name="org.freedesktop.DBus.Properties">
  <method name="Get"><arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="v" direction="out"/></method>
  <method name="GetAll"><arg type="s" direction="in"/><arg type="a{sv}" direction="out"/></method>
 </interface>
 <interface name="org.freedesktop.DBus.Introspectable">
  <method name="Introspect"><arg type="s" direction="out"/></method>
 </interface>
</node>
"""


class Watcher(dbus.service.Object):
    def __init__(self, bus, log):
        super().__init__(bus, WATCHER_PATH)
        self.bus = bus
        self.log = log
        self.items = []
        bus.add_signal_receiver(self.owner_changed, "NameOwnerChanged",
                                "org.freedesktop.DBus", "org.freedesktop.DBus")
        # What an item announces of itself, as a host hears it.
        bus.add_signal_receiver(lambda status: self.note("status " + status), "NewStatus", ITEM)

    def note(self, line):
        with open(self.log, "a", encoding="utf-8") as f:
            f.write(line + "\n")

    @dbus.service.method(WATCHER, in_signature="s", sender_keyword="sender")
    def RegisterStatusNotifierItem(self, service, sender=None):
        # An item names its service, or only its object path on the sender's connection.
        if service.startswith("/"):
            service = sender + service
        if service not in self.items:
            self.items.append(service)
            self.note("registered " + service)
            self.StatusNotifierItemRegistered(service)

    @dbus.service.method(WATCHER, in_signature="s")
    def RegisterStatusNotifierHost(self, service):
        pass

    @dbus.service.signal(WATCHER, signature="s")
    def StatusNotifierItemRegistered(self, service):
        pass

    @dbus.service.signal(WATCHER, signature="s")
    def StatusNotifierItemUnregistered(self, service):
        pass

    @dbus.service.signal(WATCHER, signature="")
    def StatusNotifierHostRegistered(self):
        pass

    def owner_changed(self, name, old, new):
        if new:
            return
        for service in list(self.items):
            if service.split("/")[0] in (name, old):
                self.items.remove(service)
                self.note("unregistered " + service)
                self.StatusNotifierItemUnregistered(service)

    @dbus.service.method(dbus.INTROSPECTABLE_IFACE, out_signature="s")
    def Introspect(self):
        # Qt reads properties only that the introspection declares, and dbus-python declares none.
        return INTROSPECTION

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        return self.GetAll(interface)[name]

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return {
            "RegisteredStatusNotifierItems": dbus.Array(self.items, signature="s"),
            "IsStatusNotifierHostRegistered": dbus.Boolean(True),
            "ProtocolVersion": dbus.Int32(0),
        }


def item_object(bus, item):
    service, _, path = item.partition("/")
    return bus.get_object(service, "/" + (path or "StatusNotifierItem"))


def main(argv):
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    command = argv[1]
    if command == "watch":
        name = dbus.service.BusName(WATCHER, bus)
        watcher = Watcher(bus, argv[2])
        watcher.note("watching")
        GLib.MainLoop().run()
        del name
    elif command == "items":
        watcher = bus.get_object(WATCHER, WATCHER_PATH)
        for service in watcher.Get(WATCHER, "RegisteredStatusNotifierItems",
                                   dbus_interface=dbus.PROPERTIES_IFACE):
            print(service)
    elif command == "tooltip":
        tip = item_object(bus, argv[2]).Get(ITEM, "ToolTip", dbus_interface=dbus.PROPERTIES_IFACE)
        print(tip[2])
        print(tip[3])
    elif command == "status":
        print(item_object(bus, argv[2]).Get(ITEM, "Status", dbus_interface=dbus.PROPERTIES_IFACE))
    elif command == "call":
        getattr(item_object(bus, argv[2]), argv[3])(0, 0, dbus_interface=ITEM)
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
