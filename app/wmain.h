#pragma once
// The controller of the program's one window: builds the widget tree, owns
// the images the application keeps, and answers the viewer's reports.

#include <cstdint>

#include "platform/wide_string.h"
#include "viewer/image_viewer.h"

class Fl_Box;
class Fl_Double_Window;
class Fl_Group;
class Fl_RGB_Image;

class WMain : public Fl_ImageViewerNotifier {
 public:
  WMain(int argc, char** argv);
  ~WMain();
  WMain(const WMain&) = delete;
  WMain& operator=(const WMain&) = delete;

  int run();

  void on_move(Fl_ImageViewer* viewer, int x, int y, int inside) override;
  void on_click(Fl_ImageViewer* viewer, int x, int y, int button) override;
  void on_key(Fl_ImageViewer* viewer, std::uint16_t key, int shift, int ctrl, int alt) override;
  void on_drop_files(Fl_ImageViewer* viewer, const char* text) override;
  void on_drawn() override;

  // Reads a whole file whose first bytes say JPEG (1), PNG (2) or BMP (3);
  // -1 when it cannot be read or is none of these. On success *bytes holds a
  // new[] buffer the caller releases, and *length its size if asked for.
  static int read_image_file(const platform::wide_string* path, unsigned char** bytes,
                             std::uint64_t* length);

  int argc;
  char** argv;
  Fl_Double_Window* window = nullptr;
  Fl_Group* top_group = nullptr;
  Fl_Box* strip_box = nullptr;
  Fl_Group* lower_group = nullptr;
  Fl_ImageViewer* viewer = nullptr;
  Fl_RGB_Image* strip_image = nullptr;
  Fl_RGB_Image* current_image = nullptr;
  platform::wide_string user_profile_dir;
  platform::wide_string system_root_dir;
  platform::wide_string local_appdata_dir;
  platform::wide_string appdata_dir;

  static void* worker_proc(void* data);
  static void timer_proc(void* data);

 private:
  void read_user_folders();
  void create_widgets();
  void start_worker();
};
