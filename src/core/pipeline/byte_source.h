#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tunevale {

// Bytes read at any offset: a file, or a stream while it arrives (a read waits for its bytes).
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Exactly count bytes from offset; false when they are not there (the end comes first).
  virtual bool Read(std::uint64_t offset, std::uint8_t* into, std::size_t count) = 0;
};

// The unsigned number in count (at most 8) bytes, most significant first.
std::uint64_t BigEndian(const std::uint8_t* bytes, int count);

// A file read through a block of its own, so that walking many small headers costs few reads.
class FileBytes final : public ByteSource {
 public:
  explicit FileBytes(const std::string& path);
  ~FileBytes() override;
  FileBytes(const FileBytes&) = delete;
  FileBytes& operator=(const FileBytes&) = delete;

  // Whether the file could be opened.
  bool IsOpen() const { return fd_ >= 0; }
  std::uint64_t Size() const { return size_; }
  bool Read(std::uint64_t offset, std::uint8_t* into, std::size_t count) override;

 private:
  int fd_ = -1;
  std::uint64_t size_ = 0;
  std::vector<std::uint8_t> block_;
  std::uint64_t blockStart_ = 0;
};

}  // namespace tunevale
