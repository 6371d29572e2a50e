// A bundle of root certificates that a certificate store decodes one by one, as verification asks for
// them by subject, instead of all at once: OpenSSL decodes a certificate's key through its provider
// machinery, some 0.4 ms each, so a bundle of 144 costs tens of milliseconds of processor time, while
// verifying one server needs one or two of them. Only the bundle's blocks and subject names are read
// up front.
#pragma once

#include <optional>
#include <string_view>

#include "shell/result.h"

namespace shell::http::detail {

// Adds to `store` (an `X509_STORE*`) a lookup that serves the certificates of the PEM `bundle`: each
// is decoded and put into the store the first time a chain asks for its subject. std::nullopt when the
// bundle holds anything but plain certificates (trust settings, revocation lists, keys), which the
// caller then loads whole as before; a failure when a certificate cannot be read or none is there.
std::optional<Status> add_roots_on_lookup(void* store, std::string_view bundle);

}  // namespace shell::http::detail
