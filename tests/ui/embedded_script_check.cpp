// The embedded workspace page script is the script file byte for byte, and the two evaluated call
// forms append exactly one call to it.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "workspace/workspace_script.h"

namespace {

int failures = 0;

void expect(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "FAILED: %s\n", what);
    ++failures;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s workspace_script.js\n", argv[0]);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::string file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const std::string_view script = murel::WORKSPACE_SCRIPT;

  expect(in.good() || in.eof(), "the script file is readable");
  expect(script == file, "the embedded script equals the file byte for byte");
  expect(script.find("descartá-los") != std::string_view::npos, "non-ASCII text survives the embedding");

  const std::string nonce = "AbcdefghijklmnopqrstuvwxyzABCDEFGHIJ0123_-9";
  expect(murel::request_close_script(nonce) ==
             std::string(script) + "\nwindow.MurelDesktop.requestClose(\"" + nonce + "\");",
         "the close call form");
  expect(murel::request_close_script("a\"b\\c") ==
             std::string(script) + "\nwindow.MurelDesktop.requestClose(\"a\\\"b\\\\c\");",
         "the close call form writes the nonce as a JSON string");
  expect(murel::show_update_script() == std::string(script) + "\nwindow.MurelDesktop.showUpdate();",
         "the update call form");

  return failures == 0 ? 0 : 1;
}
