// Time to picture: starts the program on the current display, drops each
// file named on the command line onto its window in turn, through the X
// drag-and-drop protocol as a file manager does, and watches the window's
// pixels. Prints one JSON line per drop:
//   intake_ms  from letting go until the program reports the drop finished
//              (it has read, decoded and fitted the picture),
//   shown_ms   from letting go until the window's middle row shows the
//              picture,
//   cpu_ms     the program's processor time for the drop, all threads,
//              counted until it has gone idle again; main_cpu_ms is the
//              event thread's share, the rest is the worker threads',
//   minor_faults  pages the kernel had to map for the program meanwhile
//              (fresh memory touched for the first time, mostly),
//   changed_again  how often that row changed after the picture was first
//              shown (0 when the first frame shown was the final one; a
//              redraw of the same pixels does not show here),
//   let_go_s   the moment of letting go on CLOCK_MONOTONIC, to line the
//              drop up with a profile (perf record -k CLOCK_MONOTONIC),
//   rss_kb     the program's resident memory once it has gone idle.
// With --pause SECONDS the tool waits that long, the program idle, before
// the first drop; with --idle SECONDS it waits that long after the last
// drop and prints {"idle_rss_kb": ...}, the program's resident memory then.
// The program is the one built beside this tool; it runs until all drops
// are done. Each file must change the middle row from what the one before
// left there.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>

#include "tests/support/drag_source.h"
#include "tests/support/x11_app.h"

