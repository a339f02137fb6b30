/*
 * Provides the fixed-width measurements and the shared pointer through which text finds its
 * metrics.
 */
#include "engine/ui/FontMetrics.h"

namespace tw {

float FakeFontMetrics::MeasureWidth(std::string_view, float size, std::string_view utf8) const {
    float n = 0.f;
    for (unsigned char ch : utf8)
        if ((ch & 0xC0) != 0x80) n += 1.f; // count code points, not bytes
    return n * size * 0.5f;
}

namespace {
const FontMetrics* activeMetrics = nullptr;
}

const FontMetrics& ActiveFontMetrics() {
    static FakeFontMetrics fallback;
    return activeMetrics ? *activeMetrics : fallback;
}

void SetActiveFontMetrics(const FontMetrics* metrics) {
    // Only the pointer is kept, so the object must outlive its use here; null brings back the
    // fallback.
    activeMetrics = metrics;
}

} // namespace tw
