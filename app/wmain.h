#pragma once
// The controller of the program's one window: builds the widget tree, owns
// the images the application keeps, and answers the viewer's reports.

#include <cstdint>
#include <string>
#include <vector>

#include "imagecore/image.h"
#include "platform/wide_string.h"
#include "viewer/image_viewer.h"

class Fl_Box;
class Fl_Double_Window;
class Fl_Group;
class Fl_RGB_Image;

class WMain : public Fl_ImageViewerNotifier {
 public:
  // Reads the user folders, builds and shows the window, starts the worker
  // thread and the timer. argc and argv are kept, not interpreted.
  WMain(int argc, char** argv);
  ~WMain();
  WMain(const WMain&) = delete;
  WMain& operator=(const WMain&) = delete;

  // Runs the toolkit's event loop until the window closes; returns its result.
  int run();

  void on_move(Fl_ImageViewer* viewer, int x, int y, int inside) override;
  void on_click(Fl_ImageViewer* viewer, int x, int y, int button) override;
  void on_key(Fl_ImageViewer* viewer, std::uint16_t key, int shift, int ctrl, int alt) override;
  // Shows the first dropped file that imageio reads and decodes, fitted to
  // the height; files that cannot be read or decoded are passed over.
  void on_drop_files(Fl_ImageViewer* viewer, const char* text) override;
  // What a drop does once its text is plain paths: shows the first file that
  // decodes; the files after it are not opened.
  void open_first_image(const std::vector<std::string>& paths);
  // Rebuilds the frosted strip from the pixels the viewer has just drawn.
  void on_drawn() override;

  int argc;
  char** argv;
  Fl_Double_Window* window = nullptr;
  Fl_Group* top_group = nullptr;
  Fl_Box* strip_box = nullptr;
  Fl_Group* lower_group = nullptr;
  Fl_ImageViewer* viewer = nullptr;
  Fl_RGB_Image* strip_image = nullptr;  // owned: the strip box's backdrop
  // owned: the picture last decoded; null when the viewer had no memory to
  // take it (the viewer then still shows the one before)
  Fl_RGB_Image* current_image = nullptr;
  // The Windows user-folder variables, read at start-up on purpose although
  // nothing uses them yet; unset ones are empty.
  platform::wide_string user_profile_dir;
  platform::wide_string system_root_dir;
  platform::wide_string local_appdata_dir;
  platform::wide_string appdata_dir;

  // The worker thread's procedure returns at once and the timer's does
  // nothing: both are kept deliberately as the hooks later work attaches to.
  static void* worker_proc(void* data);
  static void timer_proc(void* data);

 private:
  imagecore::ImagePtr decode_file(const std::string& plain);
  void read_user_folders();
  void create_widgets();
  void start_worker();
};
