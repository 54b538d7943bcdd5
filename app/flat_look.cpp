/*
 * Swaps the toolkit's 3-D boxes for flat ones. select_flat_scheme registers eight drawing
 * functions from flat_box_base on, then points the ten standard up, down, thin and round types at
 * them. Frames draw only an outline.
 */
#include "app/flat_look.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

namespace {

enum Outline { light, dark };

Fl_Color shade(Fl_Color c, Outline outline) {
  // The result is two thirds the box colour and one third white or black.
  return fl_color_average(c, outline == light ? FL_WHITE : FL_BLACK, 0.67f);
}

template <Outline outline>
void flat_box(int x, int y, int w, int h, Fl_Color c) {
  // The current colour is saved and put back, so the caller's drawing colour is unchanged.
  const Fl_Color saved = fl_color();
  fl_color(c);
  fl_rectf(x, y, w, h);
  fl_color(shade(c, outline));
  fl_rect(x, y, w, h);
  fl_color(saved);
}

void flat_frame(int x, int y, int w, int h, Fl_Color c) {
  const Fl_Color saved = fl_color();
  fl_color(shade(c, dark));
  fl_rect(x, y, w, h);
  fl_color(saved);
}

constexpr Fl_Boxtype flat(int member) { return static_cast<Fl_Boxtype>(flat_box_base + member); }

}  // namespace

void select_flat_scheme() {
  Fl::scheme("flat");

  // The slots hold up, down, up frame, down frame, thin up, thin down, round up and round down.
  // Round boxes are drawn as plain rectangles too.
  static Fl_Box_Draw_F* const drawings[8] = {
      flat_box<light>, flat_box<dark>,  flat_frame,      flat_frame,
      flat_box<light>, flat_box<light>, flat_box<light>, flat_box<dark>,
  };
  for (int i = 0; i < 8; ++i) Fl::set_boxtype(flat(i), drawings[i], 3, 3, 6, 6);

  static const struct {
    Fl_Boxtype standard;
    int member;
  } mapping[] = {
      {FL_UP_BOX, 0},       {FL_DOWN_BOX, 1},       {FL_UP_FRAME, 2},      {FL_DOWN_FRAME, 3},
      {FL_THIN_UP_BOX, 4},  {FL_THIN_DOWN_BOX, 5},  {FL_THIN_UP_FRAME, 2}, {FL_THIN_DOWN_FRAME, 3},
      {FL_ROUND_UP_BOX, 6}, {FL_ROUND_DOWN_BOX, 7},
  };
  // Thin frames reuse slots 2 and 3, so slots 2 and 3 each serve two standard types.
  for (const auto& m : mapping) Fl::set_boxtype(m.standard, flat(m.member));
  Fl::scrollbar_size(15);
}
