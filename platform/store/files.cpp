#include "platform/store/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <string>

#include "platform/base/log.h"

namespace store {

namespace {

// Owns one descriptor, closed when it goes out of scope; copying is deleted because two owners
// would close the same number twice.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() { close(); }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Returns whether the system's close succeeded, which the destructor cannot report. Setting fd_
  // to -1 makes a second call, such as the destructor's, do nothing.
  bool close() {
    if (fd_ < 0) return true;
    const bool closed = ::close(fd_) == 0;
    fd_ = -1;
    return closed;
  }

 private:
  int fd_;
};

// One write may take only part of the bytes, so the span shrinks by what was taken: if 4096 of
// 10000 are written, the next round starts at byte 4096. An interrupted call is repeated; empty
// input succeeds at once.
bool writeAll(int fd, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  return true;
}

// A temporary is named ".NAME.XXXXXXXX" beside its target NAME, each X one of these letters.
// The writer and the sweep of leftovers both build on them, so that the sweep takes exactly
// what a write can leave.
constexpr std::string_view kTemporaryLetters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr std::size_t kTemporarySuffixLength = 8;

std::string temporaryName(std::string_view target, std::string_view suffix) {
  return "." + std::string(target) + "." + std::string(suffix);
}

bool isTemporaryName(std::string_view name) {
  // The shortest has a one-letter target.
  if (name.size() < 3 + kTemporarySuffixLength) return false;
  const std::string_view target = name.substr(1, name.size() - 2 - kTemporarySuffixLength);
  const std::string_view suffix = name.substr(name.size() - kTemporarySuffixLength);
  return suffix.find_first_not_of(kTemporaryLetters) == std::string_view::npos && name == temporaryName(target, suffix);
}

// Names taken by another writer, or by a sweep, at the same moment are tried again under a
// new name.
constexpr int kTemporaryNameAttempts = 100;

enum class Lock { taken, heldElsewhere, failed };

Lock lockWithoutWaiting(int fd) {
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) return Lock::heldElsewhere;
    if (errno != EINTR) return Lock::failed;
  }
  return Lock::taken;
}

bool isStillNamed(int fd) {
  struct stat status {};
  return ::fstat(fd, &status) == 0 && status.st_nlink > 0;
}

struct Temporary {
  // -1 when there is none, with the reason in failure.
  int fd = -1;
  std::string path;
  std::string failure;
};

// A new file beside the target, under a name nobody else holds, locked.
// mkstemp would make it 0600: open() gives it the umask's permissions, as any program's new
// file gets, which is what a person expects of the screenshots and the documents they find.
// The writer holds the lock until it has renamed the file, which tells a sweep of leftovers, in
// this process or another, that the file is still being written. A sweep may take the file in
// the moment between its creation and the lock: then the sweep holds the lock or has removed
// the name, and the writer makes another file rather than wait for the sweep, which may be
// another process's.
Temporary createTemporaryBeside(const std::filesystem::path& path) {
  thread_local std::mt19937 generator{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> letter(0, kTemporaryLetters.size() - 1);
  Temporary temporary;
  for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
    std::string suffix(kTemporarySuffixLength, ' ');
    for (char& c : suffix) c = kTemporaryLetters[letter(generator)];
    temporary.path = (path.parent_path() / temporaryName(path.filename().string(), suffix)).string();
    const int fd = ::open(temporary.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) {
      temporary.failure = std::generic_category().message(errno);
      return temporary;
    }
    const Lock lock = lockWithoutWaiting(fd);
    if (lock == Lock::failed) {
      temporary.failure = "it cannot be locked: " + std::generic_category().message(errno);
      ::close(fd);
      ::unlink(temporary.path.c_str());
      return temporary;
    }
    if (lock == Lock::taken && isStillNamed(fd)) {
      temporary.fd = fd;
      return temporary;
    }
    ::close(fd);
  }
  temporary.failure = "none of the " + std::to_string(kTemporaryNameAttempts) + " names tried was free";
  return temporary;
}

