#include "io/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <mutex>
#include <random>
#include <stdexcept>
#include <tuple>

#include "io/temporaries.h"

namespace veldra_cli {

namespace {

std::string Reason(int error) { return error != 0 ? std::strerror(error) : "unknown error"; }

std::runtime_error CannotWrite(const std::string& path, int error) {
  return std::runtime_error("cannot write " + path + ": " + Reason(error));
}

std::runtime_error WriteFailed(const std::string& path, int error) {
  return std::runtime_error("writing " + path + " failed: " + Reason(error));
}

bool replaceReadOnly = false;
bool standardOutputReported = false;

// Linux gives up on a path after 40 links; so do we, with its reason.
constexpr int kMaxLinks = 40;

#ifdef O_PATH
// Enough to create and rename in the folder, even one we may not list.
constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

// The folder and the name of path; "" as the name when path ends in '/'.
std::pair<std::string, std::string> Split(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// The path that writing to given reaches: its symbolic links followed to the last target,
// which need not exist yet (writing through a dangling link creates its target).
std::string FollowLinks(const std::string& given) {
  std::string path = given;
  for (int hops = 0;; ++hops) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    if (hops == kMaxLinks) throw CannotWrite(given, ELOOP);
    std::string target(PATH_MAX, '\0');
    const ssize_t size = ::readlink(path.c_str(), target.data(), target.size());
    if (size < 0) throw CannotWrite(given, errno);
    target.resize(static_cast<std::size_t>(size));
    // A relative target is read from the link's own folder, as the system reads it.
    path = target.front() == '/' ? target : Split(path).first + "/" + target;
  }
}

// Where an output goes and what is there now.
struct Target {
  std::string path;  // links followed
  std::string folder, name;
  bool exists = false;
  struct stat info {};
};

Target Find(const std::string& given) {
  Target target;
  target.path = FollowLinks(given);
  std::tie(target.folder, target.name) = Split(target.path);
  errno = 0;
  if (::stat(target.path.c_str(), &target.info) == 0) {
    target.exists = true;
  } else if (errno != ENOENT) {
    throw CannotWrite(given, errno);
  }
  return target;
}

// A regular file the user may not write: no write permission for anyone (which root's access
// check would overlook), or none for this user.
bool ReadOnly(const Target& target) {
  return target.exists && S_ISREG(target.info.st_mode) &&
         ((target.info.st_mode & 0222) == 0 ||
          ::faccessat(AT_FDCWD, target.path.c_str(), W_OK, AT_EACCESS) != 0);
}

void RefuseReadOnly(const Target& target, const std::string& given) {
  if (!replaceReadOnly && ReadOnly(target)) {
    throw std::runtime_error(given + " is read-only; use --force to replace it");
  }
}

// The mode a new file gets: 0666 less the umask, as any program creating it would give.
mode_t NewFileMode() {
  static const mode_t mode = [] {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
  }();
  return mode;
}

// A short name for a temporary, whatever the target's: beside a 255-byte name there is no room
// for a longer one.
std::string ShortName() {
  static std::mutex lock;
  static std::mt19937_64 random{std::random_device{}()};
  static constexpr char kLetters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string name = ".veldra-";
  const std::lock_guard<std::mutex> held(lock);
  for (int i = 0; i < 6; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
  return name;
}

// Makes a file under a new short name in folder with make(name) (0, or -1 and errno), retrying
// names that are taken. The name is registered for the signal handler in the same breath as the
// file appears, so no signal can come between. -1 and errno when it cannot be made.
template <typename Make>
int MakeNamed(int folder, std::string& name, int& slot, Make make) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = ShortName();
    const FatalSignalsHeld held;
    const int made = make(name.c_str());
    if (made >= 0) {
      slot = RegisterTemporary(folder, name.c_str());
      return made;
    }
    if (errno != EEXIST) return -1;
  }
  errno = EEXIST;
  return -1;
}

// A file with no name in folder, which the system removes however the process ends; -1 where
// the system or the file system has none (the caller falls back on a named one).
int OpenUnnamed(int folder) {
#ifdef O_TMPFILE
  // It is put in place through its /proc link: without /proc it could never be.
  static const bool linkable = ::access("/proc/self/fd", X_OK) == 0;
  if (linkable) return ::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
#else
  (void)folder;
#endif
  return -1;
}

// What the identity of an output is for comparing it with another: its resolved path, and its
// device and inode when it exists.
struct Identity {
  std::string path;
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
};

Identity Identify(const std::string& given) {
  Identity id;
  std::string path = given;
  try {
    path = FollowLinks(given);
  } catch (const std::runtime_error&) {
    // A link loop: the path as given still compares with itself.
  }
  const auto [folder, name] = Split(path);
  id.path = path;
  char resolved[PATH_MAX];
  if (::realpath(folder.c_str(), resolved) != nullptr) {
    const std::string base = resolved;
    id.path = base + (base.back() == '/' ? "" : "/") + name;
  }
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) {
    id.exists = true;
    id.device = info.st_dev;
    id.inode = info.st_ino;
  }
  return id;
}

}  // namespace

