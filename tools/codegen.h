// Small helpers shared by the build-time generators.
#pragma once

#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

// A C++ string literal for arbitrary bytes.
inline std::string cpp_string(std::string_view text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7f && c != '?') {
      out += static_cast<char>(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\%03o", c);
      out += buf;
    }
  }
  return out + "\"";
}

// The bytes as the body of an unsigned char array initialiser.
inline std::string cpp_bytes(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 5 + bytes.size() / 16);
  for (size_t i = 0; i < bytes.size(); ++i) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "0x%02x,", static_cast<unsigned char>(bytes[i]));
    out += buf;
    if (i % 16 == 15) out += '\n';
  }
  return out;
}

// The bytes as the body of a char array initialiser ('\xNN' literals, so the array is a constant).
inline std::string cpp_chars(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 7 + bytes.size() / 16);
  for (size_t i = 0; i < bytes.size(); ++i) {
    char buf[10];
    std::snprintf(buf, sizeof buf, "'\\x%02x',", static_cast<unsigned char>(bytes[i]));
    out += buf;
    if (i % 16 == 15) out += '\n';
  }
  return out;
}

// "a::b::name" split into the namespace ("a::b", maybe empty) and the name.
struct QualifiedName {
  std::string space;
  std::string name;
};

inline QualifiedName split_name(const std::string& qualified) {
  size_t sep = qualified.rfind("::");
  if (sep == std::string::npos) return {"", qualified};
  return {qualified.substr(0, sep), qualified.substr(sep + 2)};
}

inline bool read_file(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  out = buffer.str();
  return true;
}

// Writes the file only when its content changes, so that dependents are not rebuilt for nothing.
inline bool write_file(const std::string& path, const std::string& content) {
  std::string old;
  if (read_file(path, old) && old == content) return true;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  return static_cast<bool>(out);
}

// A generator's failure: its text goes to stderr and the build stops.
struct Failure {
  std::string message;
};

// Writes the generated header and source, or fails.
inline void write_outputs(const std::string& header_path, const std::string& header,
                          const std::string& cpp_path, const std::string& cpp) {
  if (!write_file(header_path, header) || !write_file(cpp_path, cpp))
    throw Failure{"cannot write the output"};
}

// Runs a generator's body: a Failure, or any other exception that its input raised (a malformed
// `input_kind`), is reported as "<name>: <text>" and exits with 1.
template <class Run>
int run_tool(std::string_view name, Run run, std::string_view input_kind = "input") {
  try {
    return run();
  } catch (const Failure& failure) {
    std::cerr << name << ": " << failure.message << "\n";
  } catch (const std::exception& e) {
    std::cerr << name << ": malformed " << input_kind << ": " << e.what() << "\n";
  }
  return 1;
}

inline std::string open_namespace(const QualifiedName& name) {
  return name.space.empty() ? "" : "namespace " + name.space + " {\n\n";
}
inline std::string close_namespace(const QualifiedName& name) {
  return name.space.empty() ? "" : "\n}  // namespace " + name.space + "\n";
}

}  // namespace tools