// A leftover is a regular file of a temporary's name that no writer holds.
void removeIfLeftover(const std::filesystem::path& path) {
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat status {};
  if (!file.valid() || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
      ::flock(file.get(), LOCK_EX | LOCK_NB) != 0) {
    return;
  }
  // One gone by now was renamed into place by its writer before the lock was taken here.
  if (::unlink(path.c_str()) == 0) {
    base::log("Removed " + quotedName(path.string()) + ", left by a write that did not finish");
  } else if (errno != ENOENT) {
    base::log("Could not remove " + quotedName(path.string()) +
              ", left by a write that did not finish: " + std::generic_category().message(errno));
  }
}

}  // namespace

bool isPlainFileName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

std::string quotedName(std::string_view name) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string quoted = "\"";
  for (const char c : name) {
    // A plain char may be signed; without the cast, bytes from 0x80 up would count as below 0x20
    // and UTF-8 names would be escaped.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (byte < 0x20 || byte == 0x7f) {
      quoted += "\\x";
      // A line break, 0x0a, gives "0" from its high half and "a" from its low half: \x0a.
      quoted += kHex[byte >> 4];
      quoted += kHex[byte & 0xf];
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

std::optional<base::Bytes> readFile(const std::filesystem::path& path, std::error_code& error) {
  const auto failed = [&error](std::errc reason) {
    error = std::make_error_code(reason);
    return std::nullopt;
  };
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat status {};
  // Asking the open descriptor, not the path, ties the checks to the very file that is read.
  if (!file.valid() || ::fstat(file.get(), &status) != 0) return failed(static_cast<std::errc>(errno));
  if (S_ISDIR(status.st_mode)) return failed(std::errc::is_a_directory);
  if (!S_ISREG(status.st_mode)) return failed(std::errc::operation_not_supported);
  base::Bytes bytes;
  // The size is only a hint for the allocation; the loop runs to end of file, so a file that grows
  // meanwhile is still read on.
  bytes.reserve(static_cast<std::size_t>(status.st_size));
  std::uint8_t chunk[65536];
  while (true) {
    const ssize_t count = ::read(file.get(), chunk, sizeof chunk);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return failed(static_cast<std::errc>(errno));
    if (count == 0) {
      error.clear();
      return bytes;
    }
    bytes.insert(bytes.end(), chunk, chunk + count);
  }
}

std::optional<base::Bytes> readFile(const std::filesystem::path& path) {
  std::error_code ignored;
  return readFile(path, ignored);
}

std::optional<base::Bytes> readFileOrLog(const std::filesystem::path& path) {
  std::error_code error;
  std::optional<base::Bytes> bytes = readFile(path, error);
  if (!bytes) base::log("Could not read " + path.string() + ": " + error.message());
  return bytes;
}

bool writeFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  const Temporary temporary = createTemporaryBeside(path);
  FileDescriptor file(temporary.fd);
  if (!file.valid()) {
    base::log("Could not create a temporary file beside " + path.string() + ": " + temporary.failure);
    return false;
  }
  // Renamed while still open: closing would let go of the lock.
  const bool written = writeAll(file.get(), bytes) && ::fsync(file.get()) == 0 &&
                       ::rename(temporary.path.c_str(), path.c_str()) == 0 && file.close();
  if (!written) {
    base::log("Could not write " + path.string() + ": " + std::generic_category().message(errno));
    ::unlink(temporary.path.c_str());
  }
  return written;
}

void removeLeftoverTemporaries(const std::filesystem::path& folder, std::stop_token stop) {
  std::error_code error;
  for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end && !stop.stop_requested();
       entry.increment(error)) {
    if (isTemporaryName(entry->path().filename().string())) removeIfLeftover(entry->path());
  }
}

}  // namespace store
