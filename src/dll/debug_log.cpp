/*
 * Diagnostic text passes one gate, the debug flag, and then goes to a single replaceable sink.
 */
#include "dll/debug_log.h"

#include "veldra/veldra.h"

namespace veldra {

unsigned char DebugEnabled;
std::string BaseFolder;

namespace {
DebugSink CurrentSink = &PlatformDebugSink;
const char kFolderMessage[] = "VeldraDLL - : Set base folder = ";
}  // namespace

void DebugLog(const char* text, std::size_t length) {
  if (DebugEnabled == 0) return;
  CurrentSink(text, length);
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

void SetDebugFromCode(int code) { DebugEnabled = code == VELDRA_DEBUG_CODE ? 1 : 0; }

void StoreBaseFolder(const char* folder) {
  std::string copy(folder != nullptr ? folder : "");
  // The swap cannot throw, so BaseFolder changes only once the copy exists; the old text goes with
  // copy.
  BaseFolder.swap(copy);
  DebugLogLine(kFolderMessage + BaseFolder);
}

DebugSink SetDebugSinkForTesting(DebugSink sink) {
  const DebugSink previous = CurrentSink;
  // A null sink restores the platform's, so DebugLog can call CurrentSink unchecked.
  CurrentSink = sink != nullptr ? sink : &PlatformDebugSink;
  return previous;
}

}  // namespace veldra
