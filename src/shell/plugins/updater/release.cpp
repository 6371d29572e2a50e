/*
 * Decides whether a downloaded file is the release this build may install. verify_release decodes
 * the feed's base64 signature, checks it over the open file with the key, then has check_binding
 * require exactly one version field and one file field matching the expected ones. Every failure
 * becomes a refusal text under the release-refused headline.
 */
#include "updater/release.h"

#include "updater/texts.h"

namespace shell::updater {
namespace {

Error refused(std::string_view why) { return fail(release_refused(why)); }

bool is_only_field(const Signature& signature, std::string_view name, std::string_view value) {
  const auto values = field_values(signature, name);
  // A repeated field fails even when both copies match, since the count is then two; an absent
  // field fails too.
  return values.size() == 1 && values.front() == value;
}

}  // namespace

std::string release_file_name(std::string_view form, std::string_view version, std::string_view target,
                              std::string_view arch) {
  return fill_placeholders(form, {{"version", version}, {"target", target}, {"arch", arch}});
}

bool is_release_file_form(std::string_view form) {
  if (form.empty()) return false;
  for (unsigned char c : form)
    if (c <= 0x20 || c == 0x7f || c == '/') return false;
  return true;
}

Status check_binding(const Signature& signature, std::string_view version, std::string_view file) {
  // Version is checked before file, so a signature that is wrong on both reports the other
  // version.
  if (!is_only_field(signature, "version", version)) return refused(kOtherVersion);
  if (!is_only_field(signature, "file", file)) return refused(kOtherFile);
  return ok();
}

Status verify_release(const PublicKey& key, const Release& release, std::string_view file, int fd) {
  auto signature = parse_signature_base64(release.signature);
  if (!signature) return refused(signature.error());
  // The binding is read only after the signature check over the file passes.
  if (auto checked = verify_file(key, *signature, fd); !checked) return refused(checked.error());
  return check_binding(*signature, release.version_text, file);
}

}  // namespace shell::updater
