#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace kelvory::quicktime {

// What went wrong, for code that treats failures differently; the message says where, for people.
enum class ErrorKind {
  // The bytes end before something they announce: a header, an atom, a table or an entry runs
  // past what holds it.
  Truncated,
  // A field holds what the format rules out: a size smaller than its own header, a time scale of
  // 0, a chunk with more samples than its track, an offset that points at no media.
  Malformed,
  // Something the format requires is not there: the movie atom, a track's header.
  Missing,
  // Atoms nested deeper than any real movie nests them: damage or an attack.
  TooDeep,
  // Input this library does not handle, damaged or not: not a JPEG, media kept in another file,
  // an atom too large to hold in memory.
  Unsupported,
  // The caller asked for what cannot be: a track the movie lacks, an empty rectangle, a negative
  // length.
  BadRequest,
  // The file system refused: opening, reading, writing or replacing a file.
  Io,
};

// Every failure of the library is one of these: a kind to branch on and a sentence a developer can
// act on.
struct Error {
  ErrorKind kind;
  std::string message;
};

// An expected-style result: either a value or an Error, never both.
template <typename T> class [[nodiscard]] Result {
public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T &value() & { return std::get<0>(state_); }
  const T &value() const & { return std::get<0>(state_); }
  T &&value() && { return std::get<0>(std::move(state_)); }
  T *operator->() { return &value(); }
  const T *operator->() const { return &value(); }
  T &operator*() & { return value(); }
  const T &operator*() const & { return value(); }

  const Error &error() const { return std::get<1>(state_); }

private:
  std::variant<T, Error> state_;
};

template <> class [[nodiscard]] Result<void> {
public:
  Result() = default;
  Result(Error error) : error_(std::move(error)) {}

  bool ok() const { return !error_.has_value(); }
  explicit operator bool() const { return ok(); }
  const Error &error() const { return *error_; }

private:
  std::optional<Error> error_;
};

using Status = Result<void>;

inline Error fail(ErrorKind kind, std::string message) { return Error{kind, std::move(message)}; }

// The same failure, its message led by where it happened.
inline Error withContext(const std::string &context, Error error) {
  error.message = context + error.message;
  return error;
}

} // namespace kelvory::quicktime
