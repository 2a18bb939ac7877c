// A host that breaks VeldraDLL's rules gets wrong numbers at worst, never corrupted memory or
// a dead process: overlapping export calls, and debug output into a closed pipe.
#include <atomic>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "dll/debug_log.h"
#include "veldra/veldra.h"

namespace {

// Against the rules: threads calling the launch-monitor export at once share its workspace and
// block. Each call still indexes the records and points with counts of its own, so every block
// a thread sees has the full 201 points (its numbers may be another thread's).
TEST(Misuse, OverlappingExportCallsKeepEveryIndexInBounds) {
  constexpr int kThreads = 4;
  constexpr int kCalls = 150;
  std::atomic<int> wrongCounts{0};
  std::atomic<float> lastWrong{0.0f};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &wrongCounts, &lastWrong] {
      for (int i = 0; i < kCalls; ++i) {
        const double speed = 80.0 + 20.0 * t + (i % 7);
        const float* block = CalculateTrajectory(speed, 12.0 + t, 0.0, 2500.0 + 400.0 * t, 0.0,
                                                 0.0, 0.0, 0.0, 0.0, 0.0, 75.0, 0.0, 0.0, 0.0);
        const float count = block[VELDRA_SUMMARY_POINT_COUNT];
        if (count != 201.0f) {
          ++wrongCounts;
          lastWrong = count;
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrongCounts.load(), 0) << "a block with " << lastWrong.load() << " points";
}

// What a child process reports back to the test through its exit status.
enum ChildResult {
  kChildOk = 0,
  kChildPendingLost = 10,   // the host's own pending SIGPIPE was taken
  kChildPendingLeft = 11,   // the sink's SIGPIPE was left pending for the host
  kChildMaskChanged = 12,   // SIGPIPE's blocked state differs from before the call
  kChildErrnoChanged = 13,  // the host's errno was overwritten
};

// Runs the debug sink in a child whose standard error is a pipe nobody reads, with SIGPIPE's
// default action (death), optionally blocked with one already pending.
int SinkIntoClosedPipe(bool hostBlocksWithPending) {
  const pid_t child = fork();
  if (child == 0) {
    int ends[2];
    if (pipe(ends) != 0) _exit(2);
    close(ends[0]);
    dup2(ends[1], STDERR_FILENO);
    signal(SIGPIPE, SIG_DFL);
    sigset_t pipeSet, before, after, pending;
    sigemptyset(&pipeSet);
    sigaddset(&pipeSet, SIGPIPE);
    if (hostBlocksWithPending) {
      pthread_sigmask(SIG_BLOCK, &pipeSet, nullptr);
      raise(SIGPIPE);
    }
    pthread_sigmask(SIG_BLOCK, nullptr, &before);
    veldra::SetDebugFromCode(VELDRA_DEBUG_CODE);
    errno = ERANGE;
    veldra::PlatformDebugSink("lost\n", 5);
    SetFolderD("C:/nowhere/", VELDRA_DEBUG_CODE);  // the export's own road to the sink
    const int errnoAfter = errno;
    pthread_sigmask(SIG_BLOCK, nullptr, &after);
    sigpending(&pending);
    if (sigismember(&before, SIGPIPE) != sigismember(&after, SIGPIPE)) _exit(kChildMaskChanged);
    if (hostBlocksWithPending && !sigismember(&pending, SIGPIPE)) _exit(kChildPendingLost);
    if (!hostBlocksWithPending && sigismember(&pending, SIGPIPE)) _exit(kChildPendingLeft);
    if (errnoAfter != ERANGE) _exit(kChildErrnoChanged);
    _exit(kChildOk);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return -1;
  if (WIFSIGNALED(status)) return 1000 + WTERMSIG(status);
  return WEXITSTATUS(status);
}

TEST(Misuse, DebugOutputIntoAClosedPipeNeverRaisesSigpipeInTheHost) {
  const struct {
    bool hostBlocksWithPending;
    const char* what;
  } cases[] = {
      {false, "SIGPIPE unblocked, default action"},
      {true, "SIGPIPE blocked by the host with one of its own pending"},
  };
  for (const auto& c : cases) {
    const int result = SinkIntoClosedPipe(c.hostBlocksWithPending);
    EXPECT_EQ(result, kChildOk) << c.what << ": "
                                << (result == 1000 + SIGPIPE ? std::string("killed by SIGPIPE")
                                                             : "child result " + std::to_string(result));
  }
}

}  // namespace
