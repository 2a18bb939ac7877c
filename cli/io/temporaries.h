// Named temporaries that an interrupted run must not leave behind. While one is registered,
// SIGINT, SIGTERM, SIGHUP and SIGQUIT remove it and then end the process as the signal would
// have (a signal the process was started ignoring, as under nohup, stays ignored).
#pragma once

#include <signal.h>

#include <cstddef>

namespace veldra_cli {

// The longest name a temporary may have: temporaries are named short, so that a target whose
// own name is at the system's limit still has room beside it.
constexpr std::size_t kTemporaryNameMax = 31;

// Blocks the four signals on this thread for its lifetime, so that a temporary is never
// created without being registered, nor registered without existing.
class FatalSignalsHeld {
 public:
  FatalSignalsHeld();
  ~FatalSignalsHeld();
  FatalSignalsHeld(const FatalSignalsHeld&) = delete;
  FatalSignalsHeld& operator=(const FatalSignalsHeld&) = delete;

 private:
  sigset_t saved_;
};

// Registers the temporary `name` in the folder open as `folder` (a descriptor that stays open
// until ForgetTemporary); returns its slot. Throws std::logic_error when name is longer than
// kTemporaryNameMax or every slot is taken.
int RegisterTemporary(int folder, const char* name);

// The slot free again; the file is left as it is (renamed into place, or already removed).
void ForgetTemporary(int slot);

}  // namespace veldra_cli
