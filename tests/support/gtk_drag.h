#pragma once
// A file manager's drag on the test display: tests/support/gtk_drag_source.py
// run as a child process, a GTK 3 window whose drag the real pointer makes.

#include <string>
#include <vector>

namespace testing_support {

struct RootPoint {
  int x, y;
};

// Drags the file at `uri` from a GTK 3 window, offered as a file manager
// offers it, along `path`, in root window coordinates, and lets go at its last
// point; returns the script's exit status (0 when GTK ended the drag as
// dropped, 1 when the target refused it before the release, 2 when the drag
// did not end within ten seconds), or -1 when the script could not run. A
// drop refused at the release itself also gives 0: check what the target
// shows.
int gtk_drag(const std::string& uri, const std::vector<RootPoint>& path);

}  // namespace testing_support
