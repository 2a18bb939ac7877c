// veldra: compute golf shots with the Veldra library from the command line.
#include <cstring>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "commands/commands.h"
#include "help/man_text.h"
#include "io/output_file.h"
#include "io/table_file.h"
#include "io/text.h"
#include "veldra/core.h"

namespace {

constexpr const char* kExitCodes =
    "veldra help COMMAND (or veldra COMMAND --help) gives a command's options; man veldra-COMMAND\n"
    "its manual, man veldra-columns the files the commands read.\n"
    "Exit status: 0 all computed; 1 a file or argument error (nothing computed); 2 rows skipped "
    "or shots flagged as not finite.\n"
    "Inputs outside their plausible ranges are refused unless --allow-extreme is given.";

// An unknown command is named, with the commands there are; false then.
bool KnownCommand(CLI::App& app, int argc, char** argv) {
  if (argc < 2 || argv[1][0] == '-') return true;
  std::string names;
  bool known = false;
  for (const CLI::App* command : app.get_subcommands({})) {
    names += (names.empty() ? "" : ", ") + command->get_name();
    known = known || command->get_name() == argv[1];
  }
  if (!known) {
    std::cerr << "veldra: unknown command '" << veldra_cli::Excerpt(argv[1]) << "'; the commands are " << names
              << " (veldra --help)\n";
  }
  return known;
}

// The commands by name. A run builds the options of the command it invokes alone (building
// them all was most of the start of a short run); the top-level help, the version and an
// unknown command build them all.
struct CommandEntry {
  const char* name;  // as the command names itself
  veldra_cli::Command (*add)(CLI::App&);
};
constexpr CommandEntry kCommands[] = {
    {"shot", veldra_cli::AddShotCommand},       {"mouse", veldra_cli::AddMouseCommand},
    {"clubs", veldra_cli::AddClubsCommand},     {"sweep", veldra_cli::AddSweepCommand},
    {"compare", veldra_cli::AddCompareCommand}, {"batch", veldra_cli::AddBatchCommand},
    {"table", veldra_cli::AddTableCommand},     {"fit", veldra_cli::AddFitCommand},
    {"optimize", veldra_cli::AddOptimizeCommand}, {"bounce", veldra_cli::AddBounceCommand},
    {"session", veldra_cli::AddSessionCommand}, {"convert", veldra_cli::AddConvertCommand}};

std::vector<veldra_cli::Command> AddCommands(CLI::App& app, int argc, char** argv) {
  std::vector<veldra_cli::Command> commands;
  for (const CommandEntry& entry : kCommands) {
    if (argc >= 2 && std::strcmp(argv[1], entry.name) == 0) {
      commands.push_back(entry.add(app));
      if (commands.back().app->get_name() != entry.name) {
        throw std::logic_error(std::string("the command ") + entry.name + " names itself " +
                               commands.back().app->get_name());
      }
      return commands;
    }
  }
  for (const CommandEntry& entry : kCommands) commands.push_back(entry.add(app));
  return commands;
}

}  // namespace

int Main(int argc, char** argv) {
  // `veldra help` and `veldra help COMMAND` are `veldra --help` and `veldra COMMAND --help`.
  std::string helpFlag = "--help";
  std::vector<char*> helpArgs;
  if (argc >= 2 && std::strcmp(argv[1], "help") == 0) {
    if (argc > 3) {
      std::cerr << "veldra: help takes at most one command (veldra help COMMAND)\n";
      return 1;
    }
    helpArgs = {argv[0]};
    if (argc == 3) helpArgs.push_back(argv[2]);
    helpArgs.push_back(helpFlag.data());
    argc = static_cast<int>(helpArgs.size());
    argv = helpArgs.data();
  }

  CLI::App app{"veldra: golf ball flight from a launch, with the Veldra library " VELDRA_VERSION_STRING};
  app.require_subcommand(1);
  app.footer(kExitCodes);
  app.set_version_flag("--version", std::string("veldra " VELDRA_VERSION_STRING ", correction table ") +
                                        veldra_cli::Describe(veldra_cli::BuiltInTable(VELDRA_MODEL_CLASSIC)));

  // CLI11's messages quote the arguments as given: escaped as every other message, so that an
  // argument cannot split the message or send escape codes to the terminal.
  app.failure_message([](const CLI::App* failed, const CLI::Error& error) {
    const std::string what = error.what();
    std::string text = CLI::FailureMessage::simple(failed, error);
    if (text.compare(0, what.size(), what) == 0) text.replace(0, what.size(), veldra_cli::MessageText(what));
    return text;
  });

  const std::vector<veldra_cli::Command> commands = AddCommands(app, argc, argv);
  veldra_cli::UseManHelp(app);

  if (!KnownCommand(app, argc, argv)) return 1;
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // Help and version exit 0; every argument error exits 1, as the help says.
    return app.exit(error) == 0 ? 0 : 1;
  }

  try {
    for (const veldra_cli::Command& command : commands) {
      if (*command.app) return command.run();
    }
  } catch (const CLI::Error& error) {
    return app.exit(error) == 0 ? 0 : 1;
  } catch (const std::exception& error) {
    // The messages quote what people gave already escaped; escaping once more changes nothing
    // of those and catches any other.
    std::cerr << "veldra: " << veldra_cli::MessageText(error.what()) << "\n";
    return 1;
  }
  return 0;
}

int main(int argc, char** argv) {
  // Whatever the command printed must have reached its reader.
  const int status = Main(argc, argv);
  try {
    veldra_cli::FinishStandardOutput();
  } catch (const std::exception& error) {
    std::cerr << "veldra: " << veldra_cli::MessageText(error.what()) << "\n";
    return 1;
  }
  return status;
}
