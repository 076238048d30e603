// Parsing the options of snipex-split: short and long forms, "--opt=value" and "--opt value".
#include "cli/options.h"

#include <cstdlib>

const char kUsage[] =
    "Usage: snipex-split [OPTION]... LOG...\n"
    "Split logs by a Snipex script into output files.\n"
    "\n"
    "  -s, --script=FILE    the script (default: the Script setting)\n"
    "  -o, --out-dir=DIR    the output directory (default: the OutDir setting)\n"
    "  -d, --disp=N         0 log unchanged, rest dropped; 1 log replaced by the rest, old log kept\n"
    "                       as NAME.bak; 2 log replaced by the rest (default: the LogDisp setting,\n"
    "                       else 0)\n"
    "  -y, --yes            run over an existing NAME.bak without asking\n"
    "      --no-wait        do not wait for another run that holds a log or the output\n"
    "                       directory: that log is not split (exit status 3)\n"
    "      --settings=FILE  read these settings (a snipex.ini) instead of the Windows directory's\n"
    "  -q, --quiet          no progress display\n"
    "  -h, --help           show this help\n"
    "      --version        show the version\n"
    "\n"
    "Paths are host paths; a path written C:\\... is a DOS path of the prefix ($SNIPEX_PREFIX,\n"
    "default ~/.snipex). Exit status: 0 every log split, 1 a fatal error, 2 bad usage,\n"
    "3 a log was not split; after SIGTERM, SIGHUP or SIGPIPE 128 and the signal's number.\n";

namespace {

struct ValueOption {
  char short_name;
  const char* long_name;
  std::string SplitOptions::*field;
};

bool parse_disp(const std::string& text, SplitOptions& options) {
  if (text.size() != 1 || text[0] < '0' || text[0] > '2') return false;
  options.disp = text[0] - '0';
  return true;
}

// Takes the value of an option from "--name=value", "-xvalue" or the next argument.
bool take_value(const std::vector<std::string>& args, size_t& i, size_t name_length, std::string& value) {
  const std::string& arg = args[i];
  if (arg.size() > name_length) {
    value = arg.substr(name_length + (arg[name_length] == '=' ? 1 : 0));
    return true;
  }
  if (i + 1 >= args.size()) return false;
  value = args[++i];
  return true;
}

}  // namespace

std::string parse_options(const std::vector<std::string>& args, SplitOptions& options) {
  const ValueOption value_options[] = {
      {'s', "script", &SplitOptions::script},
      {'o', "out-dir", &SplitOptions::out_dir},
      {0, "settings", &SplitOptions::settings_file},
  };
  bool only_logs = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (only_logs || arg.empty() || arg[0] != '-' || arg == "-") {
      options.logs.push_back(arg);
      continue;
    }
    if (arg == "--") {
      only_logs = true;
      continue;
    }
    bool handled = false;
    for (const ValueOption& o : value_options) {
      std::string long_form = std::string("--") + o.long_name;
      bool is_long = arg.compare(0, long_form.size(), long_form) == 0 &&
                     (arg.size() == long_form.size() || arg[long_form.size()] == '=');
      bool is_short = o.short_name && arg.size() >= 2 && arg[1] == o.short_name;
      if (!is_long && !is_short) continue;
      if (!take_value(args, i, is_long ? long_form.size() : 2, options.*o.field))
        return "option " + arg + " needs a value";
      handled = true;
      break;
    }
    if (handled) continue;
    if (arg.rfind("--disp", 0) == 0 || arg.rfind("-d", 0) == 0) {
      std::string value;
      size_t name_length = arg.rfind("--disp", 0) == 0 ? 6 : 2;
      if (arg.size() > name_length && arg.rfind("--disp", 0) == 0 && arg[6] != '=')
        return "unknown option " + arg;
      if (!take_value(args, i, name_length, value) || !parse_disp(value, options))
        return "--disp takes 0, 1 or 2";
    } else if (arg == "-y" || arg == "--yes") {
      options.yes = true;
    } else if (arg == "--no-wait") {
      options.no_wait = true;
    } else if (arg == "-q" || arg == "--quiet") {
      options.quiet = true;
    } else if (arg == "-h" || arg == "--help") {
      options.help = true;
    } else if (arg == "--version") {
      options.version = true;
    } else {
      return "unknown option " + arg;
    }
  }
  if (options.help || options.version) return {};
  if (options.logs.empty()) return "no LOG given";
  return {};
}
