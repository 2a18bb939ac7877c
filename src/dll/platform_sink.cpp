#include "dll/debug_log.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/uio.h>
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

// What the sink carries from one text to the next, under SinkLock: threads that write debug text
// at once must not both find room for one piece and then have the second wait for a reader.
// The lock is held only across calls that do not wait, and nothing is allocated under it.
pthread_mutex_t SinkLock = PTHREAD_MUTEX_INITIALIZER;
unsigned long long DroppedLines = 0;  // lines lost since the last text that got through
bool LineCut = false;                 // the last text stopped inside a line

#if defined(PIPE_BUF)
constexpr std::size_t kPieceBytes = PIPE_BUF;
#else
constexpr std::size_t kPieceBytes = 512;  // the least POSIX allows
#endif

// Whether fd takes bytes now, asked without waiting; a pipe nobody can read any more (POLLERR)
// or a hung-up terminal counts as full, so no write raises SIGPIPE there at all.
bool HasRoomNow(int fd) {
  pollfd entry{};
  entry.fd = fd;
  entry.events = POLLOUT;
  int ready;
  do {
    ready = ::poll(&entry, 1, 0);
  } while (ready < 0 && errno == EINTR);
  return ready == 1 && (entry.revents & POLLOUT) != 0 &&
         (entry.revents & (POLLERR | POLLHUP | POLLNVAL)) == 0;
}

bool IsSocket(int fd) {
  int type = 0;
  socklen_t size = sizeof type;
  return ::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &size) == 0;
}

// poll calls a terminal writable while it has room for a single byte, so a piece could still
// wait there; the text goes instead to a description of standard error's terminal of our own,
// opened non-blocking, which takes what fits and refuses the rest, while the host's keeps its
// flags. -1 where there is none to open (no /proc, no permission): then pieces, as to a pipe.
int OpenTerminalWithoutWaiting() {
  static_assert(STDERR_FILENO == 2, "the path names standard error's descriptor");
  int fd;
  do {
    fd = ::open("/proc/self/fd/2", O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Writes head then text to standard error as far as it takes them without waiting; returns the
// bytes written. Standard error belongs to the host, so its file status flags (O_NONBLOCK) are
// not ours to change: a socket is sent to with MSG_DONTWAIT, a terminal through a non-blocking
// description of its own; anything else gets pieces of at most PIPE_BUF bytes, each only when
// poll reports room, which for a pipe means a free buffer of at least that size, so the write
// completes at once. A seekable file (a log on disk) takes the text in one write. What the
// host itself writes to a pipe between the poll and our write can still make that write
// wait: the host shares the pipe, and its own writes would wait on the same reader.
std::size_t WriteWithoutWaiting(const char* head, std::size_t headLength, const char* text,
                                std::size_t length, SigpipeHeld& held) {
  const bool socket = IsSocket(STDERR_FILENO);
  const int own = !socket && ::isatty(STDERR_FILENO) == 1 ? OpenTerminalWithoutWaiting() : -1;
  const int fd = own >= 0 ? own : STDERR_FILENO;
  const bool seekable = !socket && own < 0 && ::lseek(fd, 0, SEEK_CUR) >= 0;
  const bool inPieces = !socket && own < 0 && !seekable;
  const std::size_t total = headLength + length;
  std::size_t done = 0;
  while (done < total) {
    if (inPieces && !HasRoomNow(fd)) break;
    std::size_t budget = inPieces ? std::min(kPieceBytes, total - done) : total - done;
    iovec parts[2];
    int count = 0;
    if (done < headLength) {
      const std::size_t n = std::min(headLength - done, budget);
      parts[count++] = {const_cast<char*>(head + done), n};
      budget -= n;
    }
    const std::size_t from = done > headLength ? done - headLength : 0;
    if (budget > 0 && from < length) {
      parts[count++] = {const_cast<char*>(text + from), std::min(length - from, budget)};
    }
    ssize_t written;
    if (socket) {
      msghdr message{};
      message.msg_iov = parts;
      message.msg_iovlen = static_cast<decltype(message.msg_iovlen)>(count);
      int flags = MSG_DONTWAIT;
#if defined(MSG_NOSIGNAL)
      flags |= MSG_NOSIGNAL;
#endif
      written = ::sendmsg(fd, &message, flags);
    } else {
      written = ::writev(fd, parts, count);
    }
    if (written < 0) {
      if (errno == EINTR) continue;
      if (errno == EPIPE) held.NoteBrokenPipe();
      break;  // full (EAGAIN: a socket, a terminal, O_NONBLOCK set by the host), a full disk, no reader
    }
    if (written == 0) break;
    done += static_cast<std::size_t>(written);
  }
  if (own >= 0) ::close(own);
  return done;
}

unsigned long long LinesIn(const char* text, std::size_t length) {
  return static_cast<unsigned long long>(std::count(text, text + length, '\n'));
}

}  // namespace

// Without a debugger-output service the text goes to standard error byte for byte, in one
// write where it can. The host must never wait for it: text the descriptor does not take at
// once (a pipe or terminal nobody reads, a full disk, a closed pipe) is dropped and its lines
// counted, and the next text that gets through starts with the line
// "VeldraDLL - N debug lines dropped\n". A text cut short inside a line has that line ended
// first, so every line written still starts with "VeldraDLL -" and ends with a newline.
void PlatformDebugSink(const char* text, std::size_t length) {
  const int savedErrno = errno;
  const bool locked = pthread_mutex_lock(&SinkLock) == 0;
  {
    static const char kDropped[] = "VeldraDLL - ";
    char head[64];
    std::size_t headLength = 0;
    if (LineCut) head[headLength++] = '\n';
    if (DroppedLines > 0) {
      char* out = head + headLength;
      char* const end = head + sizeof head;
      out = std::copy(kDropped, kDropped + sizeof kDropped - 1, out);
      out = std::to_chars(out, end, DroppedLines).ptr;
      const char* const tail = DroppedLines == 1 ? " debug line dropped\n" : " debug lines dropped\n";
      const std::size_t tailLength = std::char_traits<char>::length(tail);
      out = std::copy(tail, tail + tailLength, out);
      headLength = static_cast<std::size_t>(out - head);
    }
    SigpipeHeld held;
    const std::size_t done = WriteWithoutWaiting(head, headLength, text, length, held);
    if (done == headLength + length) {
      DroppedLines = 0;
      LineCut = false;
    } else {
      if (done < headLength) {
        // The count did not get out (or only part of its line did): it stands, and grows.
        DroppedLines += LinesIn(text, length);
      } else {  // the count is out; what is left of the text is the new one
        const std::size_t sent = done - headLength;
        DroppedLines = LinesIn(text + sent, length - sent);
      }
      if (done > 0) {
        const char last = done <= headLength ? head[done - 1] : text[done - headLength - 1];
        LineCut = last != '\n';
      }
    }
  }
  if (locked) pthread_mutex_unlock(&SinkLock);
  errno = savedErrno;  // the host's errno is not ours to change
}

#endif

}  // namespace veldra
