// Reads a registry file whole, read-only, and owns open file descriptors.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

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

}  // namespace tallyvane::registry
