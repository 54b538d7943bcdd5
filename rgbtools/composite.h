#pragma once
// The one compositing step under every blend, subtract and merge: an overlay
// drawn onto packed target pixels at a position and with an opacity.

class Fl_RGB_Image;

namespace rgbtools {

enum class CompositeMode { over, subtract };

// Draws `overlay` (depth 3, or 4 with its alpha as each pixel's weight; other
// depths and images without pixels draw nothing) with its top-left pixel at
// (x, y) onto W x H pixels of D bytes (3 or 4; other values draw nothing),
// clipped to them. Only bytes 0..2 of a target pixel are written, unless
// `mark_drawn`, which also sets byte 3 of every pixel drawn with a weight
// above 0 to 255 (D must then be 4). `target` must hold W * H * D bytes.
void composite(unsigned char* target, int W, int H, int D, const Fl_RGB_Image* overlay, int x,
               int y, float opacity, CompositeMode mode, bool mark_drawn);

}  // namespace rgbtools
