#include "app/startup.h"

#include <FL/Enumerations.H>
#include <FL/Fl.H>
#include <FL/Fl_Tooltip.H>
#include <FL/Fl_Window.H>
#include <FL/fl_ask.H>
#include <FL/fl_draw.H>

#include <clocale>
#include <cstring>

#include "app/flat_look.h"
#include "platform/system_language.h"

char* program_folder = nullptr;
char* program_file_name = nullptr;
const char* ui_locale_name = nullptr;
const char* ui_font_family = nullptr;

void record_program_path(const char* path) {
  if (!path || !*path) return;
  // Split at the last backslash only, on purpose: the recorded folder and
  // name follow the Windows form the program was designed around. On Linux
  // the folder therefore comes out empty; nothing reads it.
  const char* last = std::strrchr(path, '\\');
  const std::size_t k = last ? static_cast<std::size_t>(last - path) + 1 : 0;
  program_folder = strndup(path, k);
  program_file_name = strdup(path + k);
}

void choose_locale_and_font() {
  struct Row {
    int language;
    const char* locale;
    const char* font;
  };
  static const Row table[] = {
      {platform::language_chinese, "Chinese_China.936", "Microsoft YaHei"},
      {platform::language_japanese, "Japanese_Japan.932", "Meiryo"},
      {platform::language_korean, "Korean_Korea.949", "Malgun Gothic"},
  };
  ui_locale_name = "C";
  ui_font_family = "Tahoma";
  const int language = platform::primary_language();
  for (const Row& row : table) {
    if (row.language == language) {
      ui_locale_name = row.locale;
      ui_font_family = row.font;
    }
  }
  // The Windows locale and font names are kept deliberately, as the program
  // defines them. Where the C library does not know a locale name, "C"
  // simply stays in force, and the font system substitutes a family it has.
  std::setlocale(LC_ALL, ui_locale_name);
}

void setup_toolkit() {
  Fl::set_font(FL_FREE_FONT, ui_font_family);
  Fl_Window::default_xclass("quillmere");
  fl_message_font(FL_FREE_FONT, 11);
  Fl_Tooltip::color(fl_color_average(FL_DARK3, FL_BLACK, 0.67f));
  Fl_Tooltip::textcolor(FL_WHITE);
  Fl_Tooltip::size(11);
  Fl_Tooltip::font(FL_FREE_FONT);
  select_flat_scheme();
}

std::vector<std::string> files_named(int argc, char** argv) {
  if (argc < 2 || !argv) return {};
  return std::vector<std::string>(argv + 1, argv + argc);
}
