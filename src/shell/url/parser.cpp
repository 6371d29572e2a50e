// The basic URL parser (no state override): a state machine over the UTF-8 bytes of the input. Every
// decision looks at ASCII only; a non-ASCII code point is carried along as its bytes, which the
// percent-encode sets always encode, so byte steps give the same result as code point steps.
// Each state's block in `parse` is headed by the URL Standard's state and its steps, numbered as there;
// "p" is the pointer, "c" the code point it points at, "buffer" the standard's buffer. Where a state
// reads a whole run of bytes at once instead of one code point per turn, its heading says so.
#include "parser.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "host.h"
#include "percent.h"
#include "text.h"

namespace shell {
namespace {

using namespace url_detail;

enum class State {
  kSchemeStart,
  kScheme,
  kNoScheme,
  kSpecialRelativeOrAuthority,
  kPathOrAuthority,
  kRelative,
  kRelativeSlash,
  kSpecialAuthoritySlashes,
  kSpecialAuthorityIgnoreSlashes,
  kAuthority,
  kHost,
  kPort,
  kFile,
  kFileSlash,
  kFileHost,
  kPathStart,
  kPath,
  kOpaquePath,
  kQuery,
  kFragment,
};

constexpr int kEof = -1;

// The URL record while it is built. A non-opaque path is kept serialised: each segment preceded by "/".
struct Record {
  std::string_view scheme;  // a special scheme's name, the base URL's scheme or `own_scheme`
  std::string own_scheme;   // a scheme read from the input that is not special
  bool special = false;
  bool file = false;          // the scheme is "file"
  uint16_t default_port = 0;  // of a special scheme; 0: none
  std::string username;
  std::string password;
  std::optional<std::string> host;
  std::optional<uint16_t> port;
  std::string path;
  bool opaque_path = false;
  std::optional<std::string> query;
  std::optional<std::string> fragment;
};

// The special schemes and their default ports (0: none).
struct SpecialScheme {
  std::string_view name;
  uint16_t default_port;
};
constexpr SpecialScheme kSpecialSchemes[] = {
    {"ftp", 21}, {"file", 0}, {"http", 80}, {"https", 443}, {"ws", 80}, {"wss", 443},
};

const SpecialScheme* find_special(std::string_view scheme) {
  for (const auto& s : kSpecialSchemes) {
    if (s.name == scheme) return &s;
  }
  return nullptr;
}

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(static_cast<unsigned char>(a[i])) != static_cast<unsigned char>(b[i])) return false;
  }
  return true;
}

bool is_single_dot_segment(std::string_view s) { return s == "." || equals_ignoring_case(s, "%2e"); }

bool is_double_dot_segment(std::string_view s) {
  return s == ".." || equals_ignoring_case(s, ".%2e") || equals_ignoring_case(s, "%2e.") ||
         equals_ignoring_case(s, "%2e%2e");
}

// Removes the last path segment, except the drive letter that is the only segment of a file URL.
void shorten_path(Record& url) {
  if (url.file && url.path.size() == 3 && url.path[0] == '/' &&
      is_windows_drive_letter(std::string_view(url.path).substr(1), true)) {
    return;
  }
  const size_t slash = url.path.rfind('/');
  if (slash != std::string::npos) url.path.resize(slash);
}

std::optional<std::string> copy_optional(std::optional<std::string_view> v) {
  return v ? std::optional<std::string>(*v) : std::nullopt;
}

std::optional<std::string> host_of(const Url& url) {
  return copy_optional(url.has_host() ? std::optional<std::string_view>(url.host()) : std::nullopt);
}

// "?" sets the query to the empty string and the state to query state; "#" does the same for the
// fragment. The closing steps of the relative, file, path start, path and opaque path states.
bool enter_query_or_fragment(Record& url, int c, State& state) {
  if (c == '?') {
    url.query.emplace();
    state = State::kQuery;
    return true;
  }
  if (c == '#') {
    url.fragment.emplace();
    state = State::kFragment;
    return true;
  }
  return false;
}

