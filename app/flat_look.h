#pragma once
// The flat look: plain filled boxes with a one-pixel outline a shade lighter
// or darker than the box colour, in place of the raised and sunken 3-D boxes.

#include <FL/Enumerations.H>

// The eight flat box types, numbered from here on.
constexpr int flat_box_base = FL_FREE_BOXTYPE;

// Selects the scheme "flat". The toolkit does not know that name and falls
// back to its default scheme, so the flat boxes are installed here, right
// after: registered, mapped onto the ten standard up, down, thin and round
// types with insets 3, 3, 6, 6, and the scrollbar size set to 15.
void select_flat_scheme();
