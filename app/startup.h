#pragma once
// Process-wide start-up: where the program lives, the interface language's
// locale and font, and the toolkit's look. Written once before the window
// exists, only read afterwards.

#include <string>
#include <vector>

extern char* program_folder;     // up to and including the last backslash
extern char* program_file_name;  // after the last backslash
extern const char* ui_locale_name;
extern const char* ui_font_family;

void record_program_path(const char* path);
void choose_locale_and_font();
void setup_toolkit();

// The arguments after the program path, each taken as a file path as it
// stands: the program has no options, so "--help" or "-" is a file name
// too. A file manager's "Open With" and `quillmere photo.jpg` hand files over
// this way; they are opened as a drop of the same paths would be.
std::vector<std::string> files_named(int argc, char** argv);
