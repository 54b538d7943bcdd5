/*
 * Records every viewer callback for the tests to compare. Moves, clicks and keys become Report
 * entries, dropped text is copied into strings, and draws are counted. When capture_w is set,
 * on_drawn reads the window back. When nested is set and viewer is given, it calls draw again from
 * inside the callback.
 */
#pragma once
// A notifier that records every report, and optionally reads back what the
// viewer has just drawn.

#include <string>
#include <vector>

#include "tests/support/gui.h"
#include "viewer/image_viewer.h"

struct Report {
  std::string kind;
  int a = 0, b = 0, c = 0, d = 0;
  // Field-by-field equality and the printer below let EXPECT_EQ compare whole vectors of reports
  // and show them on failure.
  bool operator==(const Report& o) const {
    return kind == o.kind && a == o.a && b == o.b && c == o.c && d == o.d;
  }
};

inline std::ostream& operator<<(std::ostream& os, const Report& r) {
  return os << r.kind << "(" << r.a << ", " << r.b << ", " << r.c << ", " << r.d << ")";
}

class RecordingNotifier : public Fl_ImageViewerNotifier {
 public:
  void on_move(Fl_ImageViewer*, int x, int y, int inside) override {
    reports.push_back({"move", x, y, inside, 0});
  }
  void on_click(Fl_ImageViewer*, int x, int y, int button) override {
    reports.push_back({"click", x, y, button, 0});
  }
  void on_key(Fl_ImageViewer*, std::uint16_t key, int shift, int ctrl, int alt) override {
    reports.push_back({"key", key, shift, ctrl, alt});
  }
  void on_drop_files(Fl_ImageViewer*, const char* text) override {
    dropped.push_back(text);
    // The raw pointer is kept so a test can check that the viewer passed its own copy rather than
    // the event buffer.
    dropped_pointer = text;
  }
  void on_drawn() override {
    ++drawn;
    // A capture is taken only once capture_w has been set positive.
    if (capture_w > 0) capture = testing_support::read_back(0, 0, capture_w, capture_h);
    if (nested && viewer) viewer->draw();
  }

  std::vector<Report> reports;
  std::vector<std::string> dropped;
  const char* dropped_pointer = nullptr;
  int drawn = 0;
  int capture_w = 0, capture_h = 0;
  testing_support::Capture capture;
  bool nested = false;
  Fl_ImageViewer* viewer = nullptr;
};
