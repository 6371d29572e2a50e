#include "idna.h"

#include <unicode/uidna.h>

#include "text.h"

namespace shell::url_detail {
namespace {

// The URL standard leaves the hyphen rules (CheckHyphens) and the DNS length rules (VerifyDnsLength,
// empty labels among them) off; ICU reports them as errors of their own, which are dropped here.
constexpr uint32_t kIgnoredErrors = UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG |
                                    UIDNA_ERROR_DOMAIN_NAME_TOO_LONG | UIDNA_ERROR_LEADING_HYPHEN |
                                    UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;

// One converter for the process: ICU's UTS #46 instance is immutable once opened and may be used by
// many threads at once. Nothing when ICU cannot open it; every domain that needs it then fails.
const UIDNA* converter() {
  static const UIDNA* const instance = [] {
    UErrorCode status = U_ZERO_ERROR;
    UIDNA* opened = uidna_openUTS46(UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII |
                                        UIDNA_NONTRANSITIONAL_TO_UNICODE,
                                    &status);
    return U_SUCCESS(status) ? opened : nullptr;
  }();
  return instance;
}

// With UseSTD3ASCIIRules false every ASCII code point is valid and only lower-cased; "xn--" labels
// pass unchecked as the URL standard's data has them, so an ASCII domain never needs ICU.
bool is_ascii(std::string_view domain) {
  for (char c : domain)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

}  // namespace

bool domain_to_ascii(std::string_view domain, std::string& out) {
  out.clear();
  if (is_ascii(domain)) {
    append_lowered(domain, out);
    return !out.empty();
  }
  const UIDNA* idna = converter();
  if (idna == nullptr) return false;
  // Punycode can make the result longer than the input; a second call gets the exact size.
  out.resize(domain.size() * 2 + 16);
  for (int attempt = 0; attempt < 2; ++attempt) {
    UErrorCode status = U_ZERO_ERROR;
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    const int32_t length =
        uidna_nameToASCII_UTF8(idna, domain.data(), static_cast<int32_t>(domain.size()), out.data(),
                               static_cast<int32_t>(out.size()), &info, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR && attempt == 0) {
      out.resize(static_cast<size_t>(length));
      continue;
    }
    if (U_FAILURE(status) || (info.errors & ~kIgnoredErrors) != 0) return false;
    out.resize(static_cast<size_t>(length));
    return !out.empty();
  }
  return false;
}

}  // namespace shell::url_detail
