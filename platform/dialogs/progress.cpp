// The one progress display of the program.
#include "platform/dialogs/progress.h"

namespace platform {

ProgressTexts* progress_dialog = nullptr;

}  // namespace platform
