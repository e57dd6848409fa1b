#include "Classes/CatalogueRankIndex.h"

#include "platform/base/text.h"

namespace {

constexpr std::string_view kListElement = "quiz";
constexpr std::string_view kIdentityAttribute = "identity";

}  // namespace

CatalogueRankIndex::CatalogueRankIndex(const xml::XMLNode& list) {
  const int count = list.childCount();
  for (int index = 0; index < count; ++index) {
    const xml::XMLNode child = list.childNodeAt(index);
    if (!base::equalsIgnoringCase(child.name(), kListElement)) continue;
    // Any identity attribute of the element matches, as a lookup by attribute value does.
    const int attributes = child.attributeCount();
    for (int position = 0; position < attributes; ++position) {
      if (!base::equalsIgnoringCase(child.attributeName(position), kIdentityAttribute)) continue;
      // The first element that names an identity keeps it.
      ranks_.try_emplace(base::toLowerAscii(child.attributeValue(position)), list.positionOfChild(child));
    }
  }
}

std::int32_t CatalogueRankIndex::rankOf(std::string_view identity) const {
  const auto found = ranks_.find(base::toLowerAscii(identity));
  return found == ranks_.end() ? -1 : found->second;
}
