#pragma once

// Whole files in one call, for tests that make their own files and read back what the code
// wrote. A file that cannot be read reads as empty.

#include "support/smalldisk.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

template <class Container = std::string> Container readFile(const std::filesystem::path &path) {
  std::ifstream in(path, std::ios::binary);
  return Container((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void writeFile(const std::filesystem::path &path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), std::streamsize(bytes.size()));
}

inline void writeFile(const std::filesystem::path &path, const std::vector<std::uint8_t> &bytes) {
  writeFile(path, std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size()));
}

// The names in a folder, hidden ones too, sorted; the small disk's filler file left out.
inline std::vector<std::string> entries(const std::filesystem::path &folder) {
  std::vector<std::string> names;
  for (const auto &entry : std::filesystem::directory_iterator(folder))
    if (entry.path().filename() != SmallDisk::kFiller)
      names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}
