// A host whose numbers have a decimal comma, for one test: the C and C++ global locales set to
// the first such locale the machine has, and put back afterwards.
#pragma once

#include <clocale>
#include <locale>
#include <stdexcept>
#include <string>

namespace veldra_cli_test {

class CommaLocale {
 public:
  CommaLocale() {
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "nl_NL.UTF-8"}) {
      try {
        saved_ = std::locale::global(std::locale(name));  // sets the C locale too
        name_ = name;
        return;
      } catch (const std::runtime_error&) {
      }
    }
  }
  ~CommaLocale() {
    if (!name_.empty()) std::locale::global(saved_);
  }
  CommaLocale(const CommaLocale&) = delete;
  CommaLocale& operator=(const CommaLocale&) = delete;

  // The locale set; empty when the machine has none (scripts/install-deps.sh test makes
  // de_DE.UTF-8).
  const std::string& Name() const { return name_; }

 private:
  std::locale saved_;
  std::string name_;
};

}  // namespace veldra_cli_test
