// Property lists in either form, as the ad engine reads its replies. Of what parses, the
// readings take any value, both writers write it, and the binary form reads back as the
// same list.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "fuzz/support/fail.h"
#include "platform/plist/property_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::optional<plist::Value> list = plist::parse(base::Bytes(data, data + size));
  if (!list) return 0;
  if (const plist::Dictionary* entries = list->as<plist::Dictionary>()) {
    for (const auto& [key, value] : *entries) {
      plist::readInteger(*list, key);
      plist::readYesNo(*list, key);
    }
  }
  plist::toXml(*list);
  const base::Bytes binary = plist::toBinary(*list);
  const std::optional<plist::Value> reread = plist::parse(binary);
  if (!reread) fuzzsupport::fail("a list read in reads back from the binary form");
  // Compared as written, so that a NaN counts as itself.
  if (plist::toBinary(*reread) != binary) fuzzsupport::fail("a list reads back from the binary form as itself");
  return 0;
}
