// The outputs' temporaries: what a fatal signal leaves, and the named temporary of file systems
// without unnamed files, which the command line's own tests cannot choose.
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "io/output_file.h"
#include "io/temporaries.h"

namespace veldra_cli {
namespace {

using Temporary = AtomicOutput::Temporary;

// Each test works in a fresh directory, and TearDown empties and removes it. Nothing else writes
// there, so Names() accounts for whatever an AtomicOutput leaves behind, temporaries included.
// That is why the tests compare whole sets of names instead of looking for one file.
class Folder : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/veldra-output-XXXXXX";
    // mkdtemp replaces the six X in place, which needs a writable array; dir_ is set only once
    // that has worked.
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    for (const std::string& name : Names()) ::unlink(Path(name).c_str());
    ::rmdir(dir_.c_str());
  }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  std::set<std::string> Names() const {
    std::set<std::string> names;
    DIR* dir = ::opendir(dir_.c_str());
    // A directory that cannot be opened reads as empty, so TearDown after a failed SetUp finds
    // nothing to remove.
    while (const dirent* entry = dir ? ::readdir(dir) : nullptr) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.insert(name);
    }
    if (dir) ::closedir(dir);
    return names;
  }
  void Write(const std::string& name, const std::string& text, mode_t mode = 0644) const {
    // The unnamed stream closes at the end of this statement, so the text is written before the
    // chmod, which sets the mode whatever the umask.
    std::ofstream(Path(name)) << text;
    ::chmod(Path(name).c_str(), mode);
  }
  std::string Read(const std::string& name) const {
    std::stringstream text;
    text << std::ifstream(Path(name)).rdbuf();
    return text.str();
  }
  static mode_t Mode(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
  }
  std::string dir_;
};

// More than the buffer holds, so that part of it is in the temporary when the signal comes.
const std::string kLarge(1 << 20, 'x');

TEST_F(Folder, FatalSignalsLeaveTheOldFileAndNoTemporary) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(strsignal(signal));
    Write("out.csv", "old\n");
    // EXPECT_EXIT runs this in a child process, so the signal and the core limit do not touch the
    // test itself. Exit codes 3 and 4 both fail KilledBySignal and tell a missing temporary from a
    // signal that did not kill.
    const auto interrupted = [&] {
      const rlimit noCore{0, 0};  // SIGQUIT's default action dumps core
      ::setrlimit(RLIMIT_CORE, &noCore);
      AtomicOutput out(Path("out.csv"), Temporary::Named);
      out.Stream() << kLarge;
      if (Names().size() != 2) std::_Exit(3);  // the temporary was never there
      std::raise(signal);
      std::_Exit(4);
    };
    EXPECT_EXIT(interrupted(), ::testing::KilledBySignal(signal), "");
    // Checked by the parent after the child has died: the temporary is gone, and none of the
    // partial 1 MiB reached out.csv.
    EXPECT_EQ(Names(), std::set<std::string>{"out.csv"});
    EXPECT_EQ(Read("out.csv"), "old\n");
  }
}

TEST_F(Folder, NamedTemporaryIsPrivateShortAndGoesWithTheOutput) {
  // 251 + 4 = 255 bytes, so a temporary named by adding anything to this name could not be
  // created.
  const std::string longName = std::string(251, 'n') + ".csv";  // NAME_MAX: 255 bytes
  {
    AtomicOutput out(Path(longName), Temporary::Named);
    out.Stream() << "new\n";
    const std::set<std::string> names = Names();
    // The output itself does not exist before a Commit, so the one name here is the temporary's.
    ASSERT_EQ(names.size(), 1u);
    const std::string temporary = *names.begin();
    EXPECT_LE(temporary.size(), kTemporaryNameMax) << temporary;
    EXPECT_EQ(Mode(Path(temporary)), 0600u) << std::oct << Mode(Path(temporary));
  }
  EXPECT_TRUE(Names().empty()) << "destroyed without Commit: nothing left";
}

TEST_F(Folder, UnnamedTemporaryLeavesNoName) {
  // Asks the file system directly: the expectation of no extra name holds only where O_TMPFILE
  // works.
  const int probe = ::open(dir_.c_str(), O_TMPFILE | O_WRONLY, 0600);
  if (probe < 0) GTEST_SKIP() << "this file system has no unnamed files";
  ::close(probe);
  Write("out.csv", "old\n");
  AtomicOutput out(Path("out.csv"));
  out.Stream() << kLarge;
  // Pushes out what the stream still buffers, so the whole text is in the unnamed file when the
  // names are read.
  out.Stream().flush();
  EXPECT_EQ(Names(), std::set<std::string>{"out.csv"});
  out.Commit();
  EXPECT_EQ(Names(), std::set<std::string>{"out.csv"});
  EXPECT_EQ(Read("out.csv"), kLarge);
}

// Both ways of writing replace a file alike: through its link, in its mode, whatever the length
// of its name.
TEST_F(Folder, EitherTemporaryReplacesAsTheUserMeant) {
  // Fixes the mode of a new file at 0666 & ~022 = 0644 on every host; the old mask is put back at
  // the end.
  const mode_t mask = ::umask(022);
  for (const Temporary temporary : {Temporary::Unnamed, Temporary::Named}) {
    SCOPED_TRACE(temporary == Temporary::Named ? "named" : "unnamed");
    Write("target.csv", "old\n", 0640);
    ASSERT_EQ(::symlink("target.csv", Path("link.csv").c_str()), 0);
    const std::string longName = std::string(251, 'n') + ".csv";
    for (const std::string& name : {std::string("link.csv"), std::string("new.csv"), longName}) {
      AtomicOutput out(Path(name), temporary);
      // The length tells the outputs apart: "link.csv" has 8 characters, so "new 8" must turn up
      // in target.csv, behind the link.
      out.Stream() << "new " << name.size() << "\n";
      out.Commit();
    }
    struct stat link {};
    // lstat looks at the link itself, where stat would follow it and report the target.
    ASSERT_EQ(::lstat(Path("link.csv").c_str(), &link), 0);
    EXPECT_TRUE(S_ISLNK(link.st_mode)) << "the link was replaced";
    EXPECT_EQ(Read("target.csv"), "new 8\n");
    // 0640 is the replaced file's own mode, not the 0644 a new file gets.
    EXPECT_EQ(Mode(Path("target.csv")), 0640u) << std::oct << Mode(Path("target.csv"));
    EXPECT_EQ(Mode(Path("new.csv")), 0644u) << std::oct << Mode(Path("new.csv"));
    EXPECT_EQ(Read(longName), "new 255\n");
    EXPECT_EQ(Names(), (std::set<std::string>{"link.csv", "target.csv", "new.csv", longName}));
    // The second pass needs an empty folder: symlink fails on a name that exists.
    for (const std::string& name : Names()) ::unlink(Path(name).c_str());
  }
  ::umask(mask);
}

TEST_F(Folder, FirstFailedWriteIsReportedWithItsReason) {
  // /dev/full opens normally, but a write to it fails with ENOSPC.
  AtomicOutput out("/dev/full");
  out.Stream() << kLarge.substr(0, 100);
  EXPECT_NO_THROW(out.ThrowIfFailed()) << "still in the buffer";
  // 1 MiB overflows the buffer and forces the write that fails.
  out.Stream() << kLarge;
  try {
    out.ThrowIfFailed();
    FAIL() << "a write to /dev/full went unreported";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "writing /dev/full failed: No space left on device");
  }
}

}  // namespace
}  // namespace veldra_cli
