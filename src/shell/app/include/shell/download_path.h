// Where a download is written: a file name that is safe to use in the download folder, and a free
// path beside the proposed one, reserved so that nothing that stands there can be overwritten.
#pragma once

#include <string>
#include <string_view>

#include "shell/result.h"

namespace shell {

// The last path piece of a suggested name, without leading dots or control characters; "download"
// when nothing is left.
std::string safe_download_name(std::string_view suggested);

// Creates an empty file at `dir`/`name`, or, when something stands there, at the first free name of
// the form "stem (1).ext", "stem (2).ext", ... beside it, and returns its path. The file is made
// with O_EXCL, so no file that exists, or appears meanwhile, is ever taken over.
Result<std::string> reserve_download_path(const std::string& dir, const std::string& name);

}  // namespace shell
