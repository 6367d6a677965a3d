/*
 * Two ByteSource implementations, each hidden behind a factory. One reads an open file, seeking
 * before every read. The other serves ranges of a byte vector it owns. Both check the requested
 * range against the size before touching data, so a read that would run past the end fails as
 * Truncated instead of returning fewer bytes.
 */
#include "quicktime/bytesource.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace kelvory::quicktime {
namespace {

class FileSource final : public ByteSource {
public:
  FileSource(std::FILE *file, std::uint64_t size) : file_(file), size_(size) {}
  // The source owns the FILE handle and closes it once, on destruction; copying is deleted so no
  // second copy closes it again.
  ~FileSource() override { std::fclose(file_); }
  FileSource(const FileSource &) = delete;
  FileSource &operator=(const FileSource &) = delete;

  std::uint64_t size() const override { return size_; }

  Status read(std::uint64_t offset, std::span<std::uint8_t> into) const override {
    // The size test is written as a subtraction once offset <= size_ is known, so offset + size
    // can't overflow. For example, size 100, offset 90 and 20 bytes fails because 20 > 10.
    if (offset > size_ || into.size() > size_ - offset)
      return fail(ErrorKind::Truncated, "read past the end of the file");
    if (into.empty())
      return {};
    // Seeking on every read means the position left by an earlier read, or by openFile's seek to
    // the end, never matters.
    if (fseeko(file_, off_t(offset), SEEK_SET) != 0)
      return fail(ErrorKind::Io, std::string("cannot seek in the file: ") + std::strerror(errno));
    if (std::fread(into.data(), 1, into.size(), file_) != into.size())
      return fail(ErrorKind::Io, "the file ended early or could not be read");
    return {};
  }

private:
  std::FILE *file_;
  std::uint64_t size_;
};

class MemorySource final : public ByteSource {
public:
  explicit MemorySource(Bytes bytes) : bytes_(std::move(bytes)) {}

  std::uint64_t size() const override { return bytes_.size(); }

  Status read(std::uint64_t offset, std::span<std::uint8_t> into) const override {
    if (offset > bytes_.size() || into.size() > bytes_.size() - offset)
      return fail(ErrorKind::Truncated, "read past the end of the data");
    std::copy_n(bytes_.begin() + std::ptrdiff_t(offset), into.size(), into.begin());
    return {};
  }

private:
  Bytes bytes_;
};

} // namespace

Result<std::shared_ptr<const ByteSource>> ByteSource::openFile(const std::filesystem::path &path) {
  std::FILE *file = std::fopen(path.c_str(), "rb");
  if (!file)
    return fail(ErrorKind::Io, "cannot open " + path.string() + ": " + std::strerror(errno));
  // The size is found by seeking to the end and reading the position. No FileSource owns the
  // handle yet, so each failure path closes it here.
  if (fseeko(file, 0, SEEK_END) != 0) {
    std::fclose(file);
    return fail(ErrorKind::Io, "cannot seek in " + path.string());
  }
  const off_t size = ftello(file);
  if (size < 0) {
    std::fclose(file);
    return fail(ErrorKind::Io, "cannot size " + path.string());
  }
  return std::shared_ptr<const ByteSource>(std::make_shared<FileSource>(file, std::uint64_t(size)));
}

std::shared_ptr<const ByteSource> ByteSource::fromBytes(Bytes bytes) {
  return std::make_shared<MemorySource>(std::move(bytes));
}

} // namespace kelvory::quicktime
