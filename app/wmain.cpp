#include "app/wmain.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Group.H>
#include <pthread.h>

#include "platform/environment.h"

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
