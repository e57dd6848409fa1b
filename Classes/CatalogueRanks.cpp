/*
 * Turns a catalogue list into hash maps keyed by lower-cased identity, so later questions about a
 * quiz need no walk of the list. QuizIdentityIndex maps each identity to an element handle, while
 * CatalogueRanks stores plain positions, one map per list, filled in its constructor. Lookups
 * lower-case their argument the same way the keys were made, so both sides must change together.
 */
#include "Classes/CatalogueRanks.h"

#include "platform/base/text.h"

namespace {

constexpr std::string_view kQuizTag = "quiz";
constexpr std::string_view kIdentityAttribute = "identity";

}  // namespace

QuizIdentityIndex::QuizIdentityIndex(const xml::XMLNode& list) {
  const int count = list.childCount();
  for (int index = 0; index < count; ++index) {
    const xml::XMLNode element = list.childNodeAt(index);
    if (!base::equalsIgnoringCase(element.name(), kQuizTag)) continue;
    // Any attribute named identity may make the match, as in childWithAttribute; the first
    // element to name an identity keeps it.
    const int attributes = element.attributeCount();
    for (int position = 0; position < attributes; ++position) {
      if (base::equalsIgnoringCase(element.attributeName(position), kIdentityAttribute)) {
        // An element with two identity attributes is entered under both values. With "Ab" on one
        // element and "AB" on a later one, both become "ab" and the later insertion does nothing.
        elements_.try_emplace(base::toLowerAscii(element.attributeValue(position)), element);
      }
    }
  }
}

xml::XMLNode QuizIdentityIndex::find(std::string_view identity) const {
  const auto found = elements_.find(base::toLowerAscii(identity));
  return found == elements_.end() ? xml::XMLNode() : found->second;
}

CatalogueRanks::CatalogueRanks(const xml::XMLNode& rootNodeMenu)
    : popularity_(ranksOf(rootNodeMenu.childNode("popularity"))), newest_(ranksOf(rootNodeMenu.childNode("newest"))) {}

CatalogueRanks::Ranks CatalogueRanks::ranksOf(const xml::XMLNode& list) {
  Ranks ranks;
  for (const auto& [identity, element] : QuizIdentityIndex(list).elements()) {
    ranks.emplace(identity, list.positionOfChild(element));
  }
  return ranks;
}

std::int32_t CatalogueRanks::rankIn(const Ranks& ranks, std::string_view identity) {
  const auto found = ranks.find(base::toLowerAscii(identity));
  return found == ranks.end() ? -1 : found->second;
}
