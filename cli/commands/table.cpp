// veldra table: the correction table in use, checked and printed as CSV.
#include <iostream>
#include <memory>
#include <string>

#include "commands/commands.h"
#include "commands/options.h"
#include "io/table_file.h"

namespace veldra_cli {

Command AddTableCommand(CLI::App& app) {
  // The path and the model are shared pointers copied into the callback, so both are still alive
  // when the command runs; the path stays empty when --table is not given.
  const auto file = std::make_shared<std::string>();
  CLI::App* command = app.add_subcommand(
      "table", "Print the correction table in use as CSV (the format --table and fit read)");
  const auto model = std::make_shared<int>(VELDRA_MODEL_CLASSIC);
  command->add_option("--table", *file, "A correction-table CSV to check and print")
      ->check(CLI::ExistingFile);
  AddModel(*command, *model);
  return {command, [file, model] {
            const LoadedTable table = LoadTable(*file, *model);
            // A null table from LoadTable is replaced by the built-in one of the chosen model, so
            // there is a table to print either way.
            std::cout << FormatCorrectionTable(table.table != nullptr ? table.table
                                                                      : veldra_table_builtin_for_model(*model));
            return 0;
          }};
}

}  // namespace veldra_cli
