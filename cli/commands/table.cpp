// veldra table: the correction table in use, checked and printed as CSV.
#include <iostream>
#include <memory>
#include <string>

#include "commands/commands.h"
#include "commands/options.h"
#include "io/table_file.h"

namespace veldra_cli {

Command AddTableCommand(CLI::App& app) {
  const auto file = std::make_shared<std::string>();
  CLI::App* command = app.add_subcommand(
      "table", "Print the correction table in use as CSV (the format --table and fit read)");
  command->add_option("--table", *file, "A correction-table CSV to check and print")
      ->check(CLI::ExistingFile);
  return {command, [file] {
            std::cout << FormatCorrectionTable(LoadTable(*file).table);
            return 0;
          }};
}

}  // namespace veldra_cli
