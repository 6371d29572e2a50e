// The embedded page table: Brotli-decoded on every request into a buffer of the caller's.
#include <brotli/decode.h>

#include <memory>

#include "shell/context.h"

namespace shell {
namespace {

struct DecoderDeleter {
  void operator()(BrotliDecoderState* state) const { BrotliDecoderDestroyInstance(state); }
};

// Decodes in 16 KiB rounds. Each call fills the stack buffer, the bytes written (its size minus
// available_out) are appended, and the loop repeats only while the decoder needs more output. A
// decoder that cannot be created, an empty or truncated input, or a corrupt stream all give
// nullopt.
std::optional<std::string> brotli_decode(std::span<const uint8_t> stored) {
  std::unique_ptr<BrotliDecoderState, DecoderDeleter> decoder(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
  if (!decoder) return std::nullopt;
  std::string out;
  size_t available_in = stored.size();
  const uint8_t* next_in = stored.data();
  uint8_t buffer[16384];
  while (true) {
    size_t available_out = sizeof buffer;
    uint8_t* next_out = buffer;
    BrotliDecoderResult result = BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in,
                                                               &available_out, &next_out, nullptr);
    out.append(reinterpret_cast<const char*>(buffer), sizeof buffer - available_out);
    if (result == BROTLI_DECODER_RESULT_SUCCESS) return out;
    // More input needed with none left, or a corrupt stream.
    if (result != BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) return std::nullopt;
  }
}

}  // namespace

// A linear scan for an exact path match; with duplicate paths the first entry wins. A stored entry
// that fails to decode looks the same as a missing one.
std::optional<std::string> PageTable::get(std::string_view path) const {
  for (const PageEntry& entry : entries) {
    if (entry.path == path) return brotli_decode(entry.stored);
  }
  return std::nullopt;
}

// Returns a fresh copy each call, with the table-wide hashes first. A page without its own entry
// gets only the table-wide ones.
std::vector<std::string> PageTable::hashes(std::string_view page) const {
  std::vector<std::string> all = script_hashes;
  if (auto it = page_hashes.find(std::string(page)); it != page_hashes.end()) {
    all.insert(all.end(), it->second.begin(), it->second.end());
  }
  return all;
}

}  // namespace shell
