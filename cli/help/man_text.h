// What `veldra help COMMAND` prints: the SYNOPSIS and OPTIONS of the command's man page
// (docs/man/veldra-COMMAND.1.md), embedded by the build.
#pragma once

#include <string>

#include <CLI/CLI.hpp>

namespace veldra_cli {

struct ManText {
  const char* command;
  const char* text;
};
extern const ManText kManTexts[];
extern const int kManTextCount;

// The help text of the command, or nullptr when it has no page.
const char* ManHelp(const std::string& command);

// Every command with a page prints its page's text as its help; CLI11 keeps parsing.
void UseManHelp(CLI::App& app);

}  // namespace veldra_cli
