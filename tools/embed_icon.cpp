// Build-time generator: a PNG image as the compiled-in pixels of a `shell::Icon <qualified name>()`.
//
//   embed_icon --function <qualified name> --size <pixels> --png <file> --cpp <out.cpp> --header <out.h>
//
// The image must be exactly <size> x <size>, so that art replaced at another size fails the build
// instead of changing the icon. Only a PNG file is taken; an image without alpha becomes opaque.
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "codegen.h"

namespace {

struct Failure {
  std::string text;
};

struct GObjectUnref {
  void operator()(void* object) const { g_object_unref(object); }
};
template <typename T>
using Owned = std::unique_ptr<T, GObjectUnref>;

struct ErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;

// Decodes the file whole, so that a file cut short or with rows missing fails (the incremental loader
// takes both). Only the PNG decoder is let near it.
Owned<GdkPixbuf> decode_png(const std::string& path) {
  std::ifstream readable(path, std::ios::binary);
  if (!readable) throw Failure{"cannot read " + path};
  GdkPixbufFormat* format = gdk_pixbuf_get_file_info(path.c_str(), nullptr, nullptr);
  if (!format || std::string_view(gdk_pixbuf_format_get_name(format)) != "png")
    throw Failure{path + " is not a readable PNG image"};
  GError* raw = nullptr;
  Owned<GdkPixbuf> image(gdk_pixbuf_new_from_file(path.c_str(), &raw));
  const ErrorPtr error(raw);
  if (!image) throw Failure{path + " is not a readable PNG image: " + (error ? error->message : "")};
  return Owned<GdkPixbuf>(gdk_pixbuf_add_alpha(image.get(), FALSE, 0, 0, 0));  // a copy, with alpha
}

// Rows top to bottom, four bytes per pixel, not premultiplied (as GdkPixbuf keeps them).
std::string rgba_of(GdkPixbuf* image) {
  if (gdk_pixbuf_get_colorspace(image) != GDK_COLORSPACE_RGB || gdk_pixbuf_get_bits_per_sample(image) != 8 ||
      gdk_pixbuf_get_n_channels(image) != 4)
    throw Failure{"the decoded image is not 8-bit RGBA"};
  const int width = gdk_pixbuf_get_width(image), height = gdk_pixbuf_get_height(image);
  const int stride = gdk_pixbuf_get_rowstride(image);
  const auto* pixels = reinterpret_cast<const char*>(gdk_pixbuf_read_pixels(image));
  std::string rgba;
  for (int y = 0; y < height; ++y) rgba.append(pixels + static_cast<size_t>(y) * stride, size_t(width) * 4);
  return rgba;
}

int run(int argc, char** argv) {
  std::map<std::string, std::string> args;
  for (int i = 1; i < argc; i += 2) {
    const std::string arg = argv[i];
    if (arg != "--function" && arg != "--size" && arg != "--png" && arg != "--cpp" && arg != "--header")
      throw Failure{"unexpected argument " + arg};
    if (i + 1 == argc) throw Failure{arg + " needs a value"};
    args[arg] = argv[i + 1];
  }
  for (const char* required : {"--function", "--size", "--png", "--cpp", "--header"})
    if (args[required].empty()) throw Failure{"--function, --size, --png, --cpp and --header are required"};
  const std::string& size = args["--size"];
  if (size.find_first_not_of("0123456789") != std::string::npos || size.size() > 4 || std::stoi(size) == 0)
    throw Failure{"--size must be a positive number of pixels"};

  const std::string& png = args["--png"];
  Owned<GdkPixbuf> image = decode_png(png);
  const int width = gdk_pixbuf_get_width(image.get()), height = gdk_pixbuf_get_height(image.get());
  if (width != std::stoi(size) || height != std::stoi(size)) {
    throw Failure{png + " is " + std::to_string(width) + " x " + std::to_string(height) + " pixels, not " +
                  size + " x " + size};
  }
  const std::string rgba = rgba_of(image.get());

  tools::QualifiedName name = tools::split_name(args["--function"]);
  const std::string source = png.substr(png.rfind('/') + 1);
  std::string header = "// Generated at build time from " + source +
                       ". Do not edit.\n#pragma once\n\n#include \"shell/context.h\"\n\n" +
                       tools::open_namespace(name) + "shell::Icon " + name.name + "();\n" +
                       tools::close_namespace(name);
  std::string cpp = "// Generated at build time from " + source +
                    ". Do not edit.\n#include <cstdint>\n\n#include \"shell/context.h\"\n\nnamespace {\n\n"
                    "const uint8_t kRgba[] = {\n" +
                    tools::cpp_bytes(rgba) + "};\n\n}  // namespace\n\n" + tools::open_namespace(name) +
                    "shell::Icon " + name.name + "() {\n  return shell::Icon{.width = " + size +
                    ", .height = " + size + ", .rgba = kRgba};\n}\n" + tools::close_namespace(name);
  if (!tools::write_file(args["--header"], header) || !tools::write_file(args["--cpp"], cpp))
    throw Failure{"cannot write the output"};
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const Failure& failure) {
    std::cerr << "embed_icon: " << failure.text << "\n";
    return 1;
  }
}
