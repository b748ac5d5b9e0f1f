#!/usr/bin/python3
"""Prints what a screen reader finds of a program on the accessibility bus: one line per element,
indented by depth, "role|name|description|value" (value for elements that have one); with
--focus, after a line "listening", "role|name" of each element of the program that takes the
focus, until it is ended.

  atspi_tree.py APPLICATION_NAME
  atspi_tree.py --focus APPLICATION_NAME
"""
import sys

import pyatspi


def value_of(element):
    try:
        value = element.queryValue()
    except NotImplementedError:
        return ""
    return f"{value.currentValue:g} [{value.minimumValue:g},{value.maximumValue:g}]"


def walk(element, depth):
    print("  " * depth + "|".join((element.getRoleName(), element.name, element.description,
                                   value_of(element))))
    for child in element:
        if child is not None:
            walk(child, depth + 1)


def follow_focus(name):
    def focused(event):
        if event.detail1 and event.host_application and event.host_application.name == name:
            print(f"{event.source.getRoleName()}|{event.source.name}", flush=True)

    pyatspi.Registry.registerEventListener(focused, "object:state-changed:focused")
    print("listening", flush=True)
    pyatspi.Registry.start()


def main(name):
    for application in pyatspi.Registry.getDesktop(0):
        if application is not None and application.name == name:
            walk(application, 0)
            return 0
    return 1


if __name__ == "__main__":
    if sys.argv[1] == "--focus":
        follow_focus(sys.argv[2])
    else:
        sys.exit(main(sys.argv[1]))