// `scheme` outlives the parse: a constant, the base URL's or the record's own.
void set_record_scheme(Record& url, std::string_view scheme) {
  const SpecialScheme* special = find_special(scheme);
  url.scheme = special != nullptr ? special->name : scheme;
  url.special = special != nullptr;
  url.file = special != nullptr && special->name == "file";
  url.default_port = special != nullptr ? special->default_port : 0;
}

// Into a record that has no credentials yet (most bases have none either).
void copy_authority(Record& url, const Url& base) {
  if (!base.username().empty()) url.username = base.username();
  if (!base.password().empty()) url.password = base.password();
  url.host = host_of(base);
  url.port = base.port();
}

constexpr bool is_scheme_byte(unsigned char c) {
  return is_ascii_alphanumeric(c) || c == '+' || c == '-' || c == '.';
}

// The bytes the authority state looks for: those that end the authority ("/", "?", "#", and "\" in a
// special URL) and the "@" that ends the credentials.
enum class AuthorityByte : unsigned char { other, stop, at_sign };
using AuthorityBytes = std::array<AuthorityByte, 256>;
constexpr AuthorityBytes authority_bytes(bool special) {
  AuthorityBytes kinds{};
  kinds['/'] = kinds['?'] = kinds['#'] = AuthorityByte::stop;
  if (special) kinds['\\'] = AuthorityByte::stop;
  kinds['@'] = AuthorityByte::at_sign;
  return kinds;
}
constexpr AuthorityBytes kAuthorityBytes = authority_bytes(false);
constexpr AuthorityBytes kSpecialAuthorityBytes = authority_bytes(true);

// A component read in runs: the bytes that end it, and the bytes that are either encoded or end it.
struct RunSets {
  EncodeSet encode;
  EncodeSet stops;
  EncodeSet encode_or_stop;
};
constexpr RunSets run_sets(const EncodeSet& encode, std::string_view stops) {
  return {encode, EncodeSet().with(stops), encode.with(stops)};
}
constexpr RunSets kPathRun = run_sets(kPathSet, "/?#");
constexpr RunSets kSpecialPathRun = run_sets(kPathSet, "/?#\\");
constexpr RunSets kQueryRun = run_sets(kQuerySet, "#");
constexpr RunSets kSpecialQueryRun = run_sets(kSpecialQuerySet, "#");
constexpr RunSets kFragmentRun = run_sets(kFragmentSet, "");

// Appends the input from `p` up to (not including) the first stop byte, encoding what the set holds,
// and returns the index of the last byte taken. Bytes that need no encoding are appended as whole runs.
std::ptrdiff_t append_run(std::string_view in, std::ptrdiff_t p, const RunSets& sets, std::string& out) {
  size_t at = static_cast<size_t>(p);
  const size_t n = in.size();
  while (at < n) {
    size_t plain = at;
    while (plain < n && !sets.encode_or_stop.contains(static_cast<unsigned char>(in[plain]))) ++plain;
    out.append(in.data() + at, plain - at);
    if (plain == n || sets.stops.contains(static_cast<unsigned char>(in[plain])))
      return static_cast<std::ptrdiff_t>(plain) - 1;
    append_encoded(static_cast<unsigned char>(in[plain]), sets.encode, out);
    at = plain + 1;
  }
  return static_cast<std::ptrdiff_t>(at) - 1;
}

// The two sinks of the serialiser: one counts the bytes, the other copies them into place.
class CountingSink {
 public:
  void put(std::string_view text) { size_ += text.size(); }
  size_t size() const { return size_; }

 private:
  size_t size_ = 0;
};

class CopyingSink {
 public:
  explicit CopyingSink(char* begin) : begin_(begin), at_(begin) {}
  void put(std::string_view text) {
    std::memcpy(at_, text.data(), text.size());
    at_ += text.size();
  }
  size_t size() const { return static_cast<size_t>(at_ - begin_); }

