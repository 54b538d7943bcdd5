#pragma once
// A slow, literal reading of the resampling rules, for checking the engine
// and everything built on it.

#include <cstdint>
#include <vector>

#include "resize/resize_engine.h"

namespace testing_support {

using Bytes = std::vector<std::uint8_t>;

// One pass: `count` lines of `m` samples of d bytes become lines of `n`
// samples. Horizontal lines are rows of packed pixels; vertical lines are
// the columns of an image `count` pixels wide.
Bytes reference_pass(const GenericFilter& f, const Bytes& src, unsigned m, unsigned n,
                     unsigned count, int d, bool horizontal);

// An sw x sh image of depth d scaled to W x H, the passes in the engine's
// order: a shrinking width first, a growing one last.
Bytes reference_scale(const GenericFilter& f, const Bytes& src, unsigned sw, unsigned sh, int d,
                      unsigned W, unsigned H);

}  // namespace testing_support
