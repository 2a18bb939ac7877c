/*
 * Finds a command's embedded page text by exact name and makes it that command's help, leaving
 * commands without a page their usual CLI11 help.
 */
#include "help/man_text.h"

namespace veldra_cli {

const char* ManHelp(const std::string& command) {
  for (int i = 0; i < kManTextCount; ++i) {
    if (command == kManTexts[i].command) return kManTexts[i].text;
  }
  return nullptr;
}

void UseManHelp(CLI::App& app) {
  // An empty filter lists the defined subcommands; no argument would list only those parsed.
  for (CLI::App* command : app.get_subcommands({})) {
    const char* text = ManHelp(command->get_name());
    if (text == nullptr) continue;
    command->formatter_fn([text](const CLI::App*, std::string, CLI::AppFormatMode) { return std::string(text); });
  }
}

}  // namespace veldra_cli
