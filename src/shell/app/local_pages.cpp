/*
 * Serves the shell's embedded pages. serve_local_page fetches a path's body from the page table,
 * takes its media type from the file name's extension, and for HTML pages adds a
 * Content-Security-Policy header. That header is the given policy rewritten by policy_with_hashes,
 * which splits it at ';', trims each directive, appends the script and style hashes to script-src
 * and style-src, adds either directive when it is absent, and joins everything with "; ".
 */
#include "shell/local_pages.h"

#include <array>
#include <utility>

namespace shell {
namespace {

bool ends_with(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Only spaces and tabs are trimmed.
std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Everything up to the first space or tab: "script-src 'self'" gives "script-src", and a directive
// with no sources is its own name. The comparison is exact and case-sensitive.
std::string_view directive_name(std::string_view directive) {
  return directive.substr(0, directive.find_first_of(" \t"));
}

// Each source gets a leading space, so "script-src 'self'" with sources 'a' and 'b' becomes
// "script-src 'self' 'a' 'b'".
void append_sources(std::string& directive, const std::vector<std::string>& sources) {
  for (const std::string& source : sources) directive += " " + source;
}

}  // namespace

std::string media_type_for(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 16> kTypes{{
      {".html", "text/html"},
      {".htm", "text/html"},
      {".js", "text/javascript"},
      {".mjs", "text/javascript"},
      {".css", "text/css"},
      {".json", "application/json"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".gif", "image/gif"},
      {".webp", "image/webp"},
      {".ico", "image/vnd.microsoft.icon"},
      {".woff2", "font/woff2"},
      {".txt", "text/plain"},
      {".wasm", "application/wasm"},
  }};
  // Only the last path segment is matched, so a dot in a directory name never counts. Matching is
  // case-sensitive and the first entry in table order wins: "img/A.PNG" falls through to
  // application/octet-stream.
  size_t slash = path.rfind('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  for (const auto& [extension, type] : kTypes) {
    if (ends_with(name, extension)) return std::string(type);
  }
  return "application/octet-stream";
}

std::string policy_with_hashes(std::string_view policy, const std::vector<std::string>& script_hashes,
                               const std::vector<std::string>& style_hashes) {
  // With no hashes the policy comes back untouched, without trimming or rejoining.
  if (script_hashes.empty() && style_hashes.empty()) return std::string(policy);
  std::vector<std::string> directives;
  bool has_script = false, has_style = false;
  size_t start = 0;
  // An empty piece, such as the one after a trailing ';' or an empty policy, is skipped. For
  // example, "default-src 'self'; script-src 'self';" with script hash 'h' gives "default-src
  // 'self'; script-src 'self' 'h'".
  while (start <= policy.size()) {
    size_t end = policy.find(';', start);
    std::string_view piece =
        trim(policy.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (!piece.empty()) {
      std::string directive(piece);
      if (directive_name(piece) == "script-src") {
        append_sources(directive, script_hashes);
        has_script = true;
      } else if (directive_name(piece) == "style-src") {
        append_sources(directive, style_hashes);
        has_style = true;
      }
      directives.push_back(std::move(directive));
    }
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  // An added directive holds only the hashes and none of default-src's sources.
  if (!has_script && !script_hashes.empty()) {
    directives.emplace_back("script-src");
    append_sources(directives.back(), script_hashes);
  }
  if (!has_style && !style_hashes.empty()) {
    directives.emplace_back("style-src");
    append_sources(directives.back(), style_hashes);
  }
  std::string joined;
  for (const std::string& directive : directives) {
    if (!joined.empty()) joined += "; ";
    joined += directive;
  }
  return joined;
}

LocalResponse serve_local_page(const PageTable& pages, std::string_view policy, std::string_view path) {
  LocalResponse response;
  // The body is decoded anew on every call. A path the table lacks, or one that does not decode,
  // gets a 404 with an empty body.
  std::optional<std::string> body = pages.get(path);
  if (!body) {
    response.status = 404;
    response.content_type = "text/plain";
    return response;
  }
  response.body = std::move(*body);
  response.content_type = media_type_for(path);
  // Only paths ending in ".html" get the header, and an empty policy sends none.
  if (ends_with(path, ".html") && !policy.empty()) {
    // hashes(path) is the table-wide script hashes followed by this page's own.
    response.headers.emplace_back("Content-Security-Policy",
                                  policy_with_hashes(policy, pages.hashes(path), pages.style_hashes));
  }
  return response;
}

}  // namespace shell
