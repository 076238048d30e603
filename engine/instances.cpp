// The installed set of engine instances.
#include "engine/instances.h"

#include <cstdlib>

namespace {
EngineInstances* installed = nullptr;
}

EngineInstances& engine() {
  if (!installed) std::abort();  // a program or test that uses the engine makes an EngineScope
  return *installed;
}

EngineScope::EngineScope() : previous_(installed) { installed = &objects_; }

EngineScope::~EngineScope() { installed = previous_; }
