// printf-style formatting into a std::string, for the program's message texts.
#pragma once

#include <string>

[[gnu::format(printf, 1, 2)]] std::string format_text(const char* format, ...);
