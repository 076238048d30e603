// A small seeded random number generator, so that a seed always gives the same log.
#pragma once

#include <cstddef>
#include <cstdint>

namespace loggen {

// SplitMix64: fast, good enough for picking words, and the same on every platform
// (the standard distributions are not, which would make logs differ between builds).
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state_(seed) {}

  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }

  // A number from 0 to n - 1; n must be at least 1.
  int below(int n) { return static_cast<int>(((next() >> 32) * static_cast<std::uint64_t>(n)) >> 32); }

  // A number from low to high, both included.
  int between(int low, int high) { return low + below(high - low + 1); }

  // True in `per_mille` of a thousand calls.
  bool chance(int per_mille) { return below(1000) < per_mille; }

  template <typename T, std::size_t N>
  const T& pick(const T (&items)[N]) {
    return items[below(static_cast<int>(N))];
  }

 private:
  std::uint64_t state_;
};

}  // namespace loggen
