// A command's help is its man page's synopsis and options, and the page documents exactly the
// options the command parses: an option added, renamed or dropped in the code and not in the
// page (or the other way round) fails here.
#include <cctype>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>
#include <gtest/gtest.h>

#include "commands/commands.h"
#include "help/man_text.h"

namespace veldra_cli {
namespace {

using AddCommand = Command (*)(CLI::App&);
const AddCommand kAllCommands[] = {AddShotCommand,     AddMouseCommand, AddClubsCommand,  AddSweepCommand,
                                   AddCompareCommand,  AddBatchCommand, AddTableCommand,  AddFitCommand,
                                   AddOptimizeCommand, AddBounceCommand, AddSessionCommand, AddConvertCommand};

std::string Upper(std::string text);

// What the command parses: "--name" and "-n" for options, "FILE" for a positional "file".
std::set<std::string> ParsedOptions(const CLI::App& command) {
  std::set<std::string> names;
  for (const CLI::Option* option : command.get_options()) {
    if (!option->nonpositional()) {
      names.insert(Upper(option->get_name()));
      continue;
    }
    for (const std::string& name : option->get_lnames()) names.insert("--" + name);
    for (const std::string& name : option->get_snames()) names.insert("-" + name);
  }
  return names;
}

// What the help documents: the names on the options' term lines (two spaces in, as the page's
// definition terms come out) and the options the synopsis shows.
std::set<std::string> DocumentedOptions(const std::string& help) {
  std::set<std::string> names;
  std::istringstream lines(help);
  bool inSynopsis = false;
  for (std::string line; std::getline(lines, line);) {
    if (line == "SYNOPSIS" || line == "OPTIONS") {
      inSynopsis = line == "SYNOPSIS";
      continue;
    }
    const bool term = line.size() > 2 && line.compare(0, 2, "  ") == 0 && line[2] != ' ';
    if (!term) continue;
    std::istringstream words(line.substr(2));
    bool first = true;
    for (std::string word; words >> word; first = false) {
      while (!word.empty() && (word.back() == ',' || word.back() == ']' || word.back() == ')')) word.pop_back();
      while (!word.empty() && (word.front() == '[' || word.front() == '(')) word.erase(0, 1);
      if (word.size() > 1 && word[0] == '-') {
        names.insert(word);
      } else if (!inSynopsis && first && word == Upper(word)) {
        names.insert(word);  // a positional argument's term: FILE
      }
    }
  }
  return names;
}

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::string Listed(const std::set<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += " " + name;
  return text;
}

TEST(ManHelp, EveryCommandsPageDocumentsExactlyTheOptionsItParses) {
  CLI::App app;
  std::vector<Command> commands;
  for (AddCommand add : kAllCommands) commands.push_back(add(app));
  UseManHelp(app);
  ASSERT_EQ(kManTextCount, static_cast<int>(commands.size())) << "a page without its command, or a command without a page";
  for (const Command& command : commands) {
    const std::string name = command.app->get_name();
    SCOPED_TRACE(name);
    const char* page = ManHelp(name);
    ASSERT_NE(page, nullptr) << "no docs/man/veldra-" << name << ".1.md";
    const std::set<std::string> parsed = ParsedOptions(*command.app), documented = DocumentedOptions(page);
    std::set<std::string> undocumented, unknown;
    for (const std::string& option : parsed) {
      if (documented.count(option) == 0) undocumented.insert(option);
    }
    for (const std::string& option : documented) {
      if (parsed.count(option) == 0) unknown.insert(option);
    }
    EXPECT_TRUE(undocumented.empty()) << "parsed but not in its page:" << Listed(undocumented);
    EXPECT_TRUE(unknown.empty()) << "in its page but not parsed:" << Listed(unknown);
    // The help CLI11 prints for the command, as `veldra help NAME` and `NAME --help` do.
    EXPECT_EQ(command.app->help(), page);
  }
}

TEST(ManHelp, TheDocumentedOptionsAreReadFromTermsAndSynopsisAlone) {
  // Options named in running text are not documented by it; the synopsis' options are.
  const std::string help =
      "SYNOPSIS\n  veldra x --speed MPH [OPTIONS] FILE\n\nOPTIONS\n  FILE\n      Shots; see --columns.\n\n"
      "  -o, --output FILE\n      Where (with --force).\n\n  --units imperial|metric\n      Units.\n";
  EXPECT_EQ(DocumentedOptions(help), (std::set<std::string>{"--speed", "FILE", "-o", "--output", "--units"}));
}

}  // namespace
}  // namespace veldra_cli
