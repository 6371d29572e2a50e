// Build-time generator: one file's exact bytes as `extern const std::string_view <name>`.
//
//   embed_text --symbol <qualified name> --cpp <out.cpp> --header <out.h> --file <path>
#include <string>

#include "codegen.h"

namespace {

int run(int argc, char** argv) {
  std::string symbol, cpp_path, header_path, file;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string arg = argv[i];
    std::string& target = arg == "--symbol"   ? symbol
                          : arg == "--cpp"    ? cpp_path
                          : arg == "--header" ? header_path
                                              : file;
    if (arg != "--symbol" && arg != "--cpp" && arg != "--header" && arg != "--file")
      throw tools::Failure{"unexpected argument " + arg};
    target = argv[i + 1];
  }
  std::string content;
  if (symbol.empty() || cpp_path.empty() || header_path.empty() || !tools::read_file(file, content))
    throw tools::Failure{"needs --symbol, --cpp, --header and a readable --file"};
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
  tools::write_outputs(header_path, header, cpp_path, cpp);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return tools::run_tool("embed_text", [&] { return run(argc, argv); });
}
