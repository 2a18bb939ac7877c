// A host that breaks VeldraDLL's rules gets wrong numbers at worst, never corrupted memory, a
// dead process or a stalled one: overlapping export calls, and debug output into a closed pipe
// or one nobody reads.
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <stdlib.h>
#include <termios.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "dll/debug_log.h"
#include "veldra/veldra.h"

#if defined(__SANITIZE_THREAD__)
// The trajectory exports' one workspace and block are shared by design: a host that overlaps
// its calls races on them (that is the header's rule, and its numbers are then mixed). Only
// races on that object are let through; one anywhere else (the folder, the debug switch, the
// sink) still fails the run.
extern "C" const char* __tsan_default_suppressions() {
  return "race:^(anonymous namespace)::Work$\n";
}
#endif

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

// What the capturing sink saw while every export ran on several threads.
struct SeenText {
  std::atomic<long> folderLines{0};
  std::atomic<long> launchRecords{0};
  std::atomic<long> malformed{0};
};
SeenText Seen;

const char kFolderPrefix[] = "VeldraDLL - : Set base folder = ";
const std::string kLongFolder = "D:\\" + std::string(300, 'f');  // surely on the heap
const char* const kFolders[] = {"", "C:/Sim/", kLongFolder.c_str()};

bool IsStoredFolderLine(const char* text, std::size_t length) {
  const std::size_t prefix = sizeof kFolderPrefix - 1;
  for (const char* folder : kFolders) {
    const std::size_t n = std::strlen(folder);
    if (length == prefix + n + 1 && std::memcmp(text + prefix, folder, n) == 0 &&
        text[length - 1] == '\n') {
      return true;
    }
  }
  return false;
}

// Thread-safe and allocation-free: every line begins "VeldraDLL -" and the text ends with a
// newline; a folder line names one of the folders the threads store, whole (a line with bytes
// of a released folder, or of two folders, is malformed).
void CheckingSink(const char* text, std::size_t length) {
  bool wellFormed = length > 0 && text[length - 1] == '\n';
  for (std::size_t at = 0; wellFormed && at < length;) {
    wellFormed = std::strncmp(text + at, "VeldraDLL -", 11) == 0;
    const void* newline = std::memchr(text + at, '\n', length - at);
    at = static_cast<std::size_t>(static_cast<const char*>(newline) - text) + 1;
  }
  if (wellFormed && std::strncmp(text, kFolderPrefix, sizeof kFolderPrefix - 1) == 0) {
    wellFormed = IsStoredFolderLine(text, length);
    if (wellFormed) ++Seen.folderLines;
  } else if (wellFormed && std::strncmp(text, "VeldraDLL -Spin ", 16) == 0) {
    ++Seen.launchRecords;
  }
  if (!wellFormed) ++Seen.malformed;
}

// Against the rules: every export on two threads at once, the folder exports switching debug
// output on and off while the mouse shots write their records and the folder lines are made.
// Nothing may crash or touch freed memory (this test runs under ASan and TSan too), every text
// must be whole, and each block a thread sees holds a point count some call wrote: 201 after a
// flight, 0 after a refused club.
TEST(Misuse, EveryExportOnSeveralThreadsAtOnce) {
  constexpr int kShots = 100;  // per shot thread; the other threads run until the shots are done
  const veldra::DebugSink previous = veldra::SetDebugSinkForTesting(&CheckingSink);
  std::vector<unsigned char> before(VELDRA_BLOCK_BYTES), after(VELDRA_BLOCK_BYTES);
  auto drive = [] { return CalculateTrajectory(167, 10.9, 0, 2600, 0, 0, 0, 0, 0, 0, 75, 0, 0, 0); };
  std::memcpy(before.data(), drive(), VELDRA_BLOCK_BYTES);

  std::atomic<int> wrongCounts{0};
  std::atomic<float> lastWrong{0.0f};
  std::atomic<int> wrongTestBlocks{0};
  std::atomic<bool> shotsDone{false};
  auto noteCount = [&](const float* block) {
    const float count = block[VELDRA_SUMMARY_POINT_COUNT];
    if (count != 201.0f && count != 0.0f) {
      ++wrongCounts;
      lastWrong = count;
    }
  };
  std::vector<std::thread> shots, others;
  for (int t = 0; t < 2; ++t) {
    shots.emplace_back([&, t] {
      for (int i = 0; i < kShots; ++i) {
        noteCount(CalculateTrajectory(90.0 + 30.0 * t + i % 5, 8.0 + t, -2.0, 3000.0 + i, 0.0, 5.0,
                                      45.0, 0.0, 0.0, 500.0, 60.0, 0.0, 0.0, 4.0));
      }
    });
    shots.emplace_back([&, t] {
      for (int i = 0; i < kShots; ++i) {
        // One call in five with a club outside the table: the all-zero block.
        const int32_t club = i % 5 == 4 ? 27 + t : (i + 13 * t) % VELDRA_CLUB_COUNT;
        noteCount(CalculateTrajectoryMouse(club, 0.9, 1.0, 0.0, 1.0, 3.0, 90.0, 0.0, 75.0, 2.0));
      }
    });
    others.emplace_back([&, t] {
      for (int i = 0; !shotsDone.load(); ++i) SetFolder(kFolders[(i + t) % 3]);
    });
    others.emplace_back([&, t] {
      for (int i = 0; !shotsDone.load(); ++i) {
        SetFolderD(kFolders[(i + 2 * t) % 3], (i + t) % 4 != 3 ? VELDRA_DEBUG_CODE : 0);
      }
    });
    others.emplace_back([&] {
      while (!shotsDone.load()) {
        const float* block = testinga();
        for (int k = 0; k < VELDRA_TEST_BLOCK_FLOATS; ++k) {
          if (block[k] != static_cast<float>(k + 1)) ++wrongTestBlocks;
        }
      }
    });
  }
  for (std::thread& thread : shots) thread.join();
  shotsDone = true;
  for (std::thread& thread : others) thread.join();

  EXPECT_EQ(wrongCounts.load(), 0) << "a block with " << lastWrong.load() << " points";
  EXPECT_EQ(wrongTestBlocks.load(), 0);
  EXPECT_EQ(Seen.malformed.load(), 0) << "texts not whole, or naming no stored folder";
  EXPECT_GT(Seen.folderLines.load(), 0) << "the folder lines were not exercised";
  EXPECT_GT(Seen.launchRecords.load(), 0) << "the launch records were not exercised";
  // Called one at a time again, the exports are as before: the same block, the last folder.
  std::memcpy(after.data(), drive(), VELDRA_BLOCK_BYTES);
  EXPECT_TRUE(before == after) << "the driver's block differs after the overlapping calls";
  SetFolderD("C:/last/", 0);
  EXPECT_EQ(veldra::BaseFolder(), "C:/last/");
  veldra::SetDebugSinkForTesting(previous);
}

