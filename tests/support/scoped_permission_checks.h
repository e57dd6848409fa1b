#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace testsupport {

// For the life of the object, the calling thread meets the modes of files and folders as any
// user does, so that a test of a file or folder that cannot be written means the same when it
// runs as root. Root passes them by its capabilities; the thread drops those from its effective
// set (capabilities belong to a thread, so the rest of the process keeps them) and takes them
// back at the end. For any other user there is nothing to drop.
class ScopedPermissionChecks {
 public:
  ScopedPermissionChecks() {
    if (syscall(SYS_capget, &header_, saved_) != 0) return;
    __user_cap_data_struct checked[2] = {saved_[0], saved_[1]};
    checked[0].effective &= ~(bit(CAP_DAC_OVERRIDE) | bit(CAP_DAC_READ_SEARCH) | bit(CAP_FOWNER));
    applies_ = syscall(SYS_capset, &header_, checked) == 0;
  }
  ~ScopedPermissionChecks() {
    if (applies_) syscall(SYS_capset, &header_, saved_);
  }
  ScopedPermissionChecks(const ScopedPermissionChecks&) = delete;
  ScopedPermissionChecks& operator=(const ScopedPermissionChecks&) = delete;

  // Whether modes now apply to the thread: false when it could not give its capabilities up and
  // still passes every mode.
  bool applies() const { return applies_; }

 private:
  static constexpr __u32 bit(int capability) { return __u32{1} << capability; }

  __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct saved_[2]{};
  bool applies_ = false;
};

}  // namespace testsupport
