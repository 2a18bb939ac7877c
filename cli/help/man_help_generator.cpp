// Turns the man pages' Markdown sources into the text `veldra help COMMAND` prints: the page's
// SYNOPSIS and OPTIONS as plain text, embedded in a C++ source so that building the tool needs
// nothing but the compiler.
//   man_help_generator OUTPUT.cpp PAGE.md...
// A page named veldra-NAME.1.md is the help of the command NAME. The pages use a small part of
// Markdown: line blocks ("| ...") for the synopsis, definition lists (a term line, then ":   "
// and lines indented by four spaces) for the options, code spans, emphasis and backslash escapes.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The words of a line as a reader sees them: code spans verbatim, emphasis marks and the
// backslashes of escapes dropped.
std::string PlainInline(const std::string& line) {
  std::string text;
  bool inCode = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '`') {
      inCode = !inCode;
    } else if (inCode) {
      text += c;
    } else if (c == '\\' && i + 1 < line.size()) {
      text += line[++i];
    } else if (c != '*') {
      text += c;
    }
  }
  return text;
}

// The body of the section headed "# name", as help text; empty when the page lacks it.
std::vector<std::string> Section(const std::vector<std::string>& lines, const std::string& name) {
  std::vector<std::string> body;
  bool inside = false;
  for (const std::string& line : lines) {
    if (line.rfind("# ", 0) == 0) {
      if (inside) break;
      inside = line == "# " + name;
      continue;
    }
    if (!inside) continue;
    if (line.empty()) {
      if (!body.empty() && !body.back().empty()) body.push_back("");
    } else if (line.rfind("| ", 0) == 0) {
      body.push_back("  " + PlainInline(line.substr(2)));
    } else if (line.rfind(":   ", 0) == 0) {
      body.push_back("      " + PlainInline(line.substr(4)));
    } else if (line.rfind("    ", 0) == 0) {
      body.push_back("      " + PlainInline(line.substr(line.find_first_not_of(' '))));
    } else if (line.rfind("## ", 0) == 0) {
      body.push_back(PlainInline(line.substr(3)) + ":");
    } else {
      body.push_back("  " + PlainInline(line));
    }
  }
  while (!body.empty() && body.back().empty()) body.pop_back();
  return body;
}

// The command a page documents: veldra-batch.1.md -> batch.
std::string CommandOf(const std::string& path) {
  std::string name = path.substr(path.find_last_of("/\\") + 1);
  const std::string prefix = "veldra-", suffix = ".1.md";
  if (name.rfind(prefix, 0) != 0 || name.size() <= prefix.size() + suffix.size() ||
      name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
    return "";
  }
  return name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: man_help_generator OUTPUT.cpp PAGE.md...\n";
    return 1;
  }
  // A raw string literal cannot hold its own closing sequence; no page does.
  const std::string close = ")veldra_page\"";
  std::ostringstream out;
  out << "// Generated from docs/man/*.1.md by man_help_generator; edit the pages, not this file.\n"
         "#include \"help/man_text.h\"\n\nnamespace veldra_cli {\n\nconst ManText kManTexts[] = {\n";
  int pages = 0;
  for (int i = 2; i < argc; ++i) {
    const std::string command = CommandOf(argv[i]);
    if (command.empty()) continue;
    std::ifstream in(argv[i]);
    if (!in) {
      std::cerr << "man_help_generator: cannot read " << argv[i] << "\n";
      return 1;
    }
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
    }
    const std::vector<std::string> synopsis = Section(lines, "SYNOPSIS"), options = Section(lines, "OPTIONS");
    if (synopsis.empty() || options.empty()) {
      std::cerr << "man_help_generator: " << argv[i] << " lacks a SYNOPSIS or an OPTIONS section\n";
      return 1;
    }
    std::string text = "SYNOPSIS\n";
    for (const std::string& line : synopsis) text += line + "\n";
    text += "\nOPTIONS\n";
    for (const std::string& line : options) text += line + "\n";
    if (text.find(close) != std::string::npos) {
      std::cerr << "man_help_generator: " << argv[i] << " holds " << close << "\n";
      return 1;
    }
    out << "    {\"" << command << "\", R\"veldra_page(" << text << close << "},\n";
    ++pages;
  }
  out << "};\n\nconst int kManTextCount = " << pages << ";\n\n}  // namespace veldra_cli\n";
  // Written only when it changed, so that an unchanged page rebuilds nothing.
  const std::string generated = out.str();
  std::ifstream previous(argv[1], std::ios::binary);
  std::ostringstream old;
  old << previous.rdbuf();
  if (previous && old.str() == generated) return 0;
  previous.close();
  std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
  file << generated;
  if (!file.flush()) {
    std::cerr << "man_help_generator: cannot write " << argv[1] << "\n";
    return 1;
  }
  return 0;
}
