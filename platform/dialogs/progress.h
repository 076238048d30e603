// The static texts of the progress display, as the engine writes them.
#pragma once

namespace platform {

/// Static text numbers of the progress display.
enum : int { kProgressInput = 311, kProgressOutput = 318 };

class ProgressTexts {
 public:
  virtual ~ProgressTexts() = default;
  /// `text` is code page 932.
  virtual void set_text(int id, const char* text) = 0;
};

/// The progress display while one is shown, else none.
extern ProgressTexts* progress_dialog;

}  // namespace platform
