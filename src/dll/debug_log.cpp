#include "dll/debug_log.h"

#include <cstring>

#include "veldra/veldra.h"

namespace veldra {

std::atomic<unsigned char> DebugEnabled{0};

namespace {

std::atomic<DebugSink> CurrentSink{&PlatformDebugSink};
const char kFolderMessage[] = "VeldraDLL - : Set base folder = ";

// The stored folder: a NUL-terminated copy no one writes after it is published, or null for
// "". Hosts may store folders from two threads at once, and a string swapped in place would
// let their swaps interleave into a double free. Here a store publishes its copy and takes out
// the previous one in one exchange, so each copy is freed once, by the one thread that took it
// out; the library reads no folder back (the debug line is made from the caller's argument),
// so nothing can still be reading a copy when it is freed. No lock, and nothing allocated
// while one is held.
std::atomic<char*> StoredFolder{nullptr};

// Frees the last copy when the library is unloaded.
struct FolderRelease {
  ~FolderRelease() { delete[] StoredFolder.exchange(nullptr, std::memory_order_acq_rel); }
} ReleaseAtUnload;

// The folder as its debug line shows it (see StoreBaseFolder).
void AppendEscaped(std::string& out, const char* folder) {
  static const char kHex[] = "0123456789ABCDEF";
  for (const char* p = folder; *p != '\0'; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    const unsigned char next = static_cast<unsigned char>(p[1]);
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c < 0x20 || c == 0x7F) {
      const char escape[] = {'\\', 'x', kHex[c >> 4], kHex[c & 0xF]};
      out.append(escape, sizeof escape);
    } else if (c == 0xC2 && next >= 0x80 && next < 0xA0) {
      // U+0080 to U+009F in UTF-8: terminals that read UTF-8 take some of them for controls.
      const char escape[] = {'\\', 'u', '0', '0', kHex[next >> 4], kHex[next & 0xF]};
      out.append(escape, sizeof escape);
      ++p;
    } else {
      out += static_cast<char>(c);
    }
  }
}

}  // namespace

void DebugLog(const char* text, std::size_t length) {
  if (DebugEnabled.load(std::memory_order_relaxed) == 0) return;
  CurrentSink.load(std::memory_order_relaxed)(text, length);
}

void DebugLog(const std::string& text) { DebugLog(text.c_str(), text.size()); }

void DebugLogLine(const std::string& text) {
  std::string line;
  // Room for text and newline at once, so the appends below do not reallocate.
  line.reserve(text.size() + 1);
  line += text;
  line += '\n';
  DebugLog(line);
}

void SetDebugFromCode(int code) {
  DebugEnabled.store(code == VELDRA_DEBUG_CODE ? 1 : 0, std::memory_order_relaxed);
}

void StoreBaseFolder(const char* folder) {
  if (folder == nullptr) folder = "";
  const std::size_t length = std::strlen(folder);
  char* copy = nullptr;
  if (length > 0) {
    copy = new char[length + 1];
    std::memcpy(copy, folder, length + 1);
  }
  // acq_rel: the thread that later takes this copy out sees it whole before freeing it.
  delete[] StoredFolder.exchange(copy, std::memory_order_acq_rel);
  if (DebugEnabled.load(std::memory_order_relaxed) == 0) return;
  // From the host's buffer, which lives through this call; the stored copy may already have
  // been replaced and freed by another thread's store.
  std::string line;
  line.reserve(sizeof kFolderMessage + length + 1);  // escapes aside, one allocation
  line += kFolderMessage;
  AppendEscaped(line, folder);
  line += '\n';
  DebugLog(line);
}

std::string BaseFolder() {
  const char* folder = StoredFolder.load(std::memory_order_acquire);
  return folder != nullptr ? folder : "";
}

DebugSink SetDebugSinkForTesting(DebugSink sink) {
  return CurrentSink.exchange(sink != nullptr ? sink : &PlatformDebugSink, std::memory_order_relaxed);
}

}  // namespace veldra
