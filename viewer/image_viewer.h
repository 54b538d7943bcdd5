#pragma once
// A widget that shows one image fitted to its bounds, with an optional
// progress marker, and reports pointer, key, drop and redraw events to one
// owner.

#include <FL/Enumerations.H>
#include <FL/Fl_Box.H>

#include <cstdint>

class Fl_RGB_Image;
class Fl_ImageViewer;

// How the display copy is fitted to the widget; the aspect ratio is kept and
// the other side may overhang, cut by the clip.
enum FitType : int {
  fit_to_width = 0,
  fit_to_height = 1,
};

// What the viewer reports; the viewer never deletes its notifier.
class Fl_ImageViewerNotifier {
 public:
  // Pointer position relative to the viewer, unclamped; inside is 0 (with
  // x = y = 0) when the pointer leaves.
  virtual void on_move(Fl_ImageViewer* viewer, int x, int y, int inside) = 0;
  // A button release over a viewer holding an image; x and y relative to the
  // viewer and raised to 0; button 1 left, 2 middle, 3 right.
  virtual void on_click(Fl_ImageViewer* viewer, int x, int y, int button) = 0;
  // A key press: the key's low 16 bits, and the modifiers as masks, each 0 or
  // its own bit (FL_SHIFT, FL_CTRL, FL_ALT), not 0/1. The wheel comes here
  // too, as key FL_MOUSEWHEEL with the horizontal step in shift and the
  // vertical step in ctrl.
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
  // Applies the bounds, refits the display copy by fit_type and redraws.
  void resize(int x, int y, int w, int h) override;

  // Null switches the reports off; the notifier is not owned.
  void notifier(Fl_ImageViewerNotifier* n) { notifier_ = n; }

  // Shows a copy of img fitted to the height (fit_to_height) or the width
  // (fit_to_width, and any other value cast to a FitType), clears the label
  // and requests a redraw. img stays the caller's; null is ignored.
  void image(Fl_RGB_Image* img, FitType fit);

  // None of the controls below redraws; the caller calls redraw().
  // Drops both copies; the fit, filter, multiplier and label stay.
  void unload_image();
  // Zooms: the display copy at m times the image size (nothing without an image).
  void multiplier(float m);
  // Rebuild by width or by height without changing fit_type.
  void fit_width();
  void fit_height();
  // Size of the display copy, 0 without one.
  int display_w() const;
  int display_h() const;
  // Shows the marker over min .. max when max > min, else hides it.
  void progress_range(std::uint32_t min, std::uint32_t max);
  // Sets the marker's value, limited to progress_max.
  void progress_value(std::uint32_t v);
  // Filter numbers 0 to 3 (the B-spline cannot be chosen); with refresh the
  // display copy is rebuilt at the present scale. A negative number is taken
  // too, and empties the view: no display copy can be made with it, so none
  // is shown (the image is kept) until a filter 0 to 3 is chosen.
  void filter_type(int type, bool refresh);

  // Writes the display copy to `path` as an 8-bit greyscale PNG, grey from
  // byte 0 of each pixel; 1 when the file was written completely, 0 otherwise
  // (no display copy, a folder that cannot be written, a failed write), and
  // then a file already at `path` is left as it was.
  int save_png(const char* path);

  float multiplier() const { return multiplier_; }
  const Fl_RGB_Image* image_copy() const { return image_copy_; }
  const Fl_RGB_Image* display_copy() const { return display_copy_; }
  bool progress_visible() const { return progress_visible_; }
  int filter_type() const { return filter_type_; }
  FitType fit_type() const { return fit_type_; }
  std::uint32_t progress_min() const { return progress_min_; }
  std::uint32_t progress_max() const { return progress_max_; }
  std::uint32_t progress_value() const { return progress_value_; }
  Fl_Color progress_color() const { return progress_color_; }
  void progress_color(Fl_Color c) { progress_color_ = c; }
  Fl_ImageViewerNotifier* notifier() const { return notifier_; }

 private:
  void rebuild_by_width();
  void rebuild_by_height();
  // Display copy at r times the image size; a fit keeps at least one pixel
  // each way (viewer_math::fitted_size), a zoom does not.
  void rebuild_at(float r, bool fit);
  void draw_display_copy();
  void draw_progress_marker();

  float multiplier_ = 1.0f;
  Fl_RGB_Image* image_copy_ = nullptr;    // owned, full size
  Fl_RGB_Image* display_copy_ = nullptr;  // owned, what draw() shows
  bool progress_visible_ = false;
  bool rebuilding_ = false;
  bool drawing_ = false;
  int filter_type_ = 0;
  FitType fit_type_ = fit_to_height;
  std::uint32_t progress_min_ = 0;
  std::uint32_t progress_max_ = 1;
  std::uint32_t progress_value_ = 0;
  Fl_Color progress_color_ = 0x9999ff00;
  Fl_ImageViewerNotifier* notifier_ = nullptr;
};
