/*
 * Checks how the folder exports store a folder and what text they hand to the debug sink. The
 * fixture installs a capturing sink, each of its tests calls the exports, and the results are read
 * back from BaseFolder, which holds the raw bytes, and from Captured, which holds the line as
 * written. The folder, the switch and the sink outlive a test, so the fixture resets them on both
 * sides. Switching output on with SetFolderD writes a folder line itself, so tests clear Captured
 * before counting.
 */
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dll/debug_log.h"
#include "veldra/veldra.h"

namespace veldra {
namespace {

// One entry per sink call, not per line, so the size also shows how texts were grouped.
std::vector<std::string> Captured;
void Capture(const char* text, std::size_t length) {
  EXPECT_EQ(text[length], '\0') << "the sink gets a NUL-terminated text";
  Captured.emplace_back(text, length);
}

// Captures the sink and starts each test as the library starts: output off, no folder.
class Diagnostics : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = SetDebugSinkForTesting(&Capture);
    // Runs after the sink is swapped, so a line it may write lands in Captured and is cleared
    // next.
    SetFolderD("", 0);
    Captured.clear();
  }
  void TearDown() override {
    // Output goes off before the previous sink returns, so that sink gets no line from this reset.
    SetFolderD("", 0);
    SetDebugSinkForTesting(previous_);
  }

 private:
  DebugSink previous_ = nullptr;
};

const std::string kPrefix = "VeldraDLL - : Set base folder = ";

TEST_F(Diagnostics, SetFolderAloneNeverSwitchesOutputOn) {
  SetFolder("C:\\Games\\Sim\\");
  EXPECT_EQ(BaseFolder(), "C:\\Games\\Sim\\");
  EXPECT_EQ(DebugEnabled.load(), 0);
  EXPECT_TRUE(Captured.empty());
}

TEST_F(Diagnostics, DebugCodeSwitchesOnAndAnyOtherCodeOff) {
  SetFolderD("D:/sim", VELDRA_DEBUG_CODE);
  ASSERT_EQ(Captured.size(), 1u);
  EXPECT_EQ(Captured[0], kPrefix + "D:/sim\n");
  SetFolder("E:/later");  // output stays on for a plain SetFolder
  ASSERT_EQ(Captured.size(), 2u);
  EXPECT_EQ(Captured[1], kPrefix + "E:/later\n");

  // The codes next to the right one must also switch off. Each round switches on first, so silence
  // can only come from the code under test.
  for (int code : {VELDRA_DEBUG_CODE - 1, VELDRA_DEBUG_CODE + 1, 0, -1}) {
    SetFolderD("X:/on", VELDRA_DEBUG_CODE);
    Captured.clear();
    SetFolderD("F:/off", code);
    EXPECT_TRUE(Captured.empty()) << "its own folder line is not written, code " << code;
    EXPECT_EQ(BaseFolder(), "F:/off");
    EXPECT_EQ(DebugEnabled.load(), 0);
  }
}

TEST_F(Diagnostics, EmptyAndNullFolders) {
  SetFolderD("old", VELDRA_DEBUG_CODE);
  SetFolder("");
  EXPECT_EQ(BaseFolder(), "");
  SetFolder("old");
  SetFolder(nullptr);
  EXPECT_EQ(BaseFolder(), "");
  SetFolderD(nullptr, VELDRA_DEBUG_CODE);
  ASSERT_EQ(Captured.size(), 5u);
  // Entries 0 and 2 are the "old" lines; 1, 3 and 4 come from the empty string and the two null
  // folders.
  for (std::size_t i : {1u, 3u, 4u}) EXPECT_EQ(Captured[i], kPrefix + "\n") << i;
}

TEST_F(Diagnostics, FoldersAreKeptByteForByte) {
  std::string everyByte;
  // Starts at 1 because a zero byte would end the C string.
  for (int b = 1; b <= 0xFF; ++b) everyByte += static_cast<char>(b);
  const std::string mixed = "C:\\Program Files/Sim\\\xE9t\xE9\\\xFF/";
  const std::string long_(1u << 20, 'x');
  SetFolderD("", VELDRA_DEBUG_CODE);
  for (const std::string& folder : {mixed, everyByte, long_}) {
    Captured.clear();
    SetFolder(folder.c_str());
    EXPECT_EQ(BaseFolder(), folder);
    ASSERT_EQ(Captured.size(), 1u) << "one text per message";
  }
  // everyByte is left out here: its control bytes are escaped, so its line differs from the
  // folder.
  for (const std::string& folder : {mixed, long_}) {
    Captured.clear();
    SetFolder(folder.c_str());
    EXPECT_EQ(Captured.at(0), kPrefix + folder + "\n") << "no control byte: the line shows it as it is";
  }
}

