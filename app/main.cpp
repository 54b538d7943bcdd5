#include <cstdlib>

#include "app/startup.h"
#include "app/wmain.h"

namespace {
// The controller lives until the process ends; it is never destroyed.
WMain* controller = nullptr;
}  // namespace

int main(int argc, char** argv) {
  record_program_path(argc > 0 ? argv[0] : nullptr);
  choose_locale_and_font();
  setup_toolkit();
  controller = new WMain(argc, argv);
  controller->open_first_image(files_named(argc, argv));
  const int status = controller->run();
  std::free(program_folder);
  std::free(program_file_name);
  return status;
}
