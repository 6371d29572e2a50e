// What makes a downloaded file the release this build may install: its minisign signature over the
// file, made with the compiled-in key, and a trusted comment (covered by the signature) that binds it to
// one version and one file name:
//
//   trusted comment: version:<the feed's version> file:<the name this build expects for it>
//
// with exactly one field of each name (fields are separated by blanks; other fields may stand beside
// them). So a validly signed release of another version, target or architecture cannot be offered in
// place of this one.
#pragma once

#include <string>
#include <string_view>

#include "shell/result.h"
#include "updater/feed.h"
#include "updater/minisign.h"

namespace shell::updater {

// The name of a release file: `form` with {{version}}, {{target}} and {{arch}} filled in.
std::string release_file_name(std::string_view form, std::string_view version, std::string_view target,
                              std::string_view arch);

// Whether `form` can name release files: not empty, and with no blank or "/" that would split a field of
// the trusted comment or name a folder.
bool is_release_file_form(std::string_view form);

// The trusted comment's binding to `version` and `file`.
Status check_binding(const Signature& signature, std::string_view version, std::string_view file);

// The release's signature checked over the open file `fd`, and its binding to the release's version and
// to `file`. Fails with the refusal text.
Status verify_release(const PublicKey& key, const Release& release, std::string_view file, int fd);

}  // namespace shell::updater