void RefuseInputAsOutput(const std::string& output, const std::vector<std::string>& inputs) {
  struct stat out {};
  if (output == "-" || ::stat(output.c_str(), &out) != 0) return;
  for (const std::string& input : inputs) {
    struct stat in {};
    if (input.empty() || input == "-" || ::stat(input.c_str(), &in) != 0) continue;
    if (in.st_dev == out.st_dev && in.st_ino == out.st_ino) {
      throw std::runtime_error("the output " + output + " is the input " + input +
                               "; writing it would destroy what is being read (name another file)");
    }
  }
}

void RefuseSharedOutput(const std::vector<std::pair<std::string, std::string>>& outputs) {
  std::vector<std::pair<std::size_t, Identity>> named;
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    const std::string& path = outputs[i].second;
    if (path.empty() || path == "-") continue;
    const Identity id = Identify(path);
    for (const auto& [j, other] : named) {
      const bool same = (id.exists && other.exists && id.device == other.device &&
                         id.inode == other.inode) ||
                        id.path == other.path;
      if (same) {
        throw std::runtime_error(outputs[j].first + " " + outputs[j].second + " and " +
                                 outputs[i].first + " " + path +
                                 " name the same file: one would replace the other (give each "
                                 "its own file)");
      }
    }
    named.emplace_back(i, id);
  }
}

void AllowReplacingReadOnly(bool allowed) { replaceReadOnly = allowed; }

void RefuseReadOnly(const std::string& path) {
  if (path.empty() || path == "-") return;
  RefuseReadOnly(Find(path), path);
}

DescriptorBuffer::DescriptorBuffer() : buffer_(std::size_t{1} << 16) {
  setp(buffer_.data(), buffer_.data() + buffer_.size());
}

