// posix_spawnp of the program, and a thread that collects it when it ends.
#include "platform/windows/win_exec.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/cp932/cp932.h"
#include "platform/dos/dos_names.h"

// POSIX leaves the declaration of `environ` to the program.
extern char** environ;

namespace win {
namespace {

// Callers take a result of 32 or more as success, so every failure number stays below that.
constexpr unsigned kStarted = 33;
constexpr unsigned kNoMemory = 0;
constexpr unsigned kFileNotFound = 2;
constexpr unsigned kPathNotFound = 3;
constexpr unsigned kAccessDenied = 5;
constexpr unsigned kNotAProgram = 11;

// Quotes toggle a state and are dropped, so `a "b c"d` gives `a` and `b cd`; a quote left open
// runs to the end. `in_word` is kept apart from the word's length so that `""` yields an empty
// word. Going byte by byte is enough, as the second byte of a code page 932 character is never a
// space, tab or quote.
std::vector<std::string> split_words(const char* line) {
  std::vector<std::string> words;
  std::string word;
  bool in_word = false, quoted = false;
  for (const char* p = line; *p; ++p) {
    if (*p == '"') {
      quoted = !quoted;
      in_word = true;
    } else if (!quoted && (*p == ' ' || *p == '\t')) {
      if (in_word) words.push_back(word);
      word.clear();
      in_word = false;
    } else {
      word += *p;
      in_word = true;
    }
  }
  if (in_word) words.push_back(word);
  return words;
}

bool is_dos_path(const std::string& word) {
  bool drive = word.size() >= 2 && word[1] == ':' &&
               ((word[0] >= 'A' && word[0] <= 'Z') || (word[0] >= 'a' && word[0] <= 'z'));
  return drive || word.find('\\') != std::string::npos;
}

std::string host_word(const std::string& word) {
  return is_dos_path(word) ? dos::to_host(word.c_str()) : platform::cp932_to_utf8(word);
}

// Takes the error number that posix_spawnp returns, not errno.
unsigned result_of(int error) {
  switch (error) {
    case 0:
      return kStarted;
    case ENOENT:
      return kFileNotFound;
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG:
      return kPathNotFound;
    case EACCES:
    case EPERM:
      return kAccessDenied;
    case ENOMEM:
    case E2BIG:
    case EAGAIN:
      return kNoMemory;
    default:
      return kNotAProgram;
  }
}

// The program outlives nothing of ours, but its exit status must be collected somewhere.
void collect_when_done(pid_t pid) {
  try {
    std::thread([pid] {
      // Only an interrupted wait is repeated; any other failure ends the thread. Without the wait
      // the ended program would stay a zombie for as long as we run.
      while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  } catch (const std::system_error&) {
    // No thread to be had: the program runs all the same, and is collected when we end.
  }
}

int spawn(const std::vector<std::string>& words, pid_t& pid) {
  std::vector<char*> argv;
  // The pointers lead into `words`, which must stay unchanged until the spawn call returns.
  for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
  argv.push_back(nullptr);
  posix_spawnattr_t attr;
  if (posix_spawnattr_init(&attr) != 0) return ENOMEM;
  sigset_t no_signals, defaults;
  sigemptyset(&no_signals);
  sigemptyset(&defaults);
  // Blocked and ignored signals are inherited by a started program, so it gets an empty mask and
  // the default SIGPIPE.
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigmask(&attr, &no_signals);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  // Its own process group: an interrupt at our terminal does not end the user's editor.
  posix_spawnattr_setpgroup(&attr, 0);
  // The attributes set above take effect only through these flags.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
  int error = posix_spawnp(&pid, argv[0], nullptr, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  return error;
}

}  // namespace

unsigned WinExec(const char* command_line, int) {
  std::vector<std::string> words = split_words(command_line ? command_line : "");
  if (words.empty() || words.front().empty()) return kFileNotFound;
  // Converted after splitting, so a space in a host path cannot part a word.
  for (std::string& w : words) w = host_word(w);
  pid_t pid = 0;
  int error = spawn(words, pid);
  // `pid` means something only after a successful start.
  if (error == 0) collect_when_done(pid);
  return result_of(error);
}

}  // namespace win
