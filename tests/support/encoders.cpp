/*
 * Builds test images in memory with libpng's simplified API and libjpeg's compressor. Alongside
 * them are helpers that write bytes to a file, run external tools through the shell and make a
 * temporary folder. encode_jpeg and encode_cmyk_jpeg share compress_jpeg, differing only in colour
 * space and in a hook run between jpeg_set_defaults and jpeg_set_quality. Failures from libpng,
 * the tools and mkdtemp become std::runtime_error, while libjpeg errors go to its standard
 * handler, which ends the process.
 */
#include "tests/support/encoders.h"

#include <jpeglib.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace testing_support {

std::vector<std::uint8_t> encode_png(int w, int h, int channels,
                                     const std::vector<std::uint8_t>& pixels) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = w;
  image.height = h;
  static const png_uint_32 formats[] = {PNG_FORMAT_GRAY, PNG_FORMAT_GA, PNG_FORMAT_RGB,
                                        PNG_FORMAT_RGBA};
  // channels must be 1 to 4, selecting grey, grey and alpha, RGB, or RGBA.
  image.format = formats[channels - 1];
  png_alloc_size_t size = 0;
  // Called first with a null buffer, this only measures, storing the bytes needed in size.
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr))
    throw std::runtime_error("png size");
  std::vector<std::uint8_t> out(size);
  // Row stride 0 means rows packed at w * channels bytes; the call sets size to the bytes actually
  // written, hence the resize below.
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr))
    throw std::runtime_error("png write");
  out.resize(size);
  return out;
}

namespace {

// libjpeg's compressor over rows of `components` samples in `in_space`;
// `configure` adjusts the defaults before the quality is set.
template <class Configure>
std::vector<std::uint8_t> compress_jpeg(int w, int h, int components, J_COLOR_SPACE in_space,
                                        const std::vector<std::uint8_t>& samples, int quality,
                                        const Configure& configure) {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr jerr{};
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // The library allocates and grows buffer itself, and buffer and size are final only after
  // jpeg_finish_compress, hence the copy and std::free at the end.
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = w;
  cinfo.image_height = h;
  cinfo.input_components = components;
  cinfo.in_color_space = in_space;
  // jpeg_set_defaults reads in_color_space and resets other settings, so the input description
  // comes before it and configure's changes after it.
  jpeg_set_defaults(&cinfo);
  configure(cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    // libjpeg takes non-const rows; row y starts at y * w * components bytes into samples.
    JSAMPROW row =
        const_cast<JSAMPROW>(samples.data() + std::size_t(cinfo.next_scanline) * w * components);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::vector<std::uint8_t> out(buffer, buffer + size);
  std::free(buffer);
  return out;
}

}  // namespace

std::vector<std::uint8_t> encode_jpeg(int w, int h, int channels,
                                      const std::vector<std::uint8_t>& pixels, int quality) {
  return compress_jpeg(w, h, channels, channels == 1 ? JCS_GRAYSCALE : JCS_RGB, pixels, quality,
                       [](jpeg_compress_struct&) {});
}

std::vector<std::uint8_t> encode_cmyk_jpeg(int w, int h, const std::vector<std::uint8_t>& samples,
                                           bool ycck, bool adobe_marker, int quality) {
  return compress_jpeg(w, h, 4, JCS_CMYK, samples, quality, [&](jpeg_compress_struct& cinfo) {
    jpeg_set_colorspace(&cinfo, ycck ? JCS_YCCK : JCS_CMYK);
    // The Adobe marker records the colour transform, so it is forced on whenever YCCK is chosen.
    cinfo.write_Adobe_marker = ycck || adobe_marker;
  });
}

void write_file(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void run_tool(const std::string& command) {
  // std::system returns nonzero both when the shell cannot run and when the command exits with a
  // nonzero code.
  if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
}

void run_pillow(const std::string& program) {
  // The program sits inside single quotes on the shell line, so any quote in it would end that
  // string early.
  if (program.find('\'') != std::string::npos) throw std::runtime_error("quote in program");
  run_tool("/usr/bin/python3 -c 'from PIL import Image\n" + program + "'");
}

TempFolder::TempFolder() {
  // mkdtemp replaces the six X's in place and creates the folder readable only by its owner.
  char pattern[] = "/tmp/quillmere-test-XXXXXX";
  const char* made = mkdtemp(pattern);
  if (!made) throw std::runtime_error("mkdtemp");
  path_ = made;
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace testing_support
