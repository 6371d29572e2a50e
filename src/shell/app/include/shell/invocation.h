// One invocation of a named native command from a page, and the typed reading of its arguments.
#pragma once

#include <any>
#include <climits>
#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>

#include "shell/json.h"
#include "shell/result.h"
#include "shell/window.h"

namespace shell {

class AppHandle;

// One invocation of a named native command from a page. A cheap shared handle: a task may keep a copy.
// It is answered exactly once; later answers are ignored.
class Invocation {
 public:
  const std::string& command() const;
  const std::string& webview_label() const;  // the label of the calling webview

  Result<Window> window() const;  // the calling webview's window
  Result<AppHandle> app() const;  // the running application

  // The argument `key` read as a T: std::string, bool, int, uint32_t, uint64_t, double, or Json for any
  // value. std::optional<T> reads an absent or null argument as nothing. An argument that is absent, of
  // another type (a uint32_t beyond 32 bits, too) or refused by `check` fails with the shell's one
  // rejection text for arguments, which names the command and the key.
  template <class T>
  Result<T> arg(std::string_view key) const {
    return arg<T>(key, [](const auto&) { return true; });
  }
  template <class T, class Check>
  Result<T> arg(std::string_view key, Check check) const;
  // A managed state by type, as a command argument named `name` (error when the type is not managed).
  template <class T>
  Result<std::shared_ptr<T>> state(std::string_view name = "state") const;

  void resolve(Json value) const;
  // Resolves with an object whose members keep their insertion order in the answer's text.
  template <class J>
  requires std::same_as<J, OrderedJson>
  void resolve(const J& value) const {
    resolve_text(value.dump(-1, ' ', false, OrderedJson::error_handler_t::replace));
  }
  void reject(Json error) const;  // the page's promise rejects with this value
  // Answers as the shell answers an invocation of a command that does not exist.
  void reject_not_found() const;
  bool answered() const;

  struct Impl;
  explicit Invocation(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}

 private:
  void resolve_text(std::string json) const;
  const Json* find_arg(std::string_view key) const;  // null when absent
  Error bad_arg(std::string_view key) const;
  std::shared_ptr<std::any> state_any(std::type_index type, std::string_view name, std::string* error) const;
  std::shared_ptr<Impl> impl_;
};

// Returns true when it handled (answered or started) the invocation; false makes the shell reject it as
// a command that does not exist.
using InvokeHandler = std::function<bool(Invocation&)>;

// ---- templates -----------------------------------------------------------------------------------

namespace detail {

// How an argument of type T is recognised in the arguments and taken out of them.
template <class T>
struct ArgType;
template <>
struct ArgType<std::string> {
  static bool fits(const Json& value) { return value.is_string(); }
};
template <>
struct ArgType<bool> {
  static bool fits(const Json& value) { return value.is_boolean(); }
};
template <>
struct ArgType<int> {
  // Within int's range only: a larger number must not wrap onto another value.
  static bool fits(const Json& value) {
    if (value.is_number_unsigned()) return value.get<uint64_t>() <= uint64_t{INT_MAX};
    if (!value.is_number_integer()) return false;
    const int64_t number = value.get<int64_t>();
    return number >= INT_MIN && number <= INT_MAX;
  }
};
template <>
struct ArgType<uint64_t> {
  static bool fits(const Json& value) { return value.is_number_unsigned(); }
};
template <>
struct ArgType<uint32_t> {
  static bool fits(const Json& value) {
    return value.is_number_unsigned() && value.get<uint64_t>() <= UINT32_MAX;
  }
};
template <>
struct ArgType<double> {
  static bool fits(const Json& value) { return value.is_number(); }
};
template <>
struct ArgType<Json> {
  static bool fits(const Json&) { return true; }
};

template <class T>
struct OptionalArg : std::false_type {};
template <class T>
struct OptionalArg<std::optional<T>> : std::true_type {};

}  // namespace detail

template <class T, class Check>
Result<T> Invocation::arg(std::string_view key, Check check) const {
  const Json* value = find_arg(key);
  if constexpr (detail::OptionalArg<T>::value) {
    if (!value || value->is_null()) return T(std::nullopt);
    auto present = arg<typename T::value_type>(key, std::move(check));
    if (!present) return std::move(present).take_error();
    return T(std::move(*present));
  } else {
    if (!value || !detail::ArgType<T>::fits(*value)) return bad_arg(key);
    T read = value->template get<T>();
    if (!check(std::as_const(read))) return bad_arg(key);
    return read;
  }
}

template <class T>
Result<std::shared_ptr<T>> Invocation::state(std::string_view name) const {
  std::string error;
  auto any = state_any(std::type_index(typeid(T)), name, &error);
  if (!any) return fail(error);
  return std::any_cast<std::shared_ptr<T>&>(*any);
}

}  // namespace shell