TEST_F(Diagnostics, ControlCharactersInAFolderAreEscapedInItsLine) {
  const struct {
    const char* folder;
    const char* shown;
  } cases[] = {
      {"C:/a\nVeldraDLL - : Set base folder = forged", "C:/a\\nVeldraDLL - : Set base folder = forged"},
      {"\t\r\x1B[2J\x01\x1F\x7F ~", "\\t\\r\\x1B[2J\\x01\\x1F\\x7F ~"},
      {"D:/\xC2\x9B" "31m\xC2\x80\xC2\x9F\xC2\xA0\xC3\xA9", "D:/\\u009B31m\\u0080\\u009F\xC2\xA0\xC3\xA9"},  // C1 in UTF-8
      {"C:\\Program Files\\Sim\\x\\", "C:\\Program Files\\Sim\\x\\"},
      {"E:/\xE9t\xE9/\x80\x9B\xFF\xC2", "E:/\xE9t\xE9/\x80\x9B\xFF\xC2"},  // code-page bytes as they are
  };
  SetFolderD("", VELDRA_DEBUG_CODE);
  for (const auto& c : cases) {
    Captured.clear();
    SetFolder(c.folder);
    EXPECT_EQ(BaseFolder(), c.folder) << "the folder itself is kept byte for byte";
    ASSERT_EQ(Captured.size(), 1u) << c.shown;
    EXPECT_EQ(Captured[0], kPrefix + c.shown + "\n");
  }

  std::string everyByte;
  for (int b = 1; b <= 0xFF; ++b) everyByte += static_cast<char>(b);
  Captured.clear();
  SetFolder(everyByte.c_str());
  ASSERT_EQ(Captured.size(), 1u);
  const std::string& line = Captured[0];
  // The first newline being the last byte proves there is only one.
  EXPECT_EQ(line.find('\n'), line.size() - 1) << "one line";
  for (std::size_t i = 0; i + 1 < line.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(line[i]);
    EXPECT_TRUE(c >= 0x20 && c != 0x7F) << "control byte " << int{c} << " at " << i;
  }
}

TEST_F(Diagnostics, HostBufferIsNotReferencedAfterTheCall) {
  char buffer[] = "C:/first";
  SetFolder(buffer);
  // Same length as the first text, so the copy fits the array.
  std::strcpy(buffer, "C:/other");
  EXPECT_EQ(BaseFolder(), "C:/first");
}

TEST_F(Diagnostics, DebugLogHandsOverSeveralLinesInOneCall) {
  DebugLog(std::string("VeldraDLL -a\nVeldraDLL -b\n"));
  EXPECT_TRUE(Captured.empty()) << "off: nothing";
  SetFolderD("", VELDRA_DEBUG_CODE);
  Captured.clear();
  // Two lines in one call make one entry; DebugLogLine adds its own newline and makes the second.
  DebugLog(std::string("VeldraDLL -a\nVeldraDLL -b\n"));
  DebugLogLine("VeldraDLL -c");
  ASSERT_EQ(Captured.size(), 2u);
  EXPECT_EQ(Captured[0], "VeldraDLL -a\nVeldraDLL -b\n");
  EXPECT_EQ(Captured[1], "VeldraDLL -c\n");
}

TEST(TestBlock, IsOneToSixteenAtOneAddress) {
  const float* block = testinga();
  // Other exports run in between to show that they neither move nor overwrite the block.
  CalculateTrajectory(167, 10.9, 0, 2600, 0, 0, 0, 0, 0, 0, 75, 0, 0, 0);
  SetFolder("anything");
  EXPECT_EQ(testinga(), block);
  for (int k = 0; k < VELDRA_TEST_BLOCK_FLOATS; ++k) EXPECT_EQ(block[k], static_cast<float>(k + 1)) << k;
}

}  // namespace
}  // namespace veldra
