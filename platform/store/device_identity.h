#pragma once

#include <filesystem>
#include <span>
#include <string>

namespace store {

class UserDefaults;

// The device's identifier for this application: 40 lower-case hexadecimal characters, the
// same at every call and every start on this machine. It is derived from the machine id
// with a keyed hash under an application-specific key, so it cannot be traced back to the
// machine id nor matched with other applications' identifiers. Without a readable machine
// id, a random identifier is made once and kept in the store. Safe from any thread.
std::string deviceIdentity(UserDefaults& store);

// The same, reading the machine id from the first of these files that holds one.
std::string deviceIdentity(UserDefaults& store, std::span<const std::filesystem::path> machineIdFiles);

}  // namespace store
