#include <FL/Fl.H>
#include <unistd.h>

#include <cstdlib>

#include "app/large_block_new.h"
#include "app/startup.h"
#include "app/window_icon.h"
#include "app/wmain.h"
#include "platform/memory.h"

namespace {
// The controller lives until the process ends; it is never destroyed.
WMain* controller = nullptr;

constexpr double idle_check_seconds = 1.0;
constexpr char wait_policy[] = "OMP_WAIT_POLICY";

// The parallel loops' worker threads go to sleep as soon as a loop ends,
// instead of spinning for the next one (libgomp spins for milliseconds),
// where they take a core from the event thread and from other programs:
// drops took about an eighth less processor time. The OpenMP runtime reads
// the setting when it is loaded, before main, so the program starts itself
// again once with it set; a setting the user made is kept, and when the
// restart fails the program runs on as it is.
void restart_with_sleeping_workers(char** argv) {
  if (std::getenv(wait_policy) || setenv(wait_policy, "passive", 1) != 0) return;
  execv("/proc/self/exe", argv);
}

void trim_when_idle(void*) {
  trim_idle_blocks();
  Fl::repeat_timeout(idle_check_seconds, trim_when_idle);
}
}  // namespace

int main(int argc, char** argv) {
  restart_with_sleeping_workers(argv);
  // Any small block that outlives a drop would, on the shared heap, sit above
  // the buffers freed after it and keep them resident: blocks of 8 KiB and
  // more are mapped apart, so that resident memory cannot creep drop by drop.
  platform::map_blocks_apart(std::size_t(8) << 10);
  record_program_path(argc > 0 ? argv[0] : nullptr);
  choose_locale_and_font();
  setup_toolkit();
  set_window_icon();
  controller = new WMain(argc, argv);
  controller->open_first_image(files_named(argc, argv));
  warm_blocks_in_background();
  Fl::add_timeout(idle_check_seconds, trim_when_idle);
  const int status = controller->run();
  std::free(program_folder);
  std::free(program_file_name);
  return status;
}
