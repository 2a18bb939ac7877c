// The debug switch, the only road out for diagnostic text, and the base folder.
#pragma once

#include <cstddef>
#include <string>

namespace veldra {

// 0 off, 1 on; off at load. Only SetFolderD writes it.
extern unsigned char DebugEnabled;

// The host's folder, byte for byte as given; empty at load.
extern std::string BaseFolder;

// Hands text[0..length) (NUL-terminated at text[length]) to the sink in one piece when
// DebugEnabled is set; does nothing otherwise.
void DebugLog(const char* text, std::size_t length);
void DebugLog(const std::string& text);

// DebugLog of text followed by one "\n". May throw std::bad_alloc while composing.
void DebugLogLine(const std::string& text);

// Sets DebugEnabled from a host's code: on for the debug code, off for anything else.
void SetDebugFromCode(int code);

// Replaces BaseFolder with a copy of folder (nullptr is ""), then writes the base-folder
// line. If the copy cannot be made the previous folder stays; std::bad_alloc propagates.
void StoreBaseFolder(const char* folder);

// Where debug text goes: OutputDebugStringA on Windows, one write to standard error elsewhere.
using DebugSink = void (*)(const char* text, std::size_t length);
void PlatformDebugSink(const char* text, std::size_t length);

// Replaces the sink (tests capture the text through it); returns the previous one.
DebugSink SetDebugSinkForTesting(DebugSink sink);

}  // namespace veldra
