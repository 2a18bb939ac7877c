// The debug switch, the only road out for diagnostic text, and the base folder.
//
// All of it may be touched by any number of threads at once: hosts are told to call one export
// at a time, but one that does not must not get a corrupted heap for it.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>

namespace veldra {

// 0 off, 1 on; off at load. Only SetFolderD writes it. A switch and nothing more: no other
// memory is published through it, so relaxed loads and stores are enough.
extern std::atomic<unsigned char> DebugEnabled;

// Hands text[0..length) (NUL-terminated at text[length]) to the sink in one piece when
// DebugEnabled is set; does nothing otherwise.
void DebugLog(const char* text, std::size_t length);
void DebugLog(const std::string& text);

// DebugLog of text followed by one "\n". May throw std::bad_alloc while composing.
void DebugLogLine(const std::string& text);

// Sets DebugEnabled from a host's code: on for the debug code, off for anything else.
void SetDebugFromCode(int code);

// Replaces the base folder with a copy of folder (nullptr is ""), then writes the base-folder
// line. If the copy cannot be made the previous folder stays; std::bad_alloc propagates.
//
// The line shows the folder by the rule the command line's messages follow too: LF, TAB and CR
// as \n, \t and \r; the other bytes below 0x20 and DEL as \xHH; U+0080 to U+009F in UTF-8
// (C2 80 to C2 9F) as \u0080 to \u009F (hex digits in capitals); every other byte as it is,
// backslashes included so a Windows folder reads as it was typed, and bytes from 0x80 up
// unconverted, since the host's folder is in its own code page. So a folder can neither split
// the line into a forged second one nor send a terminal an escape sequence.
void StoreBaseFolder(const char* folder);

// A copy of the base folder, byte for byte as given; empty at load. For tests: the library
// itself never reads the folder back, and a reader while another thread stores one could see
// the buffer that store releases.
std::string BaseFolder();

// Where debug text goes: OutputDebugStringA on Windows, standard error elsewhere (never
// waiting for a reader: text that cannot be written at once is dropped and counted).
using DebugSink = void (*)(const char* text, std::size_t length);
void PlatformDebugSink(const char* text, std::size_t length);

// Replaces the sink (tests capture the text through it); returns the previous one.
DebugSink SetDebugSinkForTesting(DebugSink sink);

}  // namespace veldra