bool DescriptorBuffer::WriteAll(const char* data, std::size_t size) {
  while (size > 0 && error_ == 0) {
    const ssize_t written = ::write(fd_, data, size);
    if (written < 0) {
      if (errno != EINTR) error_ = errno;
      continue;
    }
    if (written == 0) error_ = EIO;  // a file that takes nothing and says no error
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return error_ == 0;
}

bool DescriptorBuffer::Drain() {
  const std::size_t size = static_cast<std::size_t>(pptr() - pbase());
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  return WriteAll(buffer_.data(), size);
}

DescriptorBuffer::int_type DescriptorBuffer::overflow(int_type c) {
  if (!Drain()) return traits_type::eof();
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  return traits_type::not_eof(c);
}

std::streamsize DescriptorBuffer::xsputn(const char* data, std::streamsize size) {
  if (error_ != 0) return 0;
  const std::size_t n = static_cast<std::size_t>(size);
  if (n <= static_cast<std::size_t>(epptr() - pptr())) {
    std::memcpy(pptr(), data, n);
    pbump(static_cast<int>(n));
    return size;
  }
  if (!Drain()) return 0;
  if (n >= buffer_.size()) return WriteAll(data, n) ? size : 0;
  std::memcpy(pptr(), data, n);
  pbump(static_cast<int>(n));
  return size;
}

int DescriptorBuffer::sync() { return Drain() ? 0 : -1; }

AtomicOutput::AtomicOutput(const std::string& path, Temporary temporary)
    : AtomicOutput(path, temporary, true) {}

AtomicOutput::AtomicOutput(const std::string& path, Temporary temporary, bool refuseReadOnly)
    : path_(path), stream_(&buffer_) {
  const Target target = Find(path);
  if (target.exists && S_ISDIR(target.info.st_mode)) {
    throw std::runtime_error("cannot write " + path + ": is a folder");
  }
  if (target.name.empty()) {
    throw std::runtime_error("cannot write " + path + ": names no file after its last /");
  }
  if (target.exists && !S_ISREG(target.info.st_mode)) {
    special_ = true;
    fd_ = ::open(target.path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY);
    if (fd_ < 0) throw CannotWrite(path, errno);
    buffer_.Attach(fd_);
    return;
  }
  if (refuseReadOnly) RefuseReadOnly(target, path);
  replaces_ = target.exists;
  mode_ = replaces_ ? target.info.st_mode & 07777 : NewFileMode();
  owner_ = target.info.st_uid;
  group_ = target.info.st_gid;
  links_ = replaces_ ? static_cast<unsigned long>(target.info.st_nlink) : 1;
  name_ = target.name;
  folder_ = ::open(target.folder.c_str(), kFolderFlags);
  if (folder_ < 0) throw CannotWrite(path, errno);
  if (temporary == Temporary::Unnamed) fd_ = OpenUnnamed(folder_);
  if (fd_ < 0) {
    fd_ = MakeNamed(folder_, temporary_, slot_, [this](const char* name) {
      return ::openat(folder_, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    });
    if (fd_ < 0) {
      const int error = errno;
      temporary_.clear();
      Close();
      throw CannotWrite(path, error);
    }
  }
  buffer_.Attach(fd_);
}

void AtomicOutput::Close() {
  if (fd_ >= 0) ::close(fd_);
  if (folder_ >= 0) ::close(folder_);
  fd_ = folder_ = -1;
}

AtomicOutput::~AtomicOutput() {
  if (!committed_ && !temporary_.empty()) ::unlinkat(folder_, temporary_.c_str(), 0);
  ForgetTemporary(slot_);
  Close();
}

void AtomicOutput::ThrowIfFailed() const {
  if (buffer_.Error() != 0) throw WriteFailed(path_, buffer_.Error());
  if (!stream_) throw WriteFailed(path_, 0);
}

void AtomicOutput::Commit() {
  stream_.flush();
  ThrowIfFailed();
  if (special_) {
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) throw WriteFailed(path_, errno);
    committed_ = true;
    return;
  }
  // The owner kept where the system lets us (root, or a group of ours); where it does not, the
  // file becomes ours as any program's replacement would, and the note says so.
  std::string ownerNote;
  if (replaces_) {
    struct stat now {};
    if (::fstat(fd_, &now) == 0 && (now.st_uid != owner_ || now.st_gid != group_)) {
      constexpr uid_t kSameOwner = static_cast<uid_t>(-1);
      constexpr gid_t kSameGroup = static_cast<gid_t>(-1);
      const bool groupKept = now.st_gid == group_ || ::fchown(fd_, kSameOwner, group_) == 0;
      const bool ownerKept = now.st_uid == owner_ || ::fchown(fd_, owner_, kSameGroup) == 0;
      if (!groupKept || !ownerKept) {
        ownerNote = "veldra: note: " + path_ + " belonged to user " + std::to_string(owner_) +
                    ", group " + std::to_string(group_) + "; the new file is owned by user " +
                    std::to_string(ownerKept ? owner_ : now.st_uid) + ", group " +
                    std::to_string(groupKept ? group_ : now.st_gid) + "\n";
      }
    }
  }
  // After the owner: changing it clears the set-id bits.
  if (::fchmod(fd_, mode_) != 0) throw CannotWrite(path_, errno);
  // On disk before it replaces the old file, so a crash leaves one or the other whole.
  if (::fsync(fd_) != 0) throw WriteFailed(path_, errno);
  if (temporary_.empty()) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    if (!replaces_) {
      if (::linkat(AT_FDCWD, self.c_str(), folder_, name_.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        committed_ = true;
        Close();
        return;
      }
      if (errno != EEXIST) throw CannotWrite(path_, errno);
      // Made by someone else meanwhile: replaced as any file is.
    }
    // A link cannot replace a file, a rename can: the file gets a short name for the moment
    // between the two.
    const int linked = MakeNamed(folder_, temporary_, slot_, [this, &self](const char* name) {
      return ::linkat(AT_FDCWD, self.c_str(), folder_, name, AT_SYMLINK_FOLLOW);
    });
    if (linked < 0) {
      const int error = errno;
      temporary_.clear();
      throw CannotWrite(path_, error);
    }
  }
  if (::renameat(folder_, temporary_.c_str(), folder_, name_.c_str()) != 0) {
    throw std::runtime_error("cannot replace " + path_ + ": " + Reason(errno));
  }
  committed_ = true;
  ForgetTemporary(slot_);
  slot_ = -1;
  temporary_.clear();
  Close();
  if (links_ > 1) {
    const unsigned long others = links_ - 1;
    std::cerr << "veldra: note: " << path_ << " had " << others << " other hard link"
              << (others == 1 ? "; it keeps" : "s; they keep") << " the old content\n";
  }
  std::cerr << ownerNote;
}

std::string WhyNotWritable(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
    return "";  // a device or a pipe: opening it to find out could wait for its reader
  }
  try {
    AtomicOutput probe(path, AtomicOutput::Temporary::Unnamed, false);  // never committed
  } catch (const std::runtime_error& error) {
    return error.what();
  }
  return "";
}

void WriteWholeFile(const std::string& path, const std::string& text) {
  AtomicOutput out(path);
  out.Stream() << text;
  out.Commit();
}

void ThrowIfStandardOutputFailed() {
  // Called right after the write, so errno is still that write's.
  const int error = errno;
  if (std::cout.good() && !std::ferror(stdout)) return;
  standardOutputReported = true;
  throw std::runtime_error("cannot write standard output: " + Reason(error));
}

void FinishStandardOutput() {
  if (standardOutputReported) return;
  // A write that failed earlier left the stream's error flag and usually errno; the flush
  // tries what is still buffered and sets errno afresh.
  const int earlier = errno;
  const bool failedBefore = std::ferror(stdout) || !std::cout.good();
  errno = 0;
  std::cout.flush();
  const bool flushed = std::fflush(stdout) == 0 && std::cout.good();
  if (flushed && !failedBefore) return;
  const std::string reason = Reason(errno != 0 ? errno : earlier);
  std::clearerr(stdout);
  throw std::runtime_error(std::string("cannot write standard output: ") + reason);
}

}  // namespace veldra_cli
