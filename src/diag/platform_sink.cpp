#include "diag/debug_log.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <cerrno>
#include <unistd.h>
#endif

namespace veldra {

#if defined(_WIN32)

void PlatformDebugSink(const char* text, std::size_t) { OutputDebugStringA(text); }

#else

// Without a debugger-output service the text goes to standard error byte for byte, in one
// write unless the descriptor takes less at a time.
void PlatformDebugSink(const char* text, std::size_t length) {
  while (length > 0) {
    const ssize_t written = ::write(STDERR_FILENO, text, length);
    if (written < 0) {
      if (errno == EINTR) continue;
      return;  // nobody listens: the text is lost, as with no debugger attached
    }
    text += written;
    length -= static_cast<std::size_t>(written);
  }
}

#endif

}  // namespace veldra
