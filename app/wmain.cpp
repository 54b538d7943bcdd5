#include "app/wmain.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/fl_draw.H>
#include <pthread.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>
#include <utility>

#include "app/dropped_paths.h"
#include "app/frosted_strip.h"
#include "imageio/decode_image.h"
#include "imageio/read_image_file.h"
#include "platform/environment.h"
#include "platform/utf.h"
#include "rgbtools/rgbtools.h"

namespace {

// The strip is only drawn over the picture, so its group takes no events: the
// toolkit then passes each one on to the viewer beneath. A plain group claims
// the pointer whenever it is found over it, whatever its children and even
// when set as output only, and a drop goes to the widget last found under the
// pointer. The toolkit looks again as the pointer enters the window, which a
// GTK drag source makes happen just before its drop arrives (it ends its
// pointer grab as it lets go), and whenever the strip is rebuilt.
class StripGroup : public Fl_Group {
 public:
  using Fl_Group::Fl_Group;
  int handle(int) override { return 0; }
};

}  // namespace

WMain::WMain(int count, char** args) : argc(count), argv(args) {
  read_user_folders();
  create_widgets();
  start_worker();
  Fl::add_timeout(0.01f, timer_proc, this);
}

WMain::~WMain() { Fl::remove_timeout(timer_proc, nullptr); }

void WMain::read_user_folders() {
  user_profile_dir = platform::get_env("USERPROFILE");
  system_root_dir = platform::get_env("SYSTEMROOT");
  local_appdata_dir = platform::get_env("LOCALAPPDATA");
  appdata_dir = platform::get_env("APPDATA");
}

void WMain::create_widgets() {
  window = new Fl_Double_Window(640, 440, "Quillmere");
  window->labelfont(FL_FREE_FONT);
  window->labelsize(11);
  window->color(0x33333300);
  window->labelcolor(0xAAAAAA00);
  window->begin();

  viewer = new Fl_ImageViewer(0, 0, window->w(), window->h());
  viewer->notifier(this);

  top_group = new StripGroup(0, 0, window->w(), 50);
  top_group->begin();
  strip_box = new Fl_Box(top_group->x(), top_group->y(), top_group->w(), top_group->h());
  strip_box->box(FL_NO_BOX);
  top_group->end();

  lower_group = new Fl_Group(0, 50, window->w(), window->h() - 50);
  lower_group->begin();
  lower_group->end();
  lower_group->hide();

  window->end();
  if (lower_group) window->resizable(lower_group);
  window->show();
}

void WMain::start_worker() {
  // The thread ends at once; its handle is not kept.
  pthread_t thread;
  pthread_create(&thread, nullptr, worker_proc, this);
}

void* WMain::worker_proc(void*) { return nullptr; }

void WMain::timer_proc(void*) {}

int WMain::run() { return window ? Fl::run() : 0; }

void WMain::on_move(Fl_ImageViewer*, int, int, int) {}

void WMain::on_click(Fl_ImageViewer*, int, int, int) {}

void WMain::on_key(Fl_ImageViewer*, std::uint16_t, int, int, int) {}

// Reads and decodes one dropped path; null when it is passed over, running
// out of memory included. The file's bytes go on return, before the viewer
// copies the picture.
imagecore::ImagePtr WMain::decode_file(const std::string& plain) {
  try {
    const std::optional<imageio::ImageFile> file =
        imageio::read_image_file(platform::widen_utf8(plain));
    if (!file) return nullptr;
    return imageio::decode_image(*file);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void WMain::on_drop_files(Fl_ImageViewer* from, const char* text) {
  if (from != viewer || !text || !*text) return;
  std::vector<std::string> paths;
  try {
    paths = plain_paths(text);
  } catch (const std::bad_alloc&) {
    return;
  }
  open_first_image(paths);
}

void WMain::open_first_image(const std::vector<std::string>& paths) {
  // A large picture takes seconds to decode, and the window answers nothing
  // meanwhile: the busy cursor says so until the picture is shown (a drop
  // then gets the viewer's crosshair).
  fl_cursor(FL_CURSOR_WAIT);
  Fl::flush();
  for (const std::string& plain : paths) {
    imagecore::ImagePtr img = decode_file(plain);
    if (!img) continue;
    // The previous picture goes before the viewer copies the new one, so
    // that the copy reuses its memory instead of touching fresh pages.
    rgbtools::discard_image(current_image);
    current_image = img.release();
    try {
      viewer->image(current_image, fit_to_height);
    } catch (const std::bad_alloc&) {
      // The viewer keeps showing the previous picture, whole; the file is
      // passed over like one that does not decode.
      rgbtools::discard_image(current_image);
      continue;
    }
    break;
  }
  fl_cursor(FL_CURSOR_DEFAULT);
}

void WMain::on_drawn() {
  const int X = strip_box->x(), Y = strip_box->y(), W = strip_box->w(), H = strip_box->h();
  // A redraw clipped to part of the strip (a window or a drag icon moving off
  // it) leaves the rest of the strip on the surface as last built, and
  // rebuilding from that would darken and blur it twice. Any change of the
  // picture redraws the whole viewer, so the backdrop last built still holds.
  int cx, cy, cw, ch;
  if (strip_image && strip_image->w() == W && strip_image->h() == H &&
      fl_clip_box(X, Y, W, H, cx, cy, cw, ch) != 0)
    return;

  // Hidden while its image is replaced, so it never draws a released one.
  strip_box->hide();
  rgbtools::discard_image(strip_image);

  const std::size_t bytes = imagecore::image_bytes(W > 0 ? W : 0, H > 0 ? H : 0, 3);
  if (bytes > 0) {
    imagecore::PixelArray pixels = imagecore::new_pixels(bytes);
    // The viewer covers the window and has just drawn all of it, so this is
    // the fresh picture, never the previous backdrop. In a window shorter
    // than the strip, the rows below the window belong to no drawing and
    // count as the viewer's black.
    const Fl_Window* win = strip_box->window();
    int shown = std::clamp(win ? win->h() - Y : H, 0, H);
    if (shown > 0 && !fl_read_image(pixels.get(), X, Y, W, shown, 0)) shown = 0;
    const std::size_t row = std::size_t(W) * 3;
    std::memset(pixels.get() + shown * row, 0, (H - shown) * row);
    strip_image = imagecore::wrap_array(std::move(pixels), W, H, 3);
    frost_backdrop(strip_image);
  }
  strip_box->image(strip_image);
  strip_box->show();
}