// What a host writing debug text into a descriptor nobody reads saw, from its own process.
struct UnreadResult {
  bool finished = false;   // false: still running at the deadline, killed
  int status = -1;         // the child's exit status, or 1000 + the signal that ended it
  long hostLines = -1;     // lines of the host's texts that had reached the descriptor whole
  long notices = -1;       // count lines among what had reached it (a terminal frees room)
  long countedInside = -1; // the lines those counted dropped
  bool cut = false;        // what had reached it ends inside a line
  long malformed = -1;     // lines not beginning "VeldraDLL -"
  std::string after;       // the first text written once it was read
};

// A child host whose standard error is writeEnd, left open and unread while it plays `shots`
// mouse shots with debug output on (five lines each, after the one folder line), storing a
// 20000-byte folder before every hundredth (one line, more than a pipe takes at once); then it
// reads readEnd dry itself, stores one more folder and reads what that wrote. The parent waits
// at most 60 s: a host blocked on its debug output is killed there.
UnreadResult RunUnreadHost(int writeEnd, int readEnd, int shots) {
  int report[2];
  UnreadResult result;
  if (pipe(report) != 0) return result;
  std::fflush(nullptr);  // the child must not write out the test's buffered output once more
  const pid_t child = fork();
  if (child == 0) {
    close(report[0]);
    dup2(writeEnd, STDERR_FILENO);
    close(writeEnd);
    SetFolderD("C:/unread/", VELDRA_DEBUG_CODE);
    const std::string huge = "H:/" + std::string(20000, 'h');
    for (int i = 0; i < shots; ++i) {
      CalculateTrajectoryMouse(i % VELDRA_CLUB_COUNT, 1.0, 1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 75.0, 0.0);
      if (i % 100 == 0) SetFolder(huge.c_str());
    }
    // Until nothing more comes for 200 ms: a terminal hands written text on to its other side
    // a moment later.
    auto drain = [readEnd] {
      std::string text;
      char buffer[4096];
      pollfd wait = {readEnd, POLLIN, 0};
      ssize_t n = 0;
      while (poll(&wait, 1, 200) == 1 && (wait.revents & POLLIN) != 0 &&
             (n = read(readEnd, buffer, sizeof buffer)) > 0) {
        text.append(buffer, static_cast<std::size_t>(n));
      }
      return text;
    };
    const std::string unread = drain();
    long hostLines = 0, notices = 0, countedInside = 0, malformed = 0;
    for (std::size_t at = 0; at < unread.size();) {
      std::size_t end = unread.find('\n', at);
      const bool hasNewline = end != std::string::npos;
      if (!hasNewline) end = unread.size();
      // A line cut short may end inside the prefix itself.
      const std::size_t compared = std::min<std::size_t>(11, end - at);
      if (compared == 0 || unread.compare(at, compared, "VeldraDLL -", compared) != 0) ++malformed;
      long counted = 0;
      char word[8] = "";
      const std::string line = unread.substr(at, end - at);
      if (hasNewline && std::sscanf(line.c_str(), "VeldraDLL - %ld debug %7s dropped", &counted, word) == 2) {
        ++notices;
        countedInside += counted;
      } else if (hasNewline) {
        ++hostLines;
      }
      at = end + 1;
    }
    const bool cut = !unread.empty() && unread.back() != '\n';
    SetFolder("C:/after/");
    const std::string after = drain();
    char text[512];
    const int length = std::snprintf(text, sizeof text, "%ld %ld %ld %d %ld|%s", hostLines, notices,
                                     countedInside, cut ? 1 : 0, malformed, after.c_str());
    if (length > 0 && write(report[1], text, static_cast<std::size_t>(length)) < 0) _exit(3);
    _exit(0);
  }
  close(report[1]);
  if (child < 0) return result;
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  pid_t done = 0;
  while ((done = waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  result.finished = done == child;
  if (!result.finished) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
  }
  result.status = WIFSIGNALED(status) ? 1000 + WTERMSIG(status) : WEXITSTATUS(status);
  std::string text;
  char buffer[512];
  ssize_t n;
  while ((n = read(report[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(n));
  close(report[0]);
  int cut = 0, consumed = 0;
  if (std::sscanf(text.c_str(), "%ld %ld %ld %d %ld|%n", &result.hostLines, &result.notices,
                  &result.countedInside, &cut, &result.malformed, &consumed) == 5) {
    result.cut = cut != 0;
    result.after = text.substr(static_cast<std::size_t>(consumed));
  }
  return result;
}

// The host goes on when its standard error stays open and is never read: a pipe (some 250 KB
// of records into its 64 KB), a stream socket, as a service manager's log is (its send buffer
// made small; it may take part of a text), and a terminal. What did not fit is dropped, and the
// first text after the reader woke up starts with the count of lines dropped (after a newline
// that ends a line cut short). The lines that arrived whole and the counts make up every line
// written; a line cut short and ended so is in both, once for each count before the last.
TEST(Misuse, DebugOutputNobodyReadsNeverBlocksTheHost) {
  constexpr int kShots = 2000;
  constexpr long kLinesWritten = 1 + 5L * kShots + kShots / 100;
  for (const char* what : {"pipe", "socket", "terminal"}) {
    int ends[2];  // ends[0] reads, ends[1] writes
    if (std::strcmp(what, "pipe") == 0) {
      ASSERT_EQ(pipe(ends), 0);
    } else if (std::strcmp(what, "socket") == 0) {
      ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
      const int small = 8192;
      setsockopt(ends[1], SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    } else {
      // A pseudo-terminal whose other side stops reading, as a stalled remote session's does;
      // raw, so the bytes read back are the bytes written.
      ends[0] = posix_openpt(O_RDWR | O_NOCTTY);
      ASSERT_GE(ends[0], 0);
      ASSERT_EQ(grantpt(ends[0]), 0);
      ASSERT_EQ(unlockpt(ends[0]), 0);
      ends[1] = open(ptsname(ends[0]), O_RDWR | O_NOCTTY);
      ASSERT_GE(ends[1], 0);
      termios raw{};
      ASSERT_EQ(tcgetattr(ends[1], &raw), 0);
      cfmakeraw(&raw);
      ASSERT_EQ(tcsetattr(ends[1], TCSANOW, &raw), 0);
    }
    const UnreadResult r = RunUnreadHost(ends[1], ends[0], kShots);
    close(ends[0]);
    close(ends[1]);
    ASSERT_TRUE(r.finished) << what << ": the host was still blocked after 60 s";
    ASSERT_EQ(r.status, 0) << what;
    EXPECT_EQ(r.malformed, 0) << what << ": of " << r.hostLines << " lines";
    long dropped = -1;
    const std::string lead = r.cut ? "\n" : "";
    ASSERT_EQ(std::sscanf(r.after.c_str() + lead.size(), "VeldraDLL - %ld", &dropped), 1)
        << what << ": " << r.after;
    EXPECT_EQ(r.after, lead + "VeldraDLL - " + std::to_string(dropped) +
                           " debug lines dropped\nVeldraDLL - : Set base folder = C:/after/\n")
        << what;
    EXPECT_GT(dropped, 0) << what << ": the descriptor never filled";
    const long accounted = r.hostLines + r.countedInside + dropped;
    EXPECT_GE(accounted, kLinesWritten) << what << ": lines lost uncounted; " << r.hostLines
                                        << " arrived, " << r.countedInside << " counted early";
    EXPECT_LE(accounted, kLinesWritten + r.notices) << what << ": lines counted twice; " << r.hostLines
                                                    << " arrived, " << r.countedInside << " counted early";
    if (r.notices == 0) {
      EXPECT_EQ(accounted, kLinesWritten) << what;
    }
  }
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
  std::fflush(nullptr);  // the child must not write out the test's buffered output once more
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
