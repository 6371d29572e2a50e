/*
 * Runs download_to against a local TLS server whose replies are fixed or chosen by path, using the
 * fixture's client, cache folder, limits, Seen handlers and cancel flag. Each test then checks the
 * returned file, the recorded events and whether the cache folder holds entries. On success the
 * test expects an open file whose bytes equal the body and no named entry in the cache folder. On
 * failure it expects an error and an empty cache folder, and most failure tests also check that
 * the error starts with the Portuguese download message.
 */
#include "updater/download.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "test_files.h"
#include "tls_server.h"

namespace shell::updater {
namespace {

using murel::testing::Exchange;
using murel::testing::ServerCert;
using murel::testing::TlsServer;

// The client the update client uses: the system's store, which here is the test CA, and redirects
// followed to https.
http::Client system_store_client() {
  // Points the system store at the test CA alone, and at a directory that does not exist for
  // further roots, before the client is created, so only the test server's certificate chain is
  // trusted.
  setenv("SSL_CERT_FILE", (std::string(MUREL_TEST_CERTS_DIR) + "/ca.pem").c_str(), 1);
  setenv("SSL_CERT_DIR", "/nonexistent", 1);
  http::ClientSettings settings;
  settings.system_roots = true;
  settings.follow_redirects = true;
  auto client = http::Client::create(settings);
  if (!client) throw std::runtime_error(client.error());
  return std::move(*client);
}

// Builds a whole chunked response with no Content-Length, so no total is announced. Each piece
// gets its size in hex: "defg" becomes "4\r\ndefg\r\n", and 600 bytes become "258". A zero-size
// chunk ends the body.
std::string chunked(const std::vector<std::string>& pieces) {
  std::string out = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
  char size[32];
  for (const auto& piece : pieces) {
    snprintf(size, sizeof size, "%zx\r\n", piece.size());
    out += size + piece + "\r\n";
  }
  return out + "0\r\n\r\n";
}

// Reads with pread from offset 0, so the result does not depend on where the fd's own position was
// left. It loops in 1 MiB reads until pread returns 0 or an error.
std::string read_all(int fd) {
  std::string out(1 << 20, '\0');
  std::string all;
  for (off_t at = 0;;) {
    ssize_t n = pread(fd, out.data(), out.size(), at);
    if (n <= 0) return all;
    all.append(out.data(), static_cast<size_t>(n));
    at += n;
  }
}

// Turns the start and finish callbacks into a list of strings that can be compared, and sums every
// progress chunk into received.
struct Seen {
  std::vector<std::string> events;
  size_t received = 0;
  DownloadEvents handlers() {
    return DownloadEvents{
        .started =
            [this](std::optional<uint64_t> total) {
              // A known total gives "start 700000", and an unknown one gives a bare "start", so
              // the list shows whether a size was announced.
              events.push_back(total ? "start " + std::to_string(*total) : "start");
            },
        .progress = [this](size_t chunk) { received += chunk; },
        .finished = [this] { events.push_back("finish"); },
    };
  }
};

class Download : public ::testing::Test {
 protected:
  // A missing folder counts as zero entries, so a failure that never created the folder also
  // passes.
  size_t left_in_cache() const {
    if (!std::filesystem::exists(cache)) return 0;
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(cache)) ++count;
    return count;
  }
  updater_test::TempDir dir;
  // Must be declared after dir, since it is built from dir during member initialisation.
  std::string cache = dir.file("cache/app/updates");
  http::Client client = system_store_client();
  // Passed by reference to every download. Only ACancelledDownloadStops ever sets it.
  std::atomic<bool> cancelled{false};
};

TEST_F(Download, StreamsTheBodyWithProgressIntoAnUnnamedFile) {
  const std::string body(700000, 'b');
  TlsServer server(MUREL_TEST_CERTS_DIR, [&body](Exchange& e) {
    e.send(murel::testing::http_answer(200, body, "application/octet-stream"));
  });
  Seen seen;
  auto file = download_to(client, server.url("/releases/program"), cache, {}, seen.handlers(), cancelled);
  ASSERT_TRUE(file.ok()) << file.error();
  // The returned fd must hold the whole body, even though the cache folder lists no file for it.
  EXPECT_EQ(read_all((*file)->fd()), body);
  EXPECT_EQ((*file)->size(), body.size());
  EXPECT_EQ(seen.events, (std::vector<std::string>{"start 700000", "finish"}));
  EXPECT_EQ(seen.received, body.size());
  EXPECT_EQ(left_in_cache(), 0u) << "the file has no name in the cache folder";
  // Besides checking the contents, this expects the cache folder to be created with owner-only
  // permissions (rwx for the owner, nothing for group or others).
  EXPECT_EQ(std::filesystem::status(cache).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);
}

TEST_F(Download, WithoutATotalTheStartNoticeHasNone) {
  // The three chunks total 8 bytes, and no size is announced, so the start notice must carry no
  // total.
  TlsServer server(MUREL_TEST_CERTS_DIR, [](Exchange& e) { e.send(chunked({"abc", "defg", "h"})); });
  Seen seen;
  auto file = download_to(client, server.url("/x"), cache, {}, seen.handlers(), cancelled);
  ASSERT_TRUE(file.ok()) << file.error();
  EXPECT_EQ(read_all((*file)->fd()), "abcdefgh");
  EXPECT_EQ(seen.events, (std::vector<std::string>{"start", "finish"}));
  EXPECT_EQ(seen.received, 8u);
}

TEST_F(Download, FailuresLeaveNothingBehind) {
  // The 30-second stall is far longer than any case needs, so only the 1000-byte limit can end
  // these cases. Both cases above the limit exceed it by size: 1001 bytes announced, or two chunks
  // of 600 bytes that pass only in sum.
  const DownloadLimits small{.max_bytes = 1000, .stall = std::chrono::seconds(30)};
  const struct {
    const char* name;
    std::string answer;
    DownloadLimits limits;
    ServerCert cert;
  } cases[] = {
      {"a 404", murel::testing::http_answer(404, "no"), {}, ServerCert::trusted},
      {"a redirect to http",
       "HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:1/x\r\nContent-Length: 0\r\n\r\n",
       {},
       ServerCert::trusted},
      {"an announced size above the limit", murel::testing::http_answer(200, std::string(1001, 'x')), small,
       ServerCert::trusted},
      {"a chunked body above the limit", chunked({std::string(600, 'x'), std::string(600, 'y')}), small,
       ServerCert::trusted},
      {"a body cut short",
       "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\nshort",
       {},
       ServerCert::trusted},
      {"a certificate the system store does not trust",
       murel::testing::http_answer(200, "x"),
       {},
       ServerCert::untrusted},
  };
  // Each case gets a fresh server, using an untrusted certificate where the case asks for one, and
  // still shares the fixture's cache folder. That is why the folder must be empty after every
  // case.
  for (const auto& c : cases) {
    TlsServer server(
        MUREL_TEST_CERTS_DIR, [&c](Exchange& e) { e.send(c.answer); }, c.cert);
    Seen seen;
    auto file = download_to(client, server.url("/x"), cache, c.limits, seen.handlers(), cancelled);
    EXPECT_FALSE(file.ok()) << c.name;
    if (!file.ok())
      EXPECT_TRUE(file.error().starts_with("Não foi possível baixar a atualização")) << file.error();
    EXPECT_EQ(left_in_cache(), 0u) << c.name;
  }
}

// Release hosting redirects to mirrors and storage hosts: followed to https only, never in a circle,
// each failure said in Portuguese and nothing left behind.
TEST_F(Download, FollowsRedirectsToHttpsOnly) {
  const std::string body(50000, 'r');
  murel::testing::TcpListener plain;
  const auto moved = [](std::string_view location) {
    return "HTTP/1.1 302 Found\r\nLocation: " + std::string(location) + "\r\nContent-Length: 0\r\n\r\n";
  };
  TlsServer server(MUREL_TEST_CERTS_DIR, [&](Exchange& e) {
    const std::string& request = e.request();
    // Takes the path from the request line by skipping the 4 characters of "GET ". For example,
    // "GET /one HTTP/1.1" yields "/one".
    const std::string path = request.substr(4, request.find(' ', 4) - 4);
    // Any unlisted path, including /loop-back, is sent to /loop. Because /loop is sent to
    // /loop-back, the two form a circle.
    std::string answer = moved("/loop");
    if (path == "/mirror/program")
      answer = murel::testing::http_answer(200, body, "application/octet-stream");
    if (path == "/one") answer = moved("/mirror/program");
    if (path == "/two") answer = moved("/one");
    if (path == "/plain")
      answer = moved("http://127.0.0.1:" + std::to_string(plain.port()) + "/mirror/program");
    if (path == "/loop") answer = moved("/loop-back");
    e.send(answer);
  });
  // /one reaches the body after one hop and /two after two (/two, /one, /mirror/program).
  for (const char* path : {"/one", "/two"}) {
    Seen seen;
    auto file = download_to(client, server.url(path), cache, {}, seen.handlers(), cancelled);
    ASSERT_TRUE(file.ok()) << path << ": " << file.error();
    EXPECT_EQ(read_all((*file)->fd()), body);
  }
  const struct {
    const char* path;
    const char* error;
  } refused[] = {
      {"/plain",
       "Não foi possível baixar a atualização: o servidor redirecionou para um endereço que não usa https."},
      {"/loop",
       "Não foi possível baixar a atualização: o servidor redirecionou de volta a um endereço já visitado."},
  };
  for (const auto& c : refused) {
    Seen seen;
    auto file = download_to(client, server.url(c.path), cache, {}, seen.handlers(), cancelled);
    ASSERT_FALSE(file.ok()) << c.path;
    EXPECT_EQ(file.error(), c.error);
    // The refusal must come before any start notice.
    EXPECT_TRUE(seen.events.empty());
  }
  // The http redirect must be refused without ever connecting to the plain listener.
  EXPECT_FALSE(plain.connected()) << "the plain port was contacted";
  EXPECT_EQ(left_in_cache(), 0u);
}

TEST_F(Download, OnlyHttps) {
  Seen seen;
  // A plain http address must fail before any event is reported.
  EXPECT_FALSE(download_to(client, "http://127.0.0.1:1/x", cache, {}, seen.handlers(), cancelled).ok());
  EXPECT_TRUE(seen.events.empty());
}

TEST_F(Download, ACancelledDownloadStops) {
  TlsServer server(MUREL_TEST_CERTS_DIR, [](Exchange& e) { e.send(chunked({"abc", "def"})); });
  Seen seen;
  auto events = seen.handlers();
  // Replacing Seen's progress handler means the first chunk sets the flag, and received is never
  // counted. The download must then fail instead of finishing.
  events.progress = [this](size_t) { cancelled = true; };
  EXPECT_FALSE(download_to(client, server.url("/x"), cache, {}, events, cancelled).ok());
}

TEST_F(Download, AStalledServerEndsTheDownload) {
  TlsServer server(MUREL_TEST_CERTS_DIR, [](Exchange& e) {
    // Announces 100 bytes, sends 4, and keeps the connection open for up to 20 seconds, so only
    // the 1-second stall limit can end the download in good time.
    e.send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nsome");
    e.wait_for_close(std::chrono::seconds(20));
  });
  Seen seen;
  const DownloadLimits limits{.stall = std::chrono::seconds(1)};
  auto file = download_to(client, server.url("/x"), cache, limits, seen.handlers(), cancelled);
  EXPECT_FALSE(file.ok());
  EXPECT_EQ(left_in_cache(), 0u);
}

}  // namespace
}  // namespace shell::updater
