// The subcommands of veldra, one file each. Every Add*Command adds its subcommand with its
// options to the application and returns it with the function that runs it once the command
// line is parsed (its exit status: 0 computed, 1 bad input with nothing computed, 2 rows
// skipped or results not finite).
#pragma once

#include <functional>

#include <CLI/CLI.hpp>

namespace veldra_cli {

struct Command {
  CLI::App* app;
  std::function<int()> run;
};

Command AddShotCommand(CLI::App& app);
Command AddMouseCommand(CLI::App& app);
Command AddClubsCommand(CLI::App& app);
Command AddSweepCommand(CLI::App& app);
Command AddCompareCommand(CLI::App& app);
Command AddBatchCommand(CLI::App& app);
Command AddTableCommand(CLI::App& app);
Command AddFitCommand(CLI::App& app);
Command AddBounceCommand(CLI::App& app);
Command AddOptimizeCommand(CLI::App& app);
Command AddSessionCommand(CLI::App& app);
Command AddConvertCommand(CLI::App& app);

}  // namespace veldra_cli
