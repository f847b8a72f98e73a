// Reads a registry file, read-only: whole, or in pieces of whole lines; and owns open file
// descriptors.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "PageAlignedBuffer.h"

namespace tallyvane::registry {

// Beyond this a file is not a registry the prefix could have written; refusing it keeps one
// attempt from taking longer than the reader's whole deadline.
inline constexpr std::size_t kMaxUserRegSize = std::size_t{1} << 30;

// Owns an open file descriptor.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor();
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return m_fd; }

private:
    int m_fd;
};

enum class FileStatus { Read, Missing, Denied, TooLarge };

struct FileBytes {
    FileStatus status = FileStatus::Missing;
    std::unique_ptr<char[]> bytes;
    std::size_t size = 0;

    std::string_view View() const { return {bytes.get(), size}; }
};

// Reads the whole file afresh, and closes it before returning. Anything that is not a
// readable regular file is Missing, except a permission refusal (Denied); a file larger than
// `maxSize` is TooLarge.
FileBytes ReadWholeFile(const std::string& path, std::size_t maxSize = kMaxUserRegSize);

// Reads `size` bytes from the open file `fd` (from its current offset) into `buffer`, a piece
// at a time, and hands them to `scan` in pieces that each start at a line start and end just
// after a '\n', except the last, which ends where the bytes end. A line longer than a piece
// is gathered whole first, so memory grows with the longest line, not with the file. Fewer
// bytes than `size` when the file ends sooner. False on a read error.
bool ReadLinePieces(int fd, std::size_t size, PageAlignedBuffer& buffer,
                    const std::function<void(std::string_view)>& scan);

}  // namespace tallyvane::registry
