#pragma once
// A widget that shows one image fitted to its bounds, with an optional
// progress marker, and reports pointer, key, drop and redraw events to one
// owner.

#include <FL/Enumerations.H>
#include <FL/Fl_Box.H>

#include <cstdint>

class Fl_RGB_Image;
class Fl_ImageViewer;

// What the viewer reports; the viewer never deletes its notifier.
class Fl_ImageViewerNotifier {
 public:
  virtual void on_move(Fl_ImageViewer* viewer, int x, int y, int inside) = 0;
  virtual void on_click(Fl_ImageViewer* viewer, int x, int y, int button) = 0;
  virtual void on_key(Fl_ImageViewer* viewer, std::uint16_t key, int shift, int ctrl, int alt) = 0;
  // text: dropped file names, one per line; valid only during the call.
  virtual void on_drop_files(Fl_ImageViewer* viewer, const char* text) = 0;
  // Made at the end of every completed draw, while the drawing is current.
  virtual void on_drawn() = 0;

 protected:
  ~Fl_ImageViewerNotifier() = default;
};

class Fl_ImageViewer : public Fl_Box {
 public:
  Fl_ImageViewer(int x, int y, int w, int h);
  ~Fl_ImageViewer() override;

  void draw() override;
  int handle(int event) override;
  void resize(int x, int y, int w, int h) override;

  void notifier(Fl_ImageViewerNotifier* n) { notifier_ = n; }

  // Shows a copy of img fitted to the height (fit 1) or the width (any other
  // fit). img stays the caller's; null is ignored.
  void image(Fl_RGB_Image* img, int fit);

  void unload_image();
  void multiplier(float m);  // zoom to m times the image size
  void fit_width();
  void fit_height();
  int display_w() const;
  int display_h() const;
  void progress_range(std::uint32_t min, std::uint32_t max);
  void progress_value(std::uint32_t v);
  void filter_type(int type, bool refresh);

  float multiplier() const { return multiplier_; }
  const Fl_RGB_Image* image_copy() const { return image_copy_; }
  const Fl_RGB_Image* display_copy() const { return display_copy_; }
  bool progress_visible() const { return progress_visible_; }
  int filter_type() const { return filter_type_; }
  int fit_type() const { return fit_type_; }
  std::uint32_t progress_min() const { return progress_min_; }
  std::uint32_t progress_max() const { return progress_max_; }
  std::uint32_t progress_value() const { return progress_value_; }
  Fl_Color progress_color() const { return progress_color_; }
  void progress_color(Fl_Color c) { progress_color_ = c; }
  Fl_ImageViewerNotifier* notifier() const { return notifier_; }

 private:
  void rebuild_by_width();
  void rebuild_by_height();
  void rebuild_at(float r);  // display copy at r times the image size
  void draw_progress_marker();

  float multiplier_ = 1.0f;
  Fl_RGB_Image* image_copy_ = nullptr;
  Fl_RGB_Image* display_copy_ = nullptr;
  bool progress_visible_ = false;
  bool rebuilding_ = false;
  bool drawing_ = false;
  int filter_type_ = 0;
  int fit_type_ = 1;
  std::uint32_t progress_min_ = 0;
  std::uint32_t progress_max_ = 1;
  std::uint32_t progress_value_ = 0;
  Fl_Color progress_color_ = 0x9999ff00;
  Fl_ImageViewerNotifier* notifier_ = nullptr;
};

// Wall-clock milliseconds, wrapping every 2^32 ms like a 32-bit counter.
std::int64_t current_time_ms();
