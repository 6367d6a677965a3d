/*
 * Test helpers for the QuickTime tests: a temporary folder made for the running test and removed
 * when the object goes away, plus the paths of the test still image and of the sprite templates.
 * The folder's name joins the current suite and test names with a random number, so each test gets
 * its own folder. It must be constructed inside a running test, because gtest gives no current
 * test info outside one.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "quicktime/bytes.h"
#include "support/testfiles.h"

namespace kelvory::quicktime::testing {

// A fresh folder per test, removed afterwards.
class TempFolder {
public:
  TempFolder() {
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("kelvory-qt-") + info->test_suite_name() + "-" + info->name() +
                       "-" + std::to_string(std::random_device{}());
    // Parameterized suites and tests have names such as "Layouts/QuickTimeRoundTrip", and a slash
    // would make a nested path, so each slash becomes an underscore.
    for (char &c : name)
      if (c == '/')
        c = '_';
    path_ = std::filesystem::temp_directory_path() / name;
    std::filesystem::create_directories(path_);
  }
  // remove_all deletes everything the test wrote inside the folder.
  ~TempFolder() { std::filesystem::remove_all(path_); }
  // Copying is removed so that only one object owns the folder and removes it.
  TempFolder(const TempFolder &) = delete;
  TempFolder &operator=(const TempFolder &) = delete;

  std::filesystem::path operator/(const std::string &name) const { return path_ / name; }
  const std::filesystem::path &path() const { return path_; }

private:
  std::filesystem::path path_;
};

inline std::filesystem::path stillImage() {
  return std::filesystem::path(KELVORY_TEST_DATA) / "quicktime" / "still_64x48.jpg";
}

inline std::filesystem::path wiredTemplate(const std::string &name) {
  return std::filesystem::path(KELVORY_BINARY_DIR) / "Wired" / (name + ".mov");
}

} // namespace kelvory::quicktime::testing
