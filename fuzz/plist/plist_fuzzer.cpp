// Property lists in either form, as the ad engine reads its replies. Of what parses, the
// readings take any value, both writers write it, and the binary form reads back as the
// same list.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "fuzz/support/fail.h"
#include "platform/plist/property_list.h"

namespace {

// As Value's own equality, but a NaN equals itself.
bool same(const plist::Value& a, const plist::Value& b) {
  const double* realA = a.as<double>();
  const double* realB = b.as<double>();
  if (realA != nullptr && realB != nullptr) return *realA == *realB || (std::isnan(*realA) && std::isnan(*realB));
  const plist::Array* arrayA = a.as<plist::Array>();
  const plist::Array* arrayB = b.as<plist::Array>();
  if (arrayA != nullptr && arrayB != nullptr) return std::ranges::equal(*arrayA, *arrayB, same);
  const plist::Dictionary* entriesA = a.as<plist::Dictionary>();
  const plist::Dictionary* entriesB = b.as<plist::Dictionary>();
  if (entriesA != nullptr && entriesB != nullptr) {
    return std::ranges::equal(*entriesA, *entriesB,
                              [](const auto& x, const auto& y) { return x.first == y.first && same(x.second, y.second); });
  }
  return a == b;
}

}  // namespace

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
  // Not compared as written: libplist's writer shares equal data objects or not depending on
  // where they lie in memory.
  const std::optional<plist::Value> reread = plist::parse(plist::toBinary(*list));
  if (!reread) fuzzsupport::fail("a list read in reads back from the binary form");
  if (!same(*reread, *list)) fuzzsupport::fail("a list reads back from the binary form as itself");
  return 0;
}
