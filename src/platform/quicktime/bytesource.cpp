/*
 * Provides two read-only byte sources behind one interface. One reads ranges from an open file by
 * seeking to them. The other copies ranges out of a byte buffer it holds in memory. Both reject a
 * range that would pass the end before touching any data, so callers get a Truncated error instead
 * of a short read. openFile measures the file once by seeking to its end and then hands the open
 * handle to the file source, which closes it when destroyed. fromBytes takes its buffer by move.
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
  FileSource(std::FILE *file, std::uint64_t size) : m_file(file), m_size(size) {}
  // The destructor closes the handle given at construction, so copying is deleted to stop two
  // objects from closing the same handle.
  ~FileSource() override { std::fclose(m_file); }
  FileSource(const FileSource &) = delete;
  FileSource &operator=(const FileSource &) = delete;

  std::uint64_t size() const override { return m_size; }

  Status read(std::uint64_t offset, std::span<std::uint8_t> into) const override {
    // offset is checked against m_size before the subtraction, so m_size - offset cannot wrap;
    // e.g. size 100, offset 90 and 20 bytes gives 20 > 10, which fails.
    if (offset > m_size || into.size() > m_size - offset)
      return fail(ErrorKind::Truncated, "read past the end of the file");
    if (into.empty())
      return {};
    // Every read seeks first, because all reads through this handle share one file position.
    if (fseeko(m_file, off_t(offset), SEEK_SET) != 0)
      return fail(ErrorKind::Io, std::string("cannot seek in the file: ") + std::strerror(errno));
    if (std::fread(into.data(), 1, into.size(), m_file) != into.size())
      return fail(ErrorKind::Io, "the file ended early or could not be read");
    return {};
  }

private:
  std::FILE *m_file;
  std::uint64_t m_size;
};

class MemorySource final : public ByteSource {
public:
  explicit MemorySource(Bytes bytes) : m_bytes(std::move(bytes)) {}

  std::uint64_t size() const override { return m_bytes.size(); }

  Status read(std::uint64_t offset, std::span<std::uint8_t> into) const override {
    // The same two-step bound as the file source; a zero-length read at offset == size is accepted
    // and copies nothing.
    if (offset > m_bytes.size() || into.size() > m_bytes.size() - offset)
      return fail(ErrorKind::Truncated, "read past the end of the data");
    std::copy_n(m_bytes.begin() + std::ptrdiff_t(offset), into.size(), into.begin());
    return {};
  }

private:
  Bytes m_bytes;
};

} // namespace

Result<std::shared_ptr<const ByteSource>> ByteSource::openFile(const std::filesystem::path &path) {
  std::FILE *file = std::fopen(path.c_str(), "rb");
  if (!file)
    return fail(ErrorKind::Io, "cannot open " + path.string() + ": " + std::strerror(errno));
  if (fseeko(file, 0, SEEK_END) != 0) {
    std::fclose(file);
    return fail(ErrorKind::Io, "cannot seek in " + path.string());
  }
  // After seeking to the end, the position is the file size; a negative value means ftello failed,
  // and the handle is closed before returning.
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
