#pragma once

// Makes the flush (fsync) or the close of chosen files fail with EIO, as a network file system, a
// quota or a failing disk reports only there that written data did not reach the disk. A test
// program that links flushfailure.cpp defines fsync() and close() itself, so that every call in
// the process comes there first; a file that is not chosen goes on to the system's own. A close
// that fails still releases its descriptor, as Linux's does. No Qt, so that the atomic file's
// tests use it too.
#include <string>

class FlushFailure {
public:
  enum class Step { Flush, Close };

  // For as long as the object lives, `step` fails for every file whose name begins with
  // `namePrefix` (the atomic file writes "index.html" as ".index.html.XXXXXX" first).
  FlushFailure(Step step, std::string namePrefix);
  ~FlushFailure();
  FlushFailure(const FlushFailure &) = delete;
  FlushFailure &operator=(const FlushFailure &) = delete;

  // How many calls were made to fail.
  int failures() const;
};
