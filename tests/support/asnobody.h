#pragma once

#include <sys/types.h>
#include <unistd.h>

// Takes the identity of the user "nobody" for as long as the object lives, where the process runs
// as root (as the tests do here and in CI): permissions alone do not stop root. Whatever the code
// under test must reach then has to be open to everyone.
class AsNobody {
public:
  static constexpr uid_t kNobody = 65534;

  AsNobody() {
    if (::geteuid() == 0 && ::setegid(kNobody) == 0 && ::seteuid(kNobody) == 0)
      switched_ = true;
  }
  ~AsNobody() {
    if (switched_) {
      [[maybe_unused]] const int uid = ::seteuid(0);
      [[maybe_unused]] const int gid = ::setegid(0);
    }
  }
  AsNobody(const AsNobody &) = delete;
  AsNobody &operator=(const AsNobody &) = delete;

  bool switched() const { return switched_; }

private:
  bool switched_ = false;
};
