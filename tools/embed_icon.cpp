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
#include "shell/glib/error.h"
#include "shell/glib/handle.h"

namespace {

using shell::glib::GErrorOut;
using shell::glib::GErrorPtr;
using shell::glib::GObjectPtr;

// Decodes the file whole, so that a file cut short or with rows missing fails (the incremental loader
// takes both). Only the PNG decoder is let near it.
GObjectPtr<GdkPixbuf> decode_png(const std::string& path) {
  std::ifstream readable(path, std::ios::binary);
  if (!readable) throw tools::Failure{"cannot read " + path};
  GdkPixbufFormat* format = gdk_pixbuf_get_file_info(path.c_str(), nullptr, nullptr);
  if (!format || std::string_view(gdk_pixbuf_format_get_name(format)) != "png")
    throw tools::Failure{path + " is not a readable PNG image"};
  GErrorPtr error;
  GObjectPtr<GdkPixbuf> image(gdk_pixbuf_new_from_file(path.c_str(), GErrorOut(error)));
  if (!image) throw tools::Failure{path + " is not a readable PNG image: " + (error ? error->message : "")};
  return GObjectPtr<GdkPixbuf>(gdk_pixbuf_add_alpha(image.get(), FALSE, 0, 0, 0));  // a copy, with alpha
}

// Rows top to bottom, four bytes per pixel, not premultiplied (as GdkPixbuf keeps them).
std::string rgba_of(GdkPixbuf* image) {
  if (gdk_pixbuf_get_colorspace(image) != GDK_COLORSPACE_RGB || gdk_pixbuf_get_bits_per_sample(image) != 8 ||
      gdk_pixbuf_get_n_channels(image) != 4)
    throw tools::Failure{"the decoded image is not 8-bit RGBA"};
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
      throw tools::Failure{"unexpected argument " + arg};
    if (i + 1 == argc) throw tools::Failure{arg + " needs a value"};
    args[arg] = argv[i + 1];
  }
  for (const char* required : {"--function", "--size", "--png", "--cpp", "--header"})
    if (args[required].empty())
      throw tools::Failure{"--function, --size, --png, --cpp and --header are required"};
  const std::string& size = args["--size"];
  if (size.find_first_not_of("0123456789") != std::string::npos || size.size() > 4 || std::stoi(size) == 0)
    throw tools::Failure{"--size must be a positive number of pixels"};

  const std::string& png = args["--png"];
  GObjectPtr<GdkPixbuf> image = decode_png(png);
  const int width = gdk_pixbuf_get_width(image.get()), height = gdk_pixbuf_get_height(image.get());
  if (width != std::stoi(size) || height != std::stoi(size)) {
    throw tools::Failure{png + " is " + std::to_string(width) + " x " + std::to_string(height) +
                         " pixels, not " + size + " x " + size};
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
  tools::write_outputs(args["--header"], header, args["--cpp"], cpp);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return tools::run_tool("embed_icon", [&] { return run(argc, argv); });
}