namespace {

// CLOCK_MONOTONIC in GCC's and Clang's libraries.
using Clock = std::chrono::steady_clock;

// Each look at the window costs the server and this tool a little processor
// time, which the program, sharing the cores, may miss: every millisecond
// while waiting for the picture, less often afterwards.
constexpr auto watch_interval = std::chrono::milliseconds(1);
constexpr auto settle_interval = std::chrono::milliseconds(5);
constexpr auto give_up_after = std::chrono::seconds(20);
// The program counts as idle once its processor time has not moved for this
// long (the kernel counts it in ticks of 10 ms).
constexpr auto quiet_period = std::chrono::milliseconds(150);
constexpr auto settle_limit = std::chrono::seconds(5);

double ms_between(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// What the kernel counts for a process or one of its threads.
struct Usage {
  double cpu_ms = -1;  // user plus system time
  long long minor_faults = 0;
};

Usage usage_of(const std::string& stat_path) {
  std::ifstream in(stat_path);
  const std::string line((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t name_end = line.rfind(')');
  if (name_end == std::string::npos) return {};
  // After the command name: the state and six more fields, then minflt,
  // cminflt, majflt, cmajflt, utime and stime.
  std::istringstream fields(line.substr(name_end + 1));
  std::string skip;
  for (int i = 0; i < 7; ++i) fields >> skip;
  long long minflt = 0, utime = 0, stime = 0;
  fields >> minflt >> skip >> skip >> skip >> utime >> stime;
  return {double(utime + stime) * 1000.0 / double(sysconf(_SC_CLK_TCK)), minflt};
}

struct ProgramUsage {
  Usage total, main_thread;
};

// VmRSS from the process's status, or -1.
long resident_kb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

ProgramUsage usage_of(pid_t pid) {
  const std::string proc = "/proc/" + std::to_string(pid);
  return {usage_of(proc + "/stat"), usage_of(proc + "/task/" + std::to_string(pid) + "/stat")};
}

// Waits until the program's processor time stops moving, calling `meanwhile`
// between looks.
void wait_until_idle(pid_t pid, const std::function<void()>& meanwhile) {
  const auto limit = Clock::now() + settle_limit;
  double last = usage_of(pid).total.cpu_ms;
  auto quiet_since = Clock::now();
  while (Clock::now() < limit && Clock::now() - quiet_since < quiet_period) {
    std::this_thread::sleep_for(settle_interval);
    meanwhile();
    const double now = usage_of(pid).total.cpu_ms;
    if (now != last) {
      last = now;
      quiet_since = Clock::now();
    }
  }
}

// An unmapped window or a vanished program makes XGetImage fail; the tool
// then sees no row rather than being ended by Xlib's default handler.
int ignore_x_error(Display*, XErrorEvent*) { return 0; }

// The pixels of row y of a window `width` pixels wide, as the server holds
// them.
std::string row_of(Display* dpy, Window window, int y, int width) {
  XImage* image = XGetImage(dpy, window, 0, y, width, 1, AllPlanes, ZPixmap);
  if (!image) return {};
  std::string row(image->data, image->data + image->bytes_per_line);
  XDestroyImage(image);
  return row;
}

std::string file_uri(const std::string& path) {
  static const char hex[] = "0123456789ABCDEF";
  std::string uri = "file://";
  for (const unsigned char c : path) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '/' || c == '-' || c == '_' || c == '.' || c == '~';
    if (plain) {
      uri += char(c);
    } else {
      uri += '%';
      uri += hex[c >> 4];
      uri += hex[c & 15];
    }
  }
  return uri + "\r\n";
}

std::string absolute(const std::string& path) {
  char* full = realpath(path.c_str(), nullptr);
  if (!full) return {};
  std::string result(full);
  std::free(full);
  return result;
}

// Drops one file and prints what was measured; false when the drop was
// refused or the picture never appeared.
bool time_one_drop(Display* dpy, const testing_support::RunningProgram& program, int index,
                   const std::string& path) {
  const Window window = program.window();
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(dpy, window, &attributes)) return false;
  const int x = attributes.width / 2, y = attributes.height / 2;
  const std::string before = row_of(dpy, window, y, attributes.width);
  const std::string path_on_disk = absolute(path);
  testing_support::DragSource source(dpy);
  if (before.empty() || path_on_disk.empty() || !source.offer(window, x, y)) {
    std::fprintf(stderr, "time_to_picture: the window did not take the drag of %s\n", path.c_str());
    return false;
  }

  const std::string uri = file_uri(path_on_disk);
  const ProgramUsage before_drop = usage_of(program.pid());
  const auto let_go = Clock::now();
  source.release(window);
  Clock::time_point finished{}, shown{};
  std::string picture;
  while ((finished == Clock::time_point{} || picture.empty()) &&
         Clock::now() - let_go < give_up_after) {
    if (finished == Clock::time_point{} && source.serve(uri)) finished = Clock::now();
    if (picture.empty()) {
      std::string row = row_of(dpy, window, y, attributes.width);
      if (!row.empty() && row != before) {
        shown = Clock::now();
        picture = std::move(row);
      }
    }
    std::this_thread::sleep_for(watch_interval);
  }
  if (picture.empty() || finished == Clock::time_point{}) {
    std::fprintf(stderr, "time_to_picture: %s was not shown\n", path.c_str());
    return false;
  }

  // Until the program is idle, watch whether the shown row changes again.
  int changed_again = 0;
  wait_until_idle(program.pid(), [&] {
    std::string row = row_of(dpy, window, y, attributes.width);
    if (!row.empty() && row != picture) {
      ++changed_again;
      picture = std::move(row);
    }
  });
  const ProgramUsage after_drop = usage_of(program.pid());
  const long rss_kb = resident_kb(program.pid());

  std::printf(
      "{\"drop\": %d, \"intake_ms\": %.2f, \"shown_ms\": %.2f, "
      "\"cpu_ms\": %.1f, \"main_cpu_ms\": %.1f, \"minor_faults\": %lld, \"changed_again\": %d, "
      "\"let_go_s\": %.6f, \"rss_kb\": %ld}\n",
      index, ms_between(let_go, finished), ms_between(let_go, shown),
      after_drop.total.cpu_ms - before_drop.total.cpu_ms,
      after_drop.main_thread.cpu_ms - before_drop.main_thread.cpu_ms,
      after_drop.total.minor_faults - before_drop.total.minor_faults, changed_again,
      std::chrono::duration<double>(let_go.time_since_epoch()).count(), rss_kb);
  std::fflush(stdout);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  double pause_s = 0, idle_s = -1;
  int first_file = 1;
  for (; first_file + 1 < argc; first_file += 2) {
    const std::string option = argv[first_file];
    if (option == "--pause")
      pause_s = std::atof(argv[first_file + 1]);
    else if (option == "--idle")
      idle_s = std::atof(argv[first_file + 1]);
    else
      break;
  }
  if (first_file >= argc) {
    std::fprintf(stderr, "usage: time_to_picture [--pause SECONDS] [--idle SECONDS] FILE...\n");
    return 2;
  }
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) {
    std::fprintf(stderr, "time_to_picture: no display\n");
    return 2;
  }
  XSetErrorHandler(ignore_x_error);
  bool ok = true;
  {
    testing_support::RunningProgram program(dpy, QUILLMERE_BINARY, "Quillmere");
    if (!program.window()) {
      std::fprintf(stderr, "time_to_picture: the program's window did not appear\n");
      ok = false;
    } else {
      wait_until_idle(program.pid(), [] {});
      std::this_thread::sleep_for(std::chrono::duration<double>(pause_s));
      for (int i = first_file; i < argc && ok; ++i)
        ok = time_one_drop(dpy, program, i - first_file + 1, argv[i]);
      if (ok && idle_s >= 0) {
        std::this_thread::sleep_for(std::chrono::duration<double>(idle_s));
        std::printf("{\"idle_rss_kb\": %ld}\n", resident_kb(program.pid()));
        std::fflush(stdout);
      }
      if (ok) ok = program.close_and_wait() == 0;
    }
  }
  XCloseDisplay(dpy);
  return ok ? 0 : 1;
}
