#pragma once

// A coarse colour fingerprint of a picture: a grid of cells, each the mean
// red, green and blue of the pixels it covers, and the distance of two
// fingerprints. Input pixels are RGBA bytes, rows from the top.

#include <cstdint>
#include <vector>

namespace PixelSignature {

// outWidth × outHeight × 3 bytes, cells row by row; empty when the picture
// is empty or `rgba` holds fewer than width × height × 4 bytes.
std::vector<std::uint8_t> make(const std::vector<std::uint8_t>& rgba, int width, int height, int outWidth,
                               int outHeight);

// The mean absolute channel difference as a fraction of full scale: 0 for
// equal signatures (two empty ones too), 1 for signatures of other lengths.
double difference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b);

}  // namespace PixelSignature