 private:
  char* begin_;
  char* at_;
};

}  // namespace

class UrlParser {
 public:
  static bool parse(std::string_view input, const Url* base, Url& out);

 private:
  static bool serialize(const Record& url, Url& out);
  template <class Sink>
  static void write(const Record& url, std::string_view port, Url& out, Sink& sink);
};

bool UrlParser::parse(std::string_view raw_input, const Url* base, Url& out) {
  std::string storage;
  const std::string_view in = prepare_input(raw_input, storage);
  const auto n = static_cast<std::ptrdiff_t>(in.size());

  Record url;
  std::string buffer;
  bool password_token_seen = false;
  size_t authority_stop = 0;  // where the authority ends, once the authority state has found it
  State state = State::kSchemeStart;

  // The code point after the current one (kEof past the end).
  auto next = [&](std::ptrdiff_t p) -> int {
    return p + 1 < n ? static_cast<unsigned char>(in[static_cast<size_t>(p + 1)]) : kEof;
  };
  auto rest = [&](std::ptrdiff_t p) { return in.substr(static_cast<size_t>(p)); };
  auto set_scheme = [&](std::string_view scheme) { set_record_scheme(url, scheme); };

  for (std::ptrdiff_t p = 0;; ++p) {
    const int c = p < n ? static_cast<unsigned char>(in[static_cast<size_t>(p)]) : kEof;
    switch (state) {
      // scheme start state. 1: an ASCII alpha, lowered, begins the buffer; scheme state.
      // 2: otherwise no scheme state, and the pointer goes back one.
      case State::kSchemeStart:
        if (c != kEof && is_ascii_alpha(static_cast<unsigned char>(c))) {
          buffer.push_back(static_cast<char>(ascii_lower(static_cast<unsigned char>(c))));
          state = State::kScheme;
        } else {
          state = State::kNoScheme;
          --p;
        }
        break;

      // scheme state. 1: an ASCII alphanumeric, "+", "-" or ".", lowered, joins the buffer (the whole
      // run at once; the byte after it is looked at next). 2: ":" ends the scheme: file state for
      // "file"; special relative or authority state for a special scheme that is the base's; special
      // authority slashes state for another special one; path or authority state when "/" follows;
      // otherwise an opaque path. 3: anything else: no scheme after all, start over from the first
      // code point in no scheme state.
      case State::kScheme:
        if (c != kEof && is_scheme_byte(static_cast<unsigned char>(c))) {
          const auto begin = static_cast<size_t>(p);
          size_t end = begin;
          while (end < in.size() && is_scheme_byte(static_cast<unsigned char>(in[end]))) ++end;
          append_lowered(in.substr(begin, end - begin), buffer);
          p = static_cast<std::ptrdiff_t>(end) - 1;
        } else if (c == ':') {
          url.own_scheme = std::move(buffer);
          buffer.clear();
          set_scheme(url.own_scheme);
          if (url.file) {
            state = State::kFile;
          } else if (url.special && base && base->scheme() == url.scheme) {
            state = State::kSpecialRelativeOrAuthority;
          } else if (url.special) {
            state = State::kSpecialAuthoritySlashes;
          } else if (next(p) == '/') {
            state = State::kPathOrAuthority;
            ++p;
          } else {
            url.opaque_path = true;
            state = State::kOpaquePath;
          }
        } else {
          buffer.clear();
          state = State::kNoScheme;
          p = -1;
        }
        break;

      // no scheme state. 1: failure without a base, or with a base of opaque path unless c is "#".
      // 2: "#" after such a base takes its scheme, path and query, with an empty fragment; fragment
      // state. 3: a base that is not "file": relative state; 4: otherwise file state (both with the
      // pointer back one).
      case State::kNoScheme:
        if (!base || (base->has_opaque_path() && c != '#')) return false;
        if (base->has_opaque_path()) {
          set_scheme(base->scheme());
          url.path = base->path();
          url.opaque_path = true;
          url.query = copy_optional(base->query());
          url.fragment.emplace();
          state = State::kFragment;
        } else if (base->scheme() != "file") {
          state = State::kRelative;
          --p;
        } else {
          state = State::kFile;
          --p;
        }
        break;

      // special relative or authority state. 1: "//" leads to special authority ignore slashes state,
      // past the second "/". 2: otherwise relative state, the pointer back one.
      case State::kSpecialRelativeOrAuthority:
        if (c == '/' && next(p) == '/') {
          state = State::kSpecialAuthorityIgnoreSlashes;
          ++p;
        } else {
          state = State::kRelative;
          --p;
        }
        break;

      // path or authority state. 1: "/" leads to authority state. 2: otherwise path state, the pointer
      // back one.
      case State::kPathOrAuthority:
        if (c == '/') {
          state = State::kAuthority;
        } else {
          state = State::kPath;
          --p;
        }
        break;

      // relative state. 2: the base's scheme. 3-4: "/" (or "\" in a special URL) leads to relative
      // slash state. 5.1: otherwise the base's credentials, host, port, path and query; 5.2-5.3: "?"
      // or "#" begins the query or fragment; 5.4: any other code point drops the query, shortens the
      // path and goes on in path state, the pointer back one.
      case State::kRelative:
        set_scheme(base->scheme());
        if (c == '/' || (url.special && c == '\\')) {
          state = State::kRelativeSlash;
        } else {
          copy_authority(url, *base);
          url.path = base->path();
          url.query = copy_optional(base->query());
          if (!enter_query_or_fragment(url, c, state) && c != kEof) {
            url.query.reset();
            shorten_path(url);
            state = State::kPath;
            --p;
          }
        }
        break;

      // relative slash state. 1: in a special URL "/" or "\" leads to special authority ignore
      // slashes state. 2: "/" leads to authority state. 3: otherwise the base's credentials, host and
      // port, and path state with the pointer back one.
      case State::kRelativeSlash:
        if (url.special && (c == '/' || c == '\\')) {
          state = State::kSpecialAuthorityIgnoreSlashes;
        } else if (c == '/') {
          state = State::kAuthority;
        } else {
          copy_authority(url, *base);
          state = State::kPath;
          --p;
        }
        break;

      // special authority slashes state. 1: "//" is passed over; 2: otherwise the pointer goes back
      // one. Either way special authority ignore slashes state follows.
      case State::kSpecialAuthoritySlashes:
        state = State::kSpecialAuthorityIgnoreSlashes;
        if (c == '/' && next(p) == '/') {
          ++p;
        } else {
          --p;
        }
        break;

      // special authority ignore slashes state. 1: the first code point that is neither "/" nor "\"
      // begins authority state, the pointer back one. 2: "/" and "\" are skipped.
      case State::kSpecialAuthorityIgnoreSlashes:
        if (c != '/' && c != '\\') {
          state = State::kAuthority;
          --p;
        }
        break;

      // authority state, over the whole authority at once. The authority runs to the first "/", "?" or
      // "#" ("\" too in a special URL), where step 2 ends it; the credentials end at its last "@".
      // Step 1 for that "@": each code point before it goes to the username, or after the first ":"
      // to the password, encoded with the userinfo set (an earlier "@" is part of them and encoded
      // as "%40", the "%40" that step 1.2 prepends). Step 2: credentials without a host are a
      // failure; the pointer goes back to the host's first code point, in host state.
      case State::kAuthority: {
        const auto begin = static_cast<size_t>(p);
        size_t end = begin;
        const AuthorityBytes& kinds = url.special ? kSpecialAuthorityBytes : kAuthorityBytes;
        size_t at = std::string_view::npos;  // the last "@", counted from `begin`
        for (; end < in.size(); ++end) {
          const AuthorityByte kind = kinds[static_cast<unsigned char>(in[end])];
          if (kind == AuthorityByte::stop) break;
          if (kind == AuthorityByte::at_sign) at = end - begin;
        }
        size_t host_begin = begin;
        if (at != std::string_view::npos) {
          for (char b : in.substr(begin, at)) {
            if (b == ':' && !password_token_seen) {
              password_token_seen = true;
              continue;
            }
            append_encoded(static_cast<unsigned char>(b), kUserinfoSet,
                           password_token_seen ? url.password : url.username);
          }
          host_begin = begin + at + 1;
          if (host_begin == end) return false;  // credentials without a host
        }
        p = static_cast<std::ptrdiff_t>(host_begin) - 1;
        authority_stop = end;
        state = State::kHost;
        break;
      }

      // host state, over the whole host at once: it is read straight from the input, up to its port or
      // the end of the authority (where the authority state stopped). 4: a ":" inside brackets belongs
      // to an IPv6 address. 2: a ":" outside them ends the host before port state; 3: the end of the
      // authority ends it before path start state. 2.1, 3.1: an empty host is a failure before a port
      // or in a special URL. 2.3-2.5, 3.3-3.5: the host is parsed (opaque when the URL is not
      // special) and a failure of it is the parse's.
      case State::kHost: {
        const auto begin = static_cast<size_t>(p);
        const size_t authority_end = authority_stop;
        size_t end = authority_end;
        const std::string_view rest_of_authority = in.substr(begin, authority_end - begin);
        if (rest_of_authority.find('[') == std::string_view::npos) {
          const size_t colon = rest_of_authority.find(':');
          if (colon != std::string_view::npos) end = begin + colon;
        } else {
          bool inside_brackets = false;
          for (end = begin; end < authority_end; ++end) {
            const char ch = in[end];
            if (ch == ':' && !inside_brackets) break;
            if (ch == '[') inside_brackets = true;
            if (ch == ']') inside_brackets = false;
          }
        }
        const std::string_view text = in.substr(begin, end - begin);
        const bool port_follows = end < in.size() && in[end] == ':';
        if (text.empty() && (port_follows || url.special)) return false;
        url.host.emplace();
        if (!url_detail::parse_host(text, !url.special, *url.host)) return false;
        if (port_follows) {
          state = State::kPort;
          p = static_cast<std::ptrdiff_t>(end);  // the port begins after the ":"
        } else {
          state = State::kPathStart;
          p = static_cast<std::ptrdiff_t>(end) - 1;  // the path start sees the end of the authority
        }
        break;
      }

      // port state. 1: an ASCII digit joins the buffer. 2: the end of input, "/", "?", "#" (or "\" in a
      // special URL) ends the port: 2.1 a number over 65535 is a failure, the scheme's default port
      // becomes none; then path start state, the pointer back one. 3: any other code point is a failure.
      case State::kPort:
        if (c != kEof && is_ascii_digit(static_cast<unsigned char>(c))) {
          buffer.push_back(static_cast<char>(c));
        } else if (c == kEof || c == '/' || c == '?' || c == '#' || (url.special && c == '\\')) {
          if (!buffer.empty()) {
            uint32_t port = 0;
            for (char d : buffer) {
              port = port * 10 + static_cast<uint32_t>(d - '0');
              if (port > 65535) return false;
            }
            if (url.default_port != 0 && port == url.default_port) {
              url.port.reset();
            } else {
              url.port = static_cast<uint16_t>(port);
            }
            buffer.clear();
          }
          state = State::kPathStart;
          --p;
        } else {
          return false;
        }
        break;

      // file state. 1-2: scheme "file", an empty host. 3: "/" or "\" leads to file slash state.
      // 4: after a "file" base: 4.1 its host, path and query; 4.2-4.3 "?" or "#" begins the query or
      // fragment; 4.4 any other code point drops the query, shortens the path unless the rest begins
      // with a Windows drive letter (then empties it) and goes on in path state, the pointer back one.
      // 5: otherwise path state, the pointer back one.
      case State::kFile:
        set_scheme("file");
        url.host.emplace();
        if (c == '/' || c == '\\') {
          state = State::kFileSlash;
        } else if (base && base->scheme() == "file") {
          url.host = host_of(*base);
          url.path = base->path();
          url.query = copy_optional(base->query());
          if (!enter_query_or_fragment(url, c, state) && c != kEof) {
            url.query.reset();
            if (!starts_with_windows_drive_letter(rest(p))) {
              shorten_path(url);
            } else {
              url.path.clear();
            }
            state = State::kPath;
            --p;
          }
        } else {
          state = State::kPath;
          --p;
        }
        break;

      // file slash state. 1: "/" or "\" leads to file host state. 2.1: otherwise, after a "file" base,
      // its host, and its first path segment when that is a normalized Windows drive letter and the
      // rest does not begin with one; 2.2: path state, the pointer back one.
      case State::kFileSlash:
        if (c == '/' || c == '\\') {
          state = State::kFileHost;
        } else {
          if (base && base->scheme() == "file") {
            url.host = host_of(*base);
            const std::string_view base_path = base->path();
            if (!starts_with_windows_drive_letter(rest(p)) && base_path.size() >= 3 && base_path[0] == '/' &&
                is_windows_drive_letter(base_path.substr(1, 2), true) &&
                (base_path.size() == 3 || base_path[3] == '/')) {
              url.path.append(base_path.substr(0, 3));
            }
          }
          state = State::kPath;
          --p;
        }
        break;

      // file host state. 1: the end of input, "/", "\", "?" or "#" ends the host, the pointer back
      // one: 1.1 a Windows drive letter is no host but the first path segment (the buffer is kept for
      // path state); 1.2 an empty buffer is an empty host; 1.3 otherwise the host is parsed, and
      // "localhost" becomes the empty host; then path start state. 2: otherwise c joins the buffer.
      case State::kFileHost:
        if (c == kEof || c == '/' || c == '\\' || c == '?' || c == '#') {
          --p;
          if (is_windows_drive_letter(buffer)) {
            state = State::kPath;
          } else if (buffer.empty()) {
            url.host.emplace();
            state = State::kPathStart;
          } else {
            url.host.emplace();
            if (!url_detail::parse_host(buffer, false, *url.host)) return false;
            if (*url.host == "localhost") url.host->clear();
            buffer.clear();
            state = State::kPathStart;
          }
        } else {
          buffer.push_back(static_cast<char>(c));
        }
        break;

      // path start state. 1: in a special URL path state, the pointer back one unless c is "/" or "\".
      // 2-3: "?" or "#" begins the query or fragment. 4: any other code point: path state, the pointer
      // back one unless c is "/".
      case State::kPathStart:
        if (url.special) {
          state = State::kPath;
          if (c != '/' && c != '\\') --p;
        } else if (!enter_query_or_fragment(url, c, state) && c != kEof) {
          state = State::kPath;
          if (c != '/') --p;
        }
        break;

      // path state. 1: the end of input, "/" (or "\" in a special URL), "?" or "#" ends the segment in
      // the buffer: 1.2 ".." shortens the path, 1.3 "." adds nothing, and either adds an empty segment
      // when the path ends here; 1.4 any other segment is appended, a file URL's first drive letter
      // with ":" as its second code point; 1.6-1.7 "?" or "#" begins the query or fragment.
      // 2: otherwise the segment goes on, encoded with the path set (the whole run at once).
      case State::kPath: {
        const bool slash = c == '/' || (url.special && c == '\\');
        if (c == kEof || slash || c == '?' || c == '#') {
          if (is_double_dot_segment(buffer)) {
            shorten_path(url);
            if (!slash) url.path.push_back('/');
          } else if (is_single_dot_segment(buffer)) {
            if (!slash) url.path.push_back('/');
          } else {
            if (url.file && url.path.empty() && is_windows_drive_letter(buffer)) buffer[1] = ':';
            url.path.push_back('/');
            url.path.append(buffer);
          }
          buffer.clear();
          (void)enter_query_or_fragment(url, c, state);
        } else {
          p = append_run(in, p, url.special ? kSpecialPathRun : kPathRun, buffer);
        }
        break;
      }

      // opaque path state. 1-2: "?" or "#" begins the query or fragment. 3: a space right before "?" or
      // "#" is encoded so that it cannot be lost at the end, any other stays a space. 4: any other
      // code point is encoded with the C0 control set.
      case State::kOpaquePath:
        if (enter_query_or_fragment(url, c, state)) break;
        if (c == ' ') {
          const int after = next(p);
          url.path.append(after == '?' || after == '#' ? "%20" : " ");
        } else if (c != kEof) {
          append_encoded(static_cast<unsigned char>(c), kC0ControlSet, url.path);
        }
        break;

      // query state. 2: "#" ends the query and begins the fragment. 3: any other code point joins the
      // query, encoded with the special-query set in a special URL and the query set otherwise (the
      // whole run at once, straight into the query: the encoding is always UTF-8).
      case State::kQuery:
        if (c == '#') {
          url.fragment.emplace();
          state = State::kFragment;
        } else if (c != kEof) {
          p = append_run(in, p, url.special ? kSpecialQueryRun : kQueryRun, *url.query);
        }
        break;

      // fragment state. 1: every code point joins the fragment, encoded with the fragment set (the
      // whole run at once).
      case State::kFragment:
        if (c != kEof) p = append_run(in, p, kFragmentRun, *url.fragment);
        break;
    }
    if (p >= n) break;
  }
  return serialize(url, out);
}

