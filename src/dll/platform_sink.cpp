#include "dll/debug_log.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <cerrno>
#include <csignal>
#include <ctime>
#include <pthread.h>
#include <unistd.h>
#endif

namespace veldra {

#if defined(_WIN32)

void PlatformDebugSink(const char* text, std::size_t) { OutputDebugStringA(text); }

#else

namespace {

// Writes to standard error with SIGPIPE held back on this thread, so that a closed pipe costs
// the host its debug text and not its life. A SIGPIPE this write raised is taken back before
// the mask is restored; one that was already pending for the thread stays pending.
class SigpipeHeld {
 public:
  SigpipeHeld() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    sigset_t pending;
    sigemptyset(&pending);
    wasPending_ = sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
    held_ = pthread_sigmask(SIG_BLOCK, &pipe_, &previous_) == 0;
  }
  ~SigpipeHeld() {
    if (!held_) return;
    if (raised_ && !wasPending_) {
      const timespec now = {0, 0};
      while (sigtimedwait(&pipe_, nullptr, &now) < 0 && errno == EINTR) {
      }
    }
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
  }
  void NoteBrokenPipe() { raised_ = true; }
  SigpipeHeld(const SigpipeHeld&) = delete;
  SigpipeHeld& operator=(const SigpipeHeld&) = delete;

 private:
  sigset_t pipe_;
  sigset_t previous_;
  bool held_ = false;
  bool wasPending_ = false;
  bool raised_ = false;
};

}  // namespace

// Without a debugger-output service the text goes to standard error byte for byte, in one
// write unless the descriptor takes less at a time.
void PlatformDebugSink(const char* text, std::size_t length) {
  const int savedErrno = errno;
  {
    SigpipeHeld held;
    while (length > 0) {
      const ssize_t written = ::write(STDERR_FILENO, text, length);
      if (written < 0) {
        if (errno == EINTR) continue;
        if (errno == EPIPE) held.NoteBrokenPipe();
        break;  // nobody listens: the text is lost, as with no debugger attached
      }
      text += written;
      length -= static_cast<std::size_t>(written);
    }
  }
  errno = savedErrno;  // the host's errno is not ours to change
}

#endif

}  // namespace veldra
