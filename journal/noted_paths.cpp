// The fingerprints of noted paths in a table of open addressing: no allocation per path, and a
// lookup that touches one or two slots.
#include "journal/noted_paths.h"

#include <cstring>

namespace journal {
namespace {

constexpr size_t kFirstSlots = 1024;

// Every bit of the result depends on every bit of x (the finaliser of splitmix64).
uint64_t mixed(uint64_t x) {
  x ^= x >> 30;
  x *= 0xBF58476D1CE4E5B9ULL;
  x ^= x >> 27;
  x *= 0x94D049BB133111EBULL;
  return x ^ (x >> 31);
}

}  // namespace

// Two lanes that take each 8 bytes differently, so that the halves are independent.
PathFingerprint fingerprint_of(std::string_view path) {
  uint64_t high = 0x9E3779B97F4A7C15ULL ^ path.size();
  uint64_t low = 0xC2B2AE3D27D4EB4FULL + path.size();
  for (size_t at = 0; at < path.size(); at += 8) {
    uint64_t word = 0;
    std::memcpy(&word, path.data() + at, path.size() - at < 8 ? path.size() - at : 8);
    high = mixed(high ^ word);
    low = mixed(low + word * 0xFF51AFD7ED558CCDULL);
  }
  return PathFingerprint{high, low | 1};
}

size_t NotedPaths::slot_of(const PathFingerprint& path) const {
  size_t mask = slots_.size() - 1;
  size_t at = static_cast<size_t>(path.low >> 1) & mask;
  while (slots_[at].low != 0 &&
         !(slots_[at].low == path.low && (slots_[at].high_and_marks & ~kMarkBits) == (path.high & ~kMarkBits)))
    at = (at + 1) & mask;
  return at;
}

uint8_t NotedPaths::marks(const PathFingerprint& path) const {
  if (slots_.empty()) return 0;
  const Slot& slot = slots_[slot_of(path)];
  return static_cast<uint8_t>(slot.high_and_marks & kMarkBits);
}

void NotedPaths::add(const PathFingerprint& path, Mark mark) {
  if ((used_ + 1) * 4 > slots_.size() * 3) grow();
  Slot& slot = slots_[slot_of(path)];
  if (slot.low == 0) {
    slot.low = path.low;
    slot.high_and_marks = path.high & ~kMarkBits;
    ++used_;
  }
  slot.high_and_marks |= mark;
}

void NotedPaths::forget(const PathFingerprint& path) {
  if (slots_.empty()) return;
  Slot& slot = slots_[slot_of(path)];
  slot.high_and_marks &= ~kMarkBits;
}

void NotedPaths::grow() {
  std::vector<Slot> old;
  old.swap(slots_);
  slots_.assign(old.empty() ? kFirstSlots : old.size() * 2, Slot{});
  for (const Slot& slot : old)
    if (slot.low != 0) slots_[slot_of(PathFingerprint{slot.high_and_marks, slot.low})] = slot;
}

}  // namespace journal
