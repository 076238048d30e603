// The engine's objects, each given what it works on.
#include "engine/split_engine.h"

SplitEngine::SplitEngine(Settings& settings_of_front_end)
    : settings(settings_of_front_end), run(log, output, settings_of_front_end, observer) {}