// The URL serialiser, run twice over the same steps: once with a sink that only counts, to size the
// address, then with one that copies into it, so that the address is written in one allocation.
template <class Sink>
void UrlParser::write(const Record& url, std::string_view port, Url& out, Sink& sink) {
  auto here = [&] { return static_cast<uint32_t>(sink.size()); };
  sink.put(url.scheme);
  out.scheme_end_ = here();
  sink.put(":");
  if (url.host) {
    sink.put("//");
    out.username_begin_ = here();
    sink.put(url.username);
    out.username_end_ = here();
    if (!url.password.empty()) sink.put(":");
    out.password_begin_ = here();
    sink.put(url.password);
    out.password_end_ = here();
    if (!url.username.empty() || !url.password.empty()) sink.put("@");
    out.has_host_ = true;
    out.host_begin_ = here();
    sink.put(*url.host);
    out.host_end_ = here();
    if (url.port) {
      sink.put(":");
      sink.put(port);
    }
  } else {
    out.username_begin_ = out.username_end_ = out.password_begin_ = out.password_end_ = here();
    out.host_begin_ = out.host_end_ = here();
    // A path that begins with an empty segment would read as an authority: "/." keeps it a path.
    if (!url.opaque_path && url.path.size() > 1 && url.path[0] == '/' && url.path[1] == '/') sink.put("/.");
  }
  out.port_ = url.port;
  out.opaque_path_ = url.opaque_path;
  out.path_begin_ = here();
  sink.put(url.path);
  out.path_end_ = here();
  if (url.query) {
    sink.put("?");
    out.query_begin_ = here();
    sink.put(*url.query);
  }
  if (url.fragment) {
    sink.put("#");
    out.fragment_begin_ = here();
    sink.put(*url.fragment);
  }
}

bool UrlParser::serialize(const Record& url, Url& out) {
  char port_digits[8];
  std::string_view port;
  if (url.port) {
    const auto end = std::to_chars(port_digits, port_digits + sizeof port_digits, *url.port).ptr;
    port = std::string_view(port_digits, static_cast<size_t>(end - port_digits));
  }
  CountingSink count;
  write(url, port, out, count);
  if (count.size() > std::numeric_limits<uint32_t>::max()) return false;
  out.href_.resize(count.size());
  CopyingSink copy{out.href_.data()};
  write(url, port, out, copy);
  return true;
}

bool url_detail::parse_with_state_machine(std::string_view input, const Url* base, Url& out) {
  return UrlParser::parse(input, base, out);
}

}  // namespace shell
