#pragma once
// Process-wide start-up: where the program lives, the interface language's
// locale and font, and the toolkit's look. Written once before the window
// exists, only read afterwards.

extern char* program_folder;     // up to and including the last backslash
extern char* program_file_name;  // after the last backslash
extern const char* ui_locale_name;
extern const char* ui_font_family;

void record_program_path(const char* path);
void choose_locale_and_font();
void setup_toolkit();
