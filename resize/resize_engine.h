#pragma once
// Separable resampling of RGB and RGBA images: a reconstruction filter, the
// per-axis weight tables built from it, and the engine that runs the passes.

#include <memory>

class Fl_RGB_Image;

class GenericFilter {
 public:
  explicit GenericFilter(double support) : width(support) {}
  virtual ~GenericFilter() = default;
  // Kernel value at signed distance x (in source pixels); thread-safe.
  virtual double filter(double x) const = 0;

  const double width;  // support radius in source pixels
};

class BoxFilter : public GenericFilter {
 public:
  BoxFilter() : GenericFilter(0.5) {}
  double filter(double x) const override;
};

class BilinearFilter : public GenericFilter {
 public:
  BilinearFilter() : GenericFilter(1.0) {}
  double filter(double x) const override;
};

// The cubic family with b = c = 1/3.
class BicubicFilter : public GenericFilter {
 public:
  BicubicFilter();
  double filter(double x) const override;

  const double p0, p2, p3, q0, q1, q2, q3;
};

class BSplineFilter : public GenericFilter {
 public:
  BSplineFilter() : GenericFilter(2.0) {}
  double filter(double x) const override;
};

class Lanczos3Filter : public GenericFilter {
 public:
  Lanczos3Filter() : GenericFilter(3.0) {}
  double filter(double x) const override;
};

// The taps of one destination sample: weights[k] belongs to source index
// first + k, for k in 0 .. last - first.
struct ResampleSpan {
  double* weights = nullptr;
  int first = 0;
  int last = 0;
};

// The weights of one axis of one pass, n destination samples from m source
// samples.
class ResampleWeights {
 public:
  ResampleWeights(const GenericFilter& filter, unsigned n, unsigned m);
  ResampleWeights(const ResampleWeights&) = delete;
  ResampleWeights& operator=(const ResampleWeights&) = delete;

  // Weight k of span i, or 0.0 outside the table.
  double weight(unsigned i, unsigned k) const;
  int first(unsigned i) const { return spans[i].first; }
  int last(unsigned i) const { return spans[i].last; }

  std::unique_ptr<ResampleSpan[]> spans;
  int window = 0;       // most taps a span may have
  unsigned length = 0;  // destination samples

 private:
  std::unique_ptr<double[]> storage;
};

// Resamples RGB and RGBA images with one filter. The engine does not own
// its filter: the filter must outlive it, and the engine never deletes it.
// The engine's member functions are defined in resize_engine.cpp (scale and
// the channel mode) and passes.cpp (the passes).
class ResizeEngine {
 public:
  explicit ResizeEngine(GenericFilter* filter) : resample_filter(filter) {}
  virtual ~ResizeEngine() = default;

  // Single-channel mode: on, the three colour outputs all come from one
  // source channel, selector 1, 2 or 3 (anything else: channel 0); a channel
  // the image does not have (3 of an RGB image) reads as 0. Alpha is kept.
  void set_single_channel(bool on, char selector);

  // A new W x H image of the source's depth, owned by the caller (release it
  // with imagecore::release_image), or null for a null or empty source, a
  // depth other than 3 or 4, a zero target size or a target whose byte count
  // does not fit 32 bits. The source's own size gives a copy that owns its
  // array. A shrinking width is resampled before the height, a growing one
  // after it.
  Fl_RGB_Image* scale(const Fl_RGB_Image* source, unsigned W, unsigned H) const;

  // The two passes scale runs, on packed rows of `depth` bytes a pixel (3 or
  // 4; any other depth writes nothing). Sizes are at least 1. The source
  // holds rows x src_width (horizontal) or src_height x width (vertical)
  // pixels and is only read; the destination, which must not overlap it,
  // receives rows x dst_width or dst_height x width pixels, every byte of
  // them written and nothing beyond.
  void horizontal_pass(const unsigned char* src, unsigned rows, unsigned src_width, int depth,
                       unsigned char* dst, unsigned dst_width) const;
  void vertical_pass(const unsigned char* src, unsigned width, unsigned src_height, int depth,
                     unsigned char* dst, unsigned dst_height) const;
  // vertical_pass from src into `heightened` (src_width x dst_height
  // pixels), then horizontal_pass from it into dst, with the same bytes in
  // both; neither buffer may overlap another.
  void vertical_then_horizontal(const unsigned char* src, unsigned src_width, unsigned src_height,
                                int depth, unsigned char* heightened, unsigned char* dst,
                                unsigned dst_width, unsigned dst_height) const;

  GenericFilter* resample_filter;
  bool single_channel = false;
  int channel = 0;
};
