// Build-time generator of the embedded page table: each file compressed with Brotli (quality 11), the
// SHA-256 hash sources of the named scripts, an (empty) inline-hash list per HTML page.
//
//   embed_pages --function <qualified name> --cpp <out.cpp> --header <out.h> --dist <dir>
//               --files <paths relative to dist...> --script-hashes <paths relative to dist...>
#include <brotli/encode.h>
#include <sodium.h>

#include <iostream>
#include <string>
#include <vector>

#include "codegen.h"

namespace {

std::string brotli(const std::string& data) {
  std::string out(BrotliEncoderMaxCompressedSize(data.size()), '\0');
  size_t size = out.size();
  if (out.empty() || !BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                                            data.size(), reinterpret_cast<const uint8_t*>(data.data()), &size,
                                            reinterpret_cast<uint8_t*>(out.data()))) {
    throw tools::Failure{"Brotli compression failed"};
  }
  out.resize(size);
  return out;
}

// The CSP hash source "'sha256-<standard Base64 with padding>'".
std::string hash_source(const std::string& data) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(data.data()), data.size());
  char base64[sodium_base64_ENCODED_LEN(crypto_hash_sha256_BYTES, sodium_base64_VARIANT_ORIGINAL)];
  sodium_bin2base64(base64, sizeof base64, digest, sizeof digest, sodium_base64_VARIANT_ORIGINAL);
  return "'sha256-" + std::string(base64) + "'";
}

std::string table_path(std::string relative) {
  while (!relative.empty() && relative.front() == '/') relative.erase(0, 1);
  return "/" + relative;
}

bool is_html(const std::string& path) {
  return path.size() >= 5 && path.compare(path.size() - 5, 5, ".html") == 0;
}

int run(int argc, char** argv) {
  std::string function, cpp_path, header_path, dist;
  std::vector<std::string> files, script_hashes;
  std::vector<std::string>* list = nullptr;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if ((arg == "--function" || arg == "--cpp" || arg == "--header" || arg == "--dist") && i + 1 < argc) {
      (arg == "--function" ? function
       : arg == "--cpp"    ? cpp_path
       : arg == "--header" ? header_path
                           : dist) = argv[++i];
      list = nullptr;
    } else if (arg == "--files") {
      list = &files;
    } else if (arg == "--script-hashes") {
      list = &script_hashes;
    } else if (list) {
      list->push_back(arg);
    } else {
      throw tools::Failure{"unexpected argument " + arg};
    }
  }
  if (function.empty() || cpp_path.empty() || header_path.empty() || dist.empty()) {
    throw tools::Failure{"--function, --cpp, --header and --dist are required"};
  }
  if (sodium_init() < 0) throw tools::Failure{"libsodium cannot start"};

  tools::QualifiedName name = tools::split_name(function);
  std::string data, entries, pages;
  for (size_t i = 0; i < files.size(); ++i) {
    std::string content;
    if (!tools::read_file(dist + "/" + files[i], content))
      throw tools::Failure{"cannot read " + dist + "/" + files[i]};
    std::string stored = brotli(content);
    std::string array = "kStored" + std::to_string(i);
    data += "const uint8_t " + array + "[] = {\n" + tools::cpp_bytes(stored) + "};\n";
    std::string path = table_path(files[i]);
    entries += "    {" + tools::cpp_string(path) + ", std::span<const uint8_t>(" + array + ", sizeof " +
               array + ")},\n";
    if (is_html(path)) pages += "          {" + tools::cpp_string(path) + ", {}},\n";
  }
  std::string hashes;
  for (const std::string& file : script_hashes) {
    std::string content;
    if (!tools::read_file(dist + "/" + file, content))
      throw tools::Failure{"cannot read " + dist + "/" + file};
    hashes += "          " + tools::cpp_string(hash_source(content)) + ",\n";
  }

  std::string header =
      "// Generated at build time from the local pages. Do not edit.\n#pragma once\n\n"
      "#include \"shell/context.h\"\n\n" +
      tools::open_namespace(name) + "const shell::PageTable& " + name.name + "();\n" +
      tools::close_namespace(name);
  std::string cpp =
      "// Generated at build time from the local pages. Do not edit.\n"
      "#include <cstdint>\n#include <span>\n\n#include \"shell/context.h\"\n\nnamespace {\n\n" +
      data + "\nconst shell::PageEntry kEntries[] = {\n" + entries + "};\n\n}  // namespace\n\n" +
      tools::open_namespace(name) + "const shell::PageTable& " + name.name + "() {\n" +
      "  static const shell::PageTable table{\n      kEntries,\n      {\n" + hashes +
      "      },\n      {},\n      {\n" + pages + "      }};\n  return table;\n}\n" +
      tools::close_namespace(name);
  tools::write_outputs(header_path, header, cpp_path, cpp);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return tools::run_tool("embed_pages", [&] { return run(argc, argv); });
}
