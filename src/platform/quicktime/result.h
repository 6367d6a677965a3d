#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace kelvory::quicktime {

// Every failure of the library is one of these: a sentence a developer can act on.
struct Error {
  std::string message;
};

// An expected-style result: either a value or an Error, never both.
template <typename T> class [[nodiscard]] Result {
public:
  Result(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
  Result(Error error) : m_state(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return m_state.index() == 0; }
  explicit operator bool() const { return ok(); }

  T &value() & { return std::get<0>(m_state); }
  const T &value() const & { return std::get<0>(m_state); }
  T &&value() && { return std::get<0>(std::move(m_state)); }
  T *operator->() { return &value(); }
  const T *operator->() const { return &value(); }
  T &operator*() & { return value(); }
  const T &operator*() const & { return value(); }

  const Error &error() const { return std::get<1>(m_state); }

private:
  std::variant<T, Error> m_state;
};

template <> class [[nodiscard]] Result<void> {
public:
  Result() = default;
  Result(Error error) : m_error(std::move(error)) {}

  bool ok() const { return !m_error.has_value(); }
  explicit operator bool() const { return ok(); }
  const Error &error() const { return *m_error; }

private:
  std::optional<Error> m_error;
};

using Status = Result<void>;

inline Error fail(std::string message) { return Error{std::move(message)}; }

} // namespace kelvory::quicktime
