#include "io/temporaries.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <stdexcept>

namespace veldra_cli {

namespace {

constexpr int kFatalSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// A run has at most a few outputs open at once (fit: the table and its plot); the slots are
// fixed so that the handler reads them without taking a lock or touching the heap.
struct Slot {
  std::atomic<bool> used{false};
  int folder = -1;
  char name[kTemporaryNameMax + 1] = {};
};
static_assert(std::atomic<bool>::is_always_lock_free, "the handler reads the slots lock-free");
constexpr int kSlots = 16;
Slot slots[kSlots];
std::mutex slotsLock;  // between threads registering; the handler never takes it

extern "C" void RemoveTemporariesAndDie(int signal) {
  const int savedErrno = errno;
  for (Slot& slot : slots) {
    if (slot.used.load(std::memory_order_acquire)) ::unlinkat(slot.folder, slot.name, 0);
  }
  // The signal stays blocked while its handler runs: raised again, it ends the process by its
  // default action as soon as this returns, so the parent sees the signal it sent.
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  ::sigaction(signal, &fallback, nullptr);
  ::raise(signal);
  errno = savedErrno;
}

void InstallHandlers() {
  for (const int signal : kFatalSignals) {
    struct sigaction before {};
    ::sigaction(signal, nullptr, &before);
    if (before.sa_handler == SIG_IGN) continue;  // nohup and friends: the user asked to go on
    struct sigaction handler {};
    handler.sa_handler = RemoveTemporariesAndDie;
    // The other three wait while one removes the files: a second signal cannot cut it short.
    sigemptyset(&handler.sa_mask);
    for (const int other : kFatalSignals) sigaddset(&handler.sa_mask, other);
    ::sigaction(signal, &handler, nullptr);
  }
}

}  // namespace

FatalSignalsHeld::FatalSignalsHeld() {
  sigset_t held;
  sigemptyset(&held);
  for (const int signal : kFatalSignals) sigaddset(&held, signal);
  ::pthread_sigmask(SIG_BLOCK, &held, &saved_);
}

FatalSignalsHeld::~FatalSignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }

int RegisterTemporary(int folder, const char* name) {
  static std::once_flag installed;
  std::call_once(installed, InstallHandlers);
  const std::size_t length = std::strlen(name);
  if (length > kTemporaryNameMax) {
    throw std::logic_error("a temporary's name is too long to register");
  }
  const std::lock_guard<std::mutex> lock(slotsLock);
  for (int i = 0; i < kSlots; ++i) {
    Slot& slot = slots[i];
    if (slot.used.load(std::memory_order_relaxed)) continue;
    slot.folder = folder;
    std::memcpy(slot.name, name, length + 1);
    // Published only once whole: a handler running now sees the slot empty or complete.
    slot.used.store(true, std::memory_order_release);
    return i;
  }
  throw std::logic_error("more temporaries open at once than the signal handler can remove");
}

void ForgetTemporary(int slot) {
  if (slot < 0 || slot >= kSlots) return;
  const std::lock_guard<std::mutex> lock(slotsLock);
  slots[slot].used.store(false, std::memory_order_release);
}

}  // namespace veldra_cli
