/*
 * Produces the device's identifier in one of two ways. If a machine-id file holds a well-formed
 * id, the identifier is computed from it at each call and nothing is stored. Otherwise a random
 * one is taken from the user defaults, or made and put there on first use.
 */
#include "platform/store/device_identity.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <optional>
#include <random>
#include <string_view>

#include "platform/base/bytes.h"
#include "platform/base/text.h"
#include "platform/store/files.h"
#include "platform/store/sha256.h"
#include "platform/store/user_defaults.h"

namespace store {

namespace {

// This text is the HMAC key, so changing it changes every identifier derived from a machine id.
constexpr std::string_view kApplicationKey = "mindlark device identity 1";
constexpr std::string_view kStoredIdentityKey = "mindlark_device_identity";
constexpr std::size_t kIdentityBytes = 20;
constexpr std::size_t kMachineIdLength = 32;

const std::array<std::filesystem::path, 2> kMachineIdFiles = {"/etc/machine-id", "/var/lib/dbus/machine-id"};

bool isMachineId(std::string_view text) {
  return text.size() == kMachineIdLength &&
         std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Files are tried in order, and one that cannot be read or holds no valid id is passed over.
// Trimming matters because the usual closing newline would make the text 33 characters long and
// fail the length check.
std::optional<std::string> readMachineId(std::span<const std::filesystem::path> files) {
  for (const auto& file : files) {
    const auto bytes = readFile(file);
    if (!bytes) continue;
    const std::string_view text = base::trim(base::viewOf(*bytes));
    if (isMachineId(text)) return std::string(text);
  }
  return std::nullopt;
}

std::string randomIdentity() {
  std::random_device entropy;
  std::array<std::uint8_t, kIdentityBytes> bytes{};
  // Each call to the entropy source gives a wider integer, of which only the low eight bits are
  // kept.
  for (auto& byte : bytes) byte = static_cast<std::uint8_t>(entropy());
  return toHex(bytes);
}

// Made and stored once; the lock keeps two first callers from making two.
std::string storedRandomIdentity(UserDefaults& store) {
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  if (auto stored = store.text(kStoredIdentityKey)) return *stored;
  std::string identity = randomIdentity();
  store.setText(kStoredIdentityKey, identity);
  store.synchronise();
  return identity;
}

}  // namespace

std::string deviceIdentity(UserDefaults& store) { return deviceIdentity(store, kMachineIdFiles); }

std::string deviceIdentity(UserDefaults& store, std::span<const std::filesystem::path> machineIdFiles) {
  const auto machineId = readMachineId(machineIdFiles);
  if (!machineId) return storedRandomIdentity(store);
  const Sha256Digest digest = hmacSha256(base::bytesFromString(kApplicationKey), base::bytesFromString(*machineId));
  // The first 20 of the digest's 32 bytes give 40 hex characters, the same length as a random
  // identity.
  return toHex(std::span(digest).first(kIdentityBytes));
}

}  // namespace store
