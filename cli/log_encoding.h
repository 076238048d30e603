// A log saved as UTF-8 (by a terminal of today) where the program reads code page 932: its
// Japanese text would match nothing. The log is the user's file and is never converted here;
// the user is told how to convert a copy.
#pragma once

#include <string>

/// True when the first 64 KiB of the log at the host path read as UTF-8 and as no sensible
/// code page 932.
bool log_looks_like_utf8(const std::string& host_path);

/// The warning for the log as the user named it.
std::string utf8_log_warning(const std::string& shown);
