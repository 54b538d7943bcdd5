#pragma once
// An image saved as an 8-bit greyscale PNG file, grey taken from byte 0 of
// every pixel.

class Fl_RGB_Image;

// Writes the image to `path` (through a symbolic link, to the file it leads
// to); true when the file was written completely. False for a null path or
// an image without pixels, a folder that cannot be written or a failed
// write, and then a file already at `path` is left as it was.
bool write_grey_png(const char* path, const Fl_RGB_Image* image);
