#pragma once

#include "kit/graphics/Image.h"
#include "kit/testing/Environment.h"

#include <memory>
#include <string>

namespace kit::testing {

// A fresh kit world for drawing: the pinned fonts, an application without windows, virtual time.
class RenderFixture : public Environment {
  protected:
    RenderFixture();
    ~RenderFixture() override;

    // Compares image with tests/kit/render/golden/<name>.png, each channel of each pixel within a small
    // tolerance. With TALVEX_UPDATE_GOLDENS=1 in the environment the golden is written instead.
    static void expectMatchesGolden(const Image& image, const std::string& name);
    // The largest difference of one channel between two pictures of the same size; -1 when the sizes differ.
    static int largestDifference(const Image& a, const Image& b);
};

}  // namespace kit::testing
