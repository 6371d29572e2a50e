// Verification of a 64 MiB signed release from its file, against hashing the same file with libsodium
// alone: the ratio of the two times is the verifier's overhead. Run: updater_bench.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "updater/minisign.h"

namespace {

// 64 << 20 = 67,108,864 bytes.
constexpr size_t kReleaseBytes = size_t{64} << 20;

struct Release {
  std::string dir, file;
  shell::updater::PublicKey key;
  shell::updater::Signature signature;
  int fd = -1;

  // Writes random bytes to a new temporary folder, makes a key pair without a password and signs
  // the file with the minisign program, throwing if either command exits non-zero.
  Release() {
    char pattern[] = "/tmp/updater-bench-XXXXXX";
    dir = mkdtemp(pattern);
    file = dir + "/program";
    std::vector<char> bytes(kReleaseBytes);
    randombytes_buf(bytes.data(), bytes.size());
    std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    const std::string m = MUREL_MINISIGN;
    if (std::system((m + " -G -W -p " + dir + "/k.pub -s " + dir + "/k.key >/dev/null").c_str()) != 0 ||
        std::system((m + " -S -s " + dir + "/k.key -m " + file + " -t version:1.0.0 >/dev/null").c_str()) !=
            0) {
      throw std::runtime_error("minisign failed");
    }
    key = *shell::updater::parse_public_key_file(read(dir + "/k.pub"));
    signature = *shell::updater::parse_signature_file(read(file + ".minisig"));
    // The descriptor stays open for the object's life; both benchmarks read through it by
    // position, so no rewind is needed between passes.
    fd = open(file.c_str(), O_RDONLY);
  }
  // The folder, with the keys and signature, is removed with the file.
  ~Release() {
    close(fd);
    std::system(("rm -rf " + dir).c_str());
  }
  static std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
};

// The function-local static builds the release once, on first use, so writing and signing 64 MiB
// is never inside a timed loop.
Release& release() {
  static Release made;
  return made;
}

void BM_VerifyRelease(benchmark::State& state) {
  Release& r = release();
  for (auto _ : state) {
    auto status = shell::updater::verify_file(r.key, r.signature, r.fd);
    if (!status) state.SkipWithError(status.error().c_str());
  }
  // Bytes per second comes from iterations × 67,108,864, e.g. 10 passes count 671,088,640 bytes.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kReleaseBytes));
}

// The floor: the same file read in the same pieces and hashed with BLAKE2b-512.
void BM_HashOnly(benchmark::State& state) {
  Release& r = release();
  // 1 MiB pieces: 64 reads per pass over the file.
  std::vector<unsigned char> buffer(size_t{1} << 20);
  unsigned char out[64];
  for (auto _ : state) {
    crypto_generichash_state hash;
    // A 64-byte output selects BLAKE2b-512; no key.
    crypto_generichash_init(&hash, nullptr, 0, sizeof out);
    for (off_t at = 0;;) {
      ssize_t n = pread(r.fd, buffer.data(), buffer.size(), at);
      // Zero at end of file, negative on a read error; either ends the pass.
      if (n <= 0) break;
      crypto_generichash_update(&hash, buffer.data(), static_cast<size_t>(n));
      at += n;
    }
    crypto_generichash_final(&hash, out, sizeof out);
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kReleaseBytes));
}

BENCHMARK(BM_VerifyRelease)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HashOnly)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
