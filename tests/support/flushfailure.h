#pragma once

// Makes the flush (fsync) or the close of chosen files fail with EIO, as a network file system, a
// quota or a failing disk reports only there that written data did not reach the disk. A test
// program that links flushfailure.cpp defines fsync() and close() itself, so that every call in
// the process comes there first; a file that is not chosen goes on to the system's own. A close
// that fails still releases its descriptor, as Linux's does. No Qt, so that the atomic file's
// tests use it too.
#include <map>
#include <string>

class FlushFailure {
public:
  enum class Step { Flush, Close };

  // For as long as the object lives, `step` fails for every file whose name begins with
  // `namePrefix` (the atomic file writes "index.html" as ".index.html.XXXXXX" first, keeping no
  // more than the first 24 bytes of a longer name).
  FlushFailure(Step step, std::string namePrefix);
  ~FlushFailure();
  FlushFailure(const FlushFailure &) = delete;
  FlushFailure &operator=(const FlushFailure &) = delete;

  // How many calls were made to fail.
  int failures() const;
};

// Counts, for as long as the object lives, the flushes (fsync) of regular files by the name each
// file had then: a file written atomically is flushed under its temporary name
// (".index.html.XXXXXX"), which finalName() maps back.
class FlushCount {
public:
  FlushCount();
  ~FlushCount();
  FlushCount(const FlushCount &) = delete;
  FlushCount &operator=(const FlushCount &) = delete;

  std::map<std::string, int> byName() const;
  // "index.html" for ".index.html.XXXXXX"; any other name as it is. A name longer than the 24
  // bytes that the temporary name keeps comes back cut.
  static std::string finalName(const std::string &flushed);
};
