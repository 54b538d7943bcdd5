// Time to picture: starts the program on the current display, drops each
// file named on the command line onto its window in turn, through the X
// drag-and-drop protocol as a file manager does, and watches the window's
// pixels. Prints one JSON line per drop:
//   intake_ms  from letting go until the program reports the drop finished
//              (it has read, decoded and fitted the picture),
//   shown_ms   from letting go until a row a quarter down the window shows
//              the picture,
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
// With --client gtk the drags come from a GTK 3 window driven by the real
// pointer, as a file manager's do (the drag-and-drop round trip then
// includes GTK's own answers); by default, from this tool's own source,
// ready over the window before it lets go.
// With --pause SECONDS the tool waits that long, the program idle, before
// the first drop; with --idle SECONDS it waits that long after the last
// drop and prints {"idle_rss_kb": ...}, the program's resident memory then.
// The program is the one built beside this tool; it runs until all drops
// are done. Each file must change that row from what the one before
// left there.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/drag_source.h"
#include "tests/support/x11_app.h"

namespace {

enum class Client { own, gtk };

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
  return uri;
}

std::string absolute(const std::string& path) {
  char* full = realpath(path.c_str(), nullptr);
  if (!full) return {};
  std::string result(full);
  std::free(full);
  return result;
}

// A file manager's drag (tests/support/gtk_drag_source.py) run as a child
// process, which reports on a pipe when it let go and when GTK ended the drag.
class GtkDrag {
 public:
  // Drags the file at `uri` from the GTK window to (x, y) on the root window.
  GtkDrag(const std::string& uri, int x, int y) {
    std::vector<std::string> args{"/usr/bin/python3", GTK_DRAG_SOURCE, "--times", uri,
                                  std::to_string(x) + "," + std::to_string(y)};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    int ends[2];
    if (pipe(ends) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(ends[1], STDOUT_FILENO);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(ends[1]);
    fd_ = ends[0];
    if (pid_ < 0) return;
    fcntl(fd_, F_SETFL, O_NONBLOCK);
  }
  ~GtkDrag() {
    if (fd_ >= 0) close(fd_);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
  }
  GtkDrag(const GtkDrag&) = delete;
  GtkDrag& operator=(const GtkDrag&) = delete;

  bool running() const { return pid_ > 0 && fd_ >= 0; }

  // Reads what the drag has reported so far.
  void look() {
    char buffer[256];
    ssize_t got;
    while ((got = read(fd_, buffer, sizeof buffer)) > 0) said_.append(buffer, std::size_t(got));
    std::size_t end;
    while ((end = said_.find('\n')) != std::string::npos) {
      std::istringstream line(said_.substr(0, end));
      said_.erase(0, end + 1);
      std::string what;
      double seconds = 0;
      if (!(line >> what >> seconds)) continue;
      const Clock::time_point at(
          std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds)));
      if (what == "released") released = at;
      if (what == "ended") ended = at;
    }
  }

  Clock::time_point released{}, ended{};

 private:
  pid_t pid_ = -1;
  int fd_ = -1;
  std::string said_;
};

bool known(Clock::time_point t) { return t != Clock::time_point{}; }

// Drops one file and prints what was measured; false when the drop was
// refused or the picture never appeared.
bool time_one_drop(Display* dpy, const testing_support::RunningProgram& program, Client client,
                   int index, const std::string& path) {
  const Window window = program.window();
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(dpy, window, &attributes)) return false;
  const int x = attributes.width / 2, y = attributes.height / 2;
  // A GTK drag's icon follows the pointer, from below the window up to its
  // middle, and would show in a row it passes: the row watched is above it.
  const int watched = attributes.height / 4;
  const std::string before = row_of(dpy, window, watched, attributes.width);
  const std::string path_on_disk = absolute(path);
  if (before.empty() || path_on_disk.empty()) return false;
  const std::string uri = file_uri(path_on_disk);

  // The own source has the drag ready over the window, so letting go is this
  // tool's own moment; GTK's drag reports it.
  Clock::time_point let_go{}, finished{}, shown{};
  std::function<void()> follow_drag;
  testing_support::DragSource source(dpy);
  std::unique_ptr<GtkDrag> gtk;
  ProgramUsage before_drop;
  if (client == Client::own) {
    if (!source.offer(window, x, y)) {
      std::fprintf(stderr, "time_to_picture: the window did not take the drag of %s\n",
                   path.c_str());
      return false;
    }
    before_drop = usage_of(program.pid());
    let_go = Clock::now();
    source.release(window);
    follow_drag = [&, uri_list = uri + "\r\n"] {
      if (!known(finished) && source.serve(uri_list)) finished = Clock::now();
    };
  } else {
    int root_x = 0, root_y = 0;
    Window child;
    XTranslateCoordinates(dpy, window, DefaultRootWindow(dpy), x, y, &root_x, &root_y, &child);
    before_drop = usage_of(program.pid());
    gtk = std::make_unique<GtkDrag>(uri, root_x, root_y);
    if (!gtk->running()) return false;
    follow_drag = [&] {
      gtk->look();
      let_go = gtk->released;
      finished = gtk->ended;
    };
  }

  const auto started = Clock::now();
  std::string picture;
  while ((!known(finished) || !known(let_go) || picture.empty()) &&
         Clock::now() - started < give_up_after) {
    follow_drag();
    if (picture.empty()) {
      std::string row = row_of(dpy, window, watched, attributes.width);
      if (!row.empty() && row != before) {
        shown = Clock::now();
        picture = std::move(row);
      }
    }
    std::this_thread::sleep_for(watch_interval);
  }
  if (picture.empty() || !known(finished) || !known(let_go)) {
    std::fprintf(stderr, "time_to_picture: %s was not shown\n", path.c_str());
    return false;
  }

  // Until the program is idle, watch whether the shown row changes again.
  int changed_again = 0;
  wait_until_idle(program.pid(), [&] {
    std::string row = row_of(dpy, window, watched, attributes.width);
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
  Client client = Client::own;
  int first_file = 1;
  bool understood = true;
  for (; first_file + 1 < argc; first_file += 2) {
    const std::string option = argv[first_file], value = argv[first_file + 1];
    if (option == "--pause")
      pause_s = std::atof(value.c_str());
    else if (option == "--idle")
      idle_s = std::atof(value.c_str());
    else if (option == "--client" && (value == "own" || value == "gtk"))
      client = value == "own" ? Client::own : Client::gtk;
    else if (option.rfind("--", 0) == 0)
      understood = false;
    else
      break;
  }
  if (!understood || first_file >= argc) {
    std::fprintf(stderr,
                 "usage: time_to_picture [--pause SECONDS] [--idle SECONDS] [--client own|gtk] "
                 "FILE...\n");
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
        ok = time_one_drop(dpy, program, client, i - first_file + 1, argv[i]);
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
