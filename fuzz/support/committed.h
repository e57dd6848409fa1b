#pragma once

#include <initializer_list>
#include <optional>
#include <string_view>

#include "fuzz/support/fail.h"
#include "platform/base/bytes.h"
#include "platform/store/environment.h"
#include "platform/store/user_defaults.h"
#include "tests/support/app_environment.h"

namespace fuzzsupport {

// What the store holds under the key in memory, of either type, as bytes.
inline std::optional<base::Bytes> heldValue(std::string_view key) {
  const store::UserDefaults& defaults = store::userDefaults();
  if (std::optional<base::Bytes> bytes = defaults.data(key)) return bytes;
  if (std::optional<std::string> text = defaults.text(key)) return base::bytesFromString(*text);
  return std::nullopt;
}

// Checked before a reopen of the store, which commits whatever it holds as it closes and so
// would hide a write that was never committed (lost, had the application stopped there).
inline void expectCommitted(const testsupport::AppEnvironment& environment, std::initializer_list<std::string_view> keys,
                            const char* promise) {
  for (const std::string_view key : keys) {
    if (environment.committed(key) != heldValue(key)) fail(promise);
  }
}

}  // namespace fuzzsupport
