#pragma once
// Running the real program on the test display and finding its window.
// A file that uses GoogleTest must include it before this header (Xlib's
// macros clash with it).

#include <X11/Xlib.h>
#include <sys/types.h>

#include <string>
#include <vector>

namespace testing_support {

class RunningProgram {
 public:
  // Starts the program with these arguments after its path and waits up to
  // ten seconds for its window.
  RunningProgram(Display* dpy, const char* binary, const std::string& title,
                 const std::vector<std::string>& args = {});
  // Kills the program if it is still running.
  ~RunningProgram();
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  Window window() const { return window_; }
  pid_t pid() const { return pid_; }
  // Closes the window as a window manager does and waits for the exit
  // status; -1 when the program did not end within ten seconds.
  int close_and_wait();
  // Red, green and blue of a window pixel as 0xRRGGBB, or -1.
  long pixel(int x, int y) const;

 private:
  Display* dpy_;
  pid_t pid_ = -1;
  Window window_ = 0;
};

}  // namespace testing_support
