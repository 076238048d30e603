// Fuzz target: any bytes as the settings file; what was read must survive being written back.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "fuzz/fuzz_prefix.h"
#include "support/fatal_error.h"
#include "support/settings.h"

namespace {

bool same_values(const Settings& a, const Settings& b) {
  for (const SettingsKey& k : Settings::key_table) {
    if (k.number && a.*k.number != b.*k.number) return false;
    if (k.text && std::strcmp(a.*k.text, b.*k.text) != 0) return false;
  }
  return true;
}

void expect_terminated(const Settings& s) {
  for (const SettingsKey& k : Settings::key_table)
    if (k.text && strnlen(s.*k.text, kPathSize) >= static_cast<size_t>(kPathSize)) std::abort();
}

// The dialog's round trip: load_transfer then store_transfer keeps every value it can show.
void transfer(Settings& s) {
  SettingsTransfer record;
  s.load_transfer(record);
  s.store_transfer(record);
  expect_terminated(s);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::FuzzPrefix& prefix = fuzzing::fuzz_prefix();
  prefix.reset();
  prefix.write("WINDOWS\\snipex.ini", std::string(reinterpret_cast<const char*>(data), size));
  try {
    auto first = std::make_unique<Settings>();
    first->read_settings();
    expect_terminated(*first);
    first->changed = 1;
    first->write_settings();
    auto second = std::make_unique<Settings>();
    second->read_settings();
    if (!same_values(*first, *second)) std::abort();
    transfer(*second);
  } catch (const support::FatalError&) {
    // A line over 254 bytes or a last line without its newline ends the program.
  }
  prefix.check_contained();
  return 0;
}
