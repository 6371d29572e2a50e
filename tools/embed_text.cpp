// Build-time generator: one file's exact bytes as `extern const std::string_view <name>`.
//
//   embed_text --symbol <qualified name> --cpp <out.cpp> --header <out.h> --file <path>
#include <iostream>
#include <string>

#include "codegen.h"

int main(int argc, char** argv) {
  std::string symbol, cpp_path, header_path, file;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string arg = argv[i];
    std::string& target = arg == "--symbol"   ? symbol
                          : arg == "--cpp"    ? cpp_path
                          : arg == "--header" ? header_path
                                              : file;
    if (arg != "--symbol" && arg != "--cpp" && arg != "--header" && arg != "--file") {
      std::cerr << "embed_text: unexpected argument " << arg << "\n";
      return 1;
    }
    target = argv[i + 1];
  }
  std::string content;
  if (symbol.empty() || cpp_path.empty() || header_path.empty() || !tools::read_file(file, content)) {
    std::cerr << "embed_text: needs --symbol, --cpp, --header and a readable --file\n";
    return 1;
  }
  tools::QualifiedName name = tools::split_name(symbol);
  std::string header =
      "// Generated at build time. Do not edit.\n#pragma once\n\n#include <string_view>\n\n" +
      tools::open_namespace(name) + "extern const std::string_view " + name.name + ";\n" +
      tools::close_namespace(name);
  std::string cpp = "// Generated at build time from " + file.substr(file.rfind('/') + 1) +
                    ". Do not edit.\n#include <string_view>\n\nnamespace {\n\nconstexpr char kBytes[] = {\n" +
                    tools::cpp_chars(content) + "'\\0'};\n\n}  // namespace\n\n" +
                    tools::open_namespace(name) + "extern const std::string_view " + name.name +
                    ";\nconst std::string_view " + name.name + "(kBytes, " + std::to_string(content.size()) +
                    ");\n" + tools::close_namespace(name);
  if (!tools::write_file(header_path, header) || !tools::write_file(cpp_path, cpp)) {
    std::cerr << "embed_text: cannot write the output\n";
    return 1;
  }
  return 0;
}
