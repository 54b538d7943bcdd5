#include <FL/Fl_RGB_Image.H>
#include <png.h>

// clang-format off
#include <cstdio>  // jpeglib.h needs FILE declared first
#include <jpeglib.h>
// clang-format on

#include <csetjmp>
#include <new>
#include <optional>
#include <vector>

#include "imageio/image_files.h"
#include "platform/files.h"
#include "platform/utf.h"

namespace imageio {

namespace {

// An image's rows as they lie in its array.
struct Rows {
  const unsigned char* first;
  std::size_t stride;
  imagecore::ImageShape shape;
};

constexpr unsigned max_saved_depth = 4;

std::optional<Rows> rows_of(const Fl_RGB_Image* image) {
  const std::optional<imagecore::ImageShape> shape = imagecore::shape_of(image);
  if (!shape || shape->d > max_saved_depth || image->ld() < 0) return std::nullopt;
  const std::size_t row = std::size_t(shape->w) * shape->d;
  const std::size_t stride = image->ld() ? std::size_t(image->ld()) : row;
  if (stride < row) return std::nullopt;  // rows that overlap would run past the array
  return Rows{imagecore::pixels(image), stride, *shape};
}

[[noreturn]] void png_failed(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void png_quiet(png_structp, png_const_charp) {}

// By depth, 1 to 4.
constexpr int png_colour_types[max_saved_depth] = {PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_GRAY_ALPHA,
                                                   PNG_COLOR_TYPE_RGB, PNG_COLOR_TYPE_RGB_ALPHA};

// Apart from the function that owns libpng's objects, so that a jump out of
// an error lands where no C++ object lives.
bool write_png_rows(png_structp png, png_infop info, std::FILE* file, const Rows& rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, file);
  // libpng refuses sides above a million unless told otherwise.
  png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
  png_set_IHDR(png, info, rows.shape.w, rows.shape.h, 8, png_colour_types[rows.shape.d - 1],
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (std::size_t y = 0; y < rows.shape.h; ++y)
    png_write_row(png, const_cast<png_bytep>(rows.first + y * rows.stride));
  png_write_end(png, nullptr);
  return true;
}

bool write_png(std::FILE* file, const Rows& rows) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, png_failed, png_quiet);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  const bool ok = info && write_png_rows(png, info, file, rows);
  png_destroy_write_struct(&png, &info);
  return ok;
}

constexpr int min_jpeg_quality = 1;
constexpr int max_jpeg_quality = 100;

struct JpegErrors {
  jpeg_error_mgr manager;  // first, so that libjpeg's pointer to it is one to the whole
  std::jmp_buf jump;
};

[[noreturn]] void jpeg_failed(j_common_ptr info) {
  std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1);
}
void jpeg_quiet(j_common_ptr) {}

// Only libjpeg lies between the jump and its target; `row` holds w samples
// of each component written, for rows whose alpha is left out.
bool compress_rows(jpeg_compress_struct& info, JpegErrors& errors, std::FILE* file,
                   const Rows& rows, int quality, unsigned char* row) {
  if (setjmp(errors.jump)) return false;
  const unsigned components = rows.shape.d <= 2 ? 1 : 3;
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, file);
  info.image_width = rows.shape.w;
  info.image_height = rows.shape.h;
  info.input_components = int(components);
  info.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  const bool has_alpha = rows.shape.d != components;
  for (std::size_t y = 0; y < rows.shape.h; ++y) {
    const unsigned char* src = rows.first + y * rows.stride;
    // libjpeg only reads the rows it is given; rows without alpha go as they are.
    JSAMPROW scanline = const_cast<JSAMPROW>(src);
    if (has_alpha) {
      for (std::size_t x = 0; x < rows.shape.w; ++x)
        for (unsigned c = 0; c < components; ++c)
          row[x * components + c] = src[x * rows.shape.d + c];
      scanline = row;
    }
    jpeg_write_scanlines(&info, &scanline, 1);
  }
  jpeg_finish_compress(&info);
  return true;
}

bool write_jpeg(std::FILE* file, const Rows& rows, int quality, std::vector<unsigned char>& row) {
  jpeg_compress_struct info{};  // zeroed, so that destroying it is safe before it is created
  JpegErrors errors{};
  info.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = jpeg_failed;
  errors.manager.output_message = jpeg_quiet;
  const bool ok = compress_rows(info, errors, file, rows, quality, row.data());
  jpeg_destroy_compress(&info);
  return ok;
}

// No memory for a row, a name or the file's buffer is one more way a file
// cannot be written; nothing is left behind.
template <class Save>
SaveStatus unless_out_of_memory(const Save& save) {
  try {
    return save();
  } catch (const std::bad_alloc&) {
    return SaveStatus::cannot_write;
  }
}

}  // namespace

SaveStatus save_png(const Fl_RGB_Image* image, const platform::wide_string& path) {
  const std::optional<Rows> rows = rows_of(image);
  if (!rows) return SaveStatus::bad_image;
  return unless_out_of_memory([&] {
    const bool written =
        platform::write_whole_file(path, [&](std::FILE* file) { return write_png(file, *rows); });
    return written ? SaveStatus::saved : SaveStatus::cannot_write;
  });
}

SaveStatus save_png(const Fl_RGB_Image* image, const std::string& path) {
  return unless_out_of_memory([&] { return save_png(image, platform::widen_path(path)); });
}

SaveStatus save_jpeg(const Fl_RGB_Image* image, const platform::wide_string& path, int quality) {
  const std::optional<Rows> rows = rows_of(image);
  if (!rows || rows->shape.w > JPEG_MAX_DIMENSION || rows->shape.h > JPEG_MAX_DIMENSION)
    return SaveStatus::bad_image;
  if (quality < min_jpeg_quality || quality > max_jpeg_quality) return SaveStatus::bad_quality;
  return unless_out_of_memory([&] {
    // Made before the file, which then holds no object that could throw.
    std::vector<unsigned char> row(std::size_t(rows->shape.w) * 3);
    const bool written = platform::write_whole_file(
        path, [&](std::FILE* file) { return write_jpeg(file, *rows, quality, row); });
    return written ? SaveStatus::saved : SaveStatus::cannot_write;
  });
}

SaveStatus save_jpeg(const Fl_RGB_Image* image, const std::string& path, int quality) {
  return unless_out_of_memory(
      [&] { return save_jpeg(image, platform::widen_path(path), quality); });
}

const char* describe(SaveStatus status) {
  switch (status) {
    case SaveStatus::saved: return "saved";
    case SaveStatus::cannot_write: return "cannot write the file";
    case SaveStatus::bad_image: return "not an image that can be saved";
    case SaveStatus::bad_quality: return "JPEG quality outside 1 to 100";
  }
  return "unknown status";
}

}  // namespace imageio
