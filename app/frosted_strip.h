#pragma once

class Fl_RGB_Image;

// Turns the captured strip pixels (RGB) into the frosted backdrop in place:
// darkened by half, white lines over rows 0, 2 and the last, blurred by 8,
// and a faint white line over the last row.
void frost_backdrop(Fl_RGB_Image* strip);
