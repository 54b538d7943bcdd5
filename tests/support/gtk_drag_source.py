#!/usr/bin/python3
"""A file manager's drag, for tests: a GTK 3 window offers one text/uri-list
as file managers do, and the real pointer, driven through XTest, presses on
it, moves along the given path in small steps and lets go at its last point,
so GTK itself sends every XDND message as it does for a person's drag.

usage: gtk_drag_source.py [--times] URI X,Y [X,Y ...]   (root window coordinates)

With --times it prints "released SECONDS" when it lets go and "ended SECONDS"
when GTK ends the drag, on CLOCK_MONOTONIC, for timing what a drop costs.

Exit status: 0 when GTK ended the drag as dropped, 1 when the target refused
the last position before the release, 2 when the drag did not end within ten
seconds. A target that refuses the drop itself still answers it as finished,
which GTK counts as dropped: check what the target shows."""

import sys
import time

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, GLib, Gtk  # noqa: E402
from Xlib import X, display  # noqa: E402
from Xlib.ext import xtest  # noqa: E402

# Where the source window sits: just beyond the bottom right corner of a
# 640 x 440 window at the screen's top left, where a program opens without a
# window manager.
SOURCE_X, SOURCE_Y, SOURCE_SIZE = 700, 480, 100
# A person's drag moves a few pixels per motion event.
STEP_PIXELS = 10
STEP_MS = 8
# Before letting go a person rests on the drop point for a moment; the target
# has answered every position by then.
REST_MS = 150
PATIENCE_MS = 10000

EXIT_DROPPED, EXIT_REFUSED, EXIT_NO_END = 0, 1, 2


def path_points(start, points):
    """Every pointer position from start through each point, STEP_PIXELS apart."""
    here = start
    for there in points:
        dx, dy = there[0] - here[0], there[1] - here[1]
        steps = max(1, max(abs(dx), abs(dy)) // STEP_PIXELS)
        for i in range(1, steps + 1):
            yield here[0] + dx * i // steps, here[1] + dy * i // steps
        here = there


class Drag:
    def __init__(self, uri, points, times):
        self.uri = uri
        self.points = points
        self.times = times
        self.result = EXIT_NO_END
        self.failed = False
        self.xtest = display.Display()

        window = Gtk.Window(title="drag source")
        window.set_decorated(False)
        window.move(SOURCE_X, SOURCE_Y)
        window.set_default_size(SOURCE_SIZE, SOURCE_SIZE)
        source = Gtk.EventBox()
        source.add(Gtk.Label(label="file"))
        window.add(source)
        # What a file manager offers for a dragged file.
        source.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, [],
                               Gdk.DragAction.COPY | Gdk.DragAction.MOVE | Gdk.DragAction.LINK)
        source.drag_source_add_uri_targets()
        source.connect("drag-data-get", self.data_get)
        source.connect("drag-failed", self.drag_failed)
        source.connect("drag-end", self.drag_end)
        window.connect("map-event", self.mapped)
        window.show_all()

    def data_get(self, _widget, _context, selection, _info, _time):
        selection.set_uris([self.uri])

    def drag_failed(self, _widget, _context, _result):
        self.failed = True
        return True  # no snap-back animation

    def drag_end(self, _widget, _context):
        self.result = EXIT_REFUSED if self.failed else EXIT_DROPPED
        self.say("ended")
        Gtk.main_quit()

    def say(self, what):
        if self.times:
            print(what, time.monotonic(), flush=True)

    def fake(self, event, **where):
        xtest.fake_input(self.xtest, event, **where)
        self.xtest.sync()

    def mapped(self, _window, _event):
        GLib.idle_add(self.run)
        return False

    def run(self):
        start = (SOURCE_X + SOURCE_SIZE // 2, SOURCE_Y + SOURCE_SIZE // 2)
        self.fake(X.MotionNotify, x=start[0], y=start[1])
        self.fake(X.ButtonPress, detail=1)
        moves = path_points(start, self.points)

        def move():
            step = next(moves, None)
            if step is None:
                GLib.timeout_add(REST_MS, release)
                return False
            self.fake(X.MotionNotify, x=step[0], y=step[1])
            return True

        def release():
            self.fake(X.ButtonRelease, detail=1)
            self.say("released")
            return False

        GLib.timeout_add(STEP_MS, move)
        GLib.timeout_add(PATIENCE_MS, Gtk.main_quit)
        return False


def main():
    args = sys.argv[1:]
    times = bool(args) and args[0] == "--times"
    if times:
        args = args[1:]
    uri = args[0]
    points = [tuple(int(v) for v in p.split(",")) for p in args[1:]]
    drag = Drag(uri, points, times)
    Gtk.main()
    sys.exit(drag.result)


if __name__ == "__main__":
    main()
