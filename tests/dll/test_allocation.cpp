// No heap allocation during a shot, and no exception out of an export when allocation fails:
// operator new is replaced and malloc, calloc and realloc are wrapped at link time (for the
// library's own objects); every call is counted, and operator new can be made to fail.
#include <cstddef>
#include <cstdlib>
#include <new>
#include <string>

#include <gtest/gtest.h>

#include "dll/debug_log.h"
#include "fixed_clock.h"
#include "veldra/veldra.h"

namespace {
std::size_t Allocations = 0;
// operator new succeeds this many more times, then throws; negative: never fails.
long AllocationsBeforeFailure = -1;
}  // namespace

void* operator new(std::size_t size) {
  ++Allocations;
  if (AllocationsBeforeFailure == 0) throw std::bad_alloc();
  if (AllocationsBeforeFailure > 0) --AllocationsBeforeFailure;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

extern "C" {
void* __real_malloc(std::size_t);
void* __real_calloc(std::size_t, std::size_t);
void* __real_realloc(void*, std::size_t);
void* __wrap_malloc(std::size_t size) {
  ++Allocations;
  return __real_malloc(size);
}
void* __wrap_calloc(std::size_t n, std::size_t size) {
  ++Allocations;
  return __real_calloc(n, size);
}
void* __wrap_realloc(void* p, std::size_t size) {
  ++Allocations;
  return __real_realloc(p, size);
}
}

namespace veldra {
namespace {

std::size_t SinkBytes = 0;
void CountingSink(const char*, std::size_t length) { SinkBytes += length; }

TEST(Allocation, NoneDuringShotsOfEitherExport) {
  const DebugSink previousSink = SetDebugSinkForTesting(&CountingSink);
  for (int debug : {0, 1}) {
    SetFolderD("C:/sim", debug ? VELDRA_DEBUG_CODE : 0);
    const std::size_t before = Allocations;
    for (int i = 0; i < 200; ++i) {
      CalculateTrajectory(100.0 + i * 0.3, 5.0 + i * 0.1, -3.0, 1000.0 + i * 40, 0.0, i % 20,
                          i * 7.0, 0.0, 0.0, i * 30.0, 60.0, 0.0, 0.0, -10.0 + i * 0.1);
      veldra_test::FixClock(1000 + i);  // a new second and new draws every round
      CalculateTrajectoryMouse(i % 27, 0.5 + (i % 7) * 0.1, 1.0, 0.5, 1.0, 5.0, 90.0, 100.0, 70.0,
                               2.0);
      CalculateTrajectoryMouse(27 + i, 1.0, 1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 75.0, 0.0);
      testinga();
    }
    EXPECT_EQ(Allocations - before, 0u) << "debug " << debug;
  }
  EXPECT_GT(SinkBytes, 0u) << "the debug path ran";
  SetFolderD("", 0);
  veldra_test::ReleaseClock();
  SetDebugSinkForTesting(previousSink);
}

TEST(Allocation, TheCounterSeesAllocations) {
  const std::size_t before = Allocations;
  SetFolder("a folder long enough not to fit in a short-string buffer");
  EXPECT_GT(Allocations, before);
}

TEST(Allocation, FailingAllocationNeverEscapesAnExport) {
  std::string lines;
  static std::string* captured = &lines;
  const DebugSink previousSink =
      SetDebugSinkForTesting([](const char* text, std::size_t length) { captured->append(text, length); });
  const std::string folder(200, 'f');  // too long for the short-string buffer
  for (long succeeding : {0L, 1L, 2L}) {
    for (int code : {0, VELDRA_DEBUG_CODE}) {
      SetFolderD("previous", VELDRA_DEBUG_CODE);
      lines.clear();
      lines.reserve(4096);  // the capturing sink must not allocate itself
      AllocationsBeforeFailure = succeeding;
      // Any exception here would end the test binary: the exports are noexcept.
      SetFolderD(folder.c_str(), code);
      SetFolder(folder.c_str());
      CalculateTrajectoryMouse(0, 1.0, 1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 75.0, 0.0);
      CalculateTrajectoryMouse(-1, 1.0, 1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 75.0, 0.0);
      AllocationsBeforeFailure = -1;
      if (succeeding == 0) {
        EXPECT_EQ(BaseFolder(), "previous") << "a failed copy keeps the previous folder";
      } else {
        EXPECT_EQ(BaseFolder(), folder) << "the copy was made; only the message may be lost";
      }
      if (code == VELDRA_DEBUG_CODE) {
        EXPECT_NE(lines.find("VeldraDLL -Spin "), std::string::npos)
            << "the launch record needs no allocation: " << succeeding;
      }
    }
  }
  SetFolderD("", 0);
  SetDebugSinkForTesting(previousSink);
}

}  // namespace
}  // namespace veldra
