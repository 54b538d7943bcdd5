#pragma once
// One libjpeg decompression of a buffer, whose errors end a step by a jump
// back into Decompressor::step instead of ending the program.

// clang-format off
#include <cstdio>  // jpeglib.h needs FILE declared first
#include <jpeglib.h>
// clang-format on

#include <FL/Fl_RGB_Image.H>

#include <csetjmp>
#include <cstddef>

#include "imagecore/image.h"

namespace imageio {

class Decompressor {
 public:
  // Reads the header of the `size` bytes at `data`; ready() tells whether it
  // could.
  Decompressor(const unsigned char* data, std::size_t size) {
    info_.err = jpeg_std_error(&errors_.manager);
    errors_.manager.error_exit = jump_out;
    errors_.manager.output_message = stay_quiet;
    ready_ = step([&] {
      jpeg_create_decompress(&info_);
      jpeg_mem_src(&info_, data, static_cast<unsigned long>(size));
      jpeg_read_header(&info_, TRUE);
    });
  }
  ~Decompressor() { jpeg_destroy_decompress(&info_); }
  Decompressor(const Decompressor&) = delete;
  Decompressor& operator=(const Decompressor&) = delete;

  bool ready() const { return ready_; }

  // Runs libjpeg calls; false when libjpeg reported an error. Only libjpeg
  // and the lambda, which hold nothing to destroy, lie between the jump and
  // its target, so the jump skips no destructor.
  template <class Calls>
  bool step(Calls&& calls) {
    if (setjmp(errors_.jump)) return false;
    calls();
    return true;
  }

  jpeg_decompress_struct& info() { return info_; }

  // Asks for `space` and works out the output size: the bytes of the picture
  // stored at `stored` bytes a pixel, or 0 when libjpeg refuses the space,
  // gives other than `channels` samples a pixel, or the picture passes the
  // toolkit's limit on picture bytes, as its own decoders are held to it.
  // Called before jpeg_start_decompress, at which libjpeg buffers the whole
  // picture's coefficients for a frame of several scans.
  std::size_t output_bytes(J_COLOR_SPACE space, int channels, unsigned stored) {
    info_.out_color_space = space;
    if (!step([&] { jpeg_calc_output_dimensions(&info_); }) || info_.output_components != channels)
      return 0;
    const std::size_t bytes =
        imagecore::image_bytes(info_.output_width, info_.output_height, stored);
    return bytes <= Fl_RGB_Image::max_size() ? bytes : 0;
  }

 private:
  struct ErrorJump {
    jpeg_error_mgr manager;  // first, so that libjpeg's pointer to it is one to the whole
    std::jmp_buf jump;
  };

  [[noreturn]] static void jump_out(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorJump*>(info->err)->jump, 1);
  }
  static void stay_quiet(j_common_ptr) {}

  jpeg_decompress_struct info_{};  // zeroed, so that destroying it is safe before it is created
  ErrorJump errors_{};
  bool ready_ = false;
};

}  // namespace imageio
