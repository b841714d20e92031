#pragma once
#include <string>

namespace iw {

// An exclusive hold on a data folder for as long as the object lives, so a second game on the
// same saved progress finds out instead of writing over the first one's. The kernel drops the
// hold when the process ends, however it ends.
class FolderLock {
 public:
  // Tries once, without waiting. held() says whether it worked; why() says why not.
  explicit FolderLock(const std::string& folder);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  bool held() const { return fd_ >= 0; }
  // True when another process holds the folder (as opposed to a folder we cannot lock at all).
  bool inUse() const { return inUse_; }
  const std::string& why() const { return why_; }

 private:
  int fd_ = -1;
  bool inUse_ = false;
  std::string why_;
};

}  // namespace iw
