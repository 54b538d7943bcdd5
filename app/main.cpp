#include <FL/Fl.H>

#include <cstdlib>

#include "app/large_block_new.h"
#include "app/startup.h"
#include "app/wmain.h"
#include "platform/memory.h"

namespace {
// The controller lives until the process ends; it is never destroyed.
WMain* controller = nullptr;

constexpr double idle_check_seconds = 1.0;

void trim_when_idle(void*) {
  trim_idle_blocks();
  Fl::repeat_timeout(idle_check_seconds, trim_when_idle);
}
}  // namespace

int main(int argc, char** argv) {
  // The toolkit's JPEG reader never frees a small block it allocates for
  // every decode; on the shared heap each would sit above the buffers freed
  // after the drop before it, and resident memory would creep drop by drop.
  platform::map_blocks_apart(std::size_t(8) << 10);
  record_program_path(argc > 0 ? argv[0] : nullptr);
  choose_locale_and_font();
  setup_toolkit();
  controller = new WMain(argc, argv);
  controller->open_first_image(files_named(argc, argv));
  Fl::add_timeout(idle_check_seconds, trim_when_idle);
  const int status = controller->run();
  std::free(program_folder);
  std::free(program_file_name);
  return status;
}
