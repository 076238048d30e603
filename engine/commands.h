// The block command interpreter: the first block that matches, and its commands.
#pragma once

#include "engine/run_driver.h"
#include "support/files.h"

class SplitEngine;

/// Runs the first block of the script whose pattern texts match the current line and the lines
/// after it, and returns the file that takes lines from now on (`current_output` when no block
/// matches). `to_output` becomes 0 when the current line is to go to the rest output instead.
/// With AbortMode::kStopAtOnce, OPEN opens no file.
File* run_blocks(SplitEngine& engine, File* current_output, int& to_output, AbortMode mode);

constexpr const char kInvalidCommand[] = "スクリプトで、無効なコマンド(%s)が指定された。";
