// Writes the arguments it was started with, one a line, to the file named by $SNIPEX_PROBE_OUT.
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  const char* out = std::getenv("SNIPEX_PROBE_OUT");
  if (!out) return 1;
  // Written aside and renamed, so a reader sees the whole list or none of it.
  std::string partial = std::string(out) + ".part";
  std::FILE* f = std::fopen(partial.c_str(), "w");
  if (!f) return 1;
  for (int i = 1; i < argc; ++i) std::fprintf(f, "%s\n", argv[i]);
  std::fclose(f);
  return std::rename(partial.c_str(), out) == 0 ? 0 : 1;
}
