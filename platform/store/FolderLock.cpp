#include "platform/store/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace iw {

FolderLock::FolderLock(const std::string& folder) {
  // The folder itself is locked: that works in a read-only folder too and leaves no file behind.
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    why_ = folder + ": " + std::strerror(errno);
    return;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    inUse_ = errno == EWOULDBLOCK;
    why_ = inUse_ ? "another game is using " + folder : folder + ": " + std::strerror(errno);
    ::close(fd);
    return;
  }
  fd_ = fd;
}

FolderLock::~FolderLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace iw
