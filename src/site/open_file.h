#pragma once

#include <sys/types.h>

#include <cstddef>
#include <memory>
#include <string>

namespace tunevale::site {

// A file open for reading at any offset from several threads at once; closed with its last
// holder.
class OpenFile {
 public:
  // Nothing when it cannot be opened.
  static std::shared_ptr<OpenFile> Open(const std::string& path);
  ~OpenFile();
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;

  size_t Size() const { return size_; }
  // Bytes read into buffer (0 at the end), or -1 on an error.
  ssize_t ReadAt(size_t offset, char* buffer, size_t length) const;

 private:
  OpenFile(int fd, size_t size) : fd_(fd), size_(size) {}

  int fd_;
  size_t size_;
};

}  // namespace tunevale::site
