/*
 * Fills a hash map in one walk over the list's quiz elements and answers each lookup from it, with
 * one shared empty entry standing for every miss.
 */
#include "Classes/QuizIdentityIndex.h"

#include "platform/base/text.h"

namespace {

constexpr std::string_view kQuizTag = "quiz";
constexpr std::string_view kIdentityAttribute = "identity";

const QuizIdentityIndex::Entry kNoEntry;

}  // namespace

// Must agree with CaseFoldedEqual: "Abc" and "ABC" count as equal, so they need the same hash or a
// lookup could miss.
std::size_t QuizIdentityIndex::CaseFoldedHash::operator()(std::string_view text) const {
  return base::hashIgnoringCase(text);
}

bool QuizIdentityIndex::CaseFoldedEqual::operator()(std::string_view a, std::string_view b) const {
  return base::equalsIgnoringCase(a, b);
}

QuizIdentityIndex::QuizIdentityIndex(const xml::XMLNode& list) {
  list.forEachChild(kQuizTag, [this](const xml::XMLNode& element, int position) {
    // Any attribute named identity may make the match, as in childWithAttribute; the first
    // element to name an identity keeps it.
    const int attributes = element.attributeCount();
    for (int index = 0; index < attributes; ++index) {
      if (base::equalsIgnoringCase(element.attributeNameView(index), kIdentityAttribute)) {
        entries_.try_emplace(element.attributeValueView(index), Entry{element, position});
      }
    }
  });
}

// The reference points into the map or at kNoEntry, so a caller tests for a miss by position -1.
const QuizIdentityIndex::Entry& QuizIdentityIndex::find(std::string_view identity) const {
  const auto found = entries_.find(identity);
  return found == entries_.end() ? kNoEntry : found->second;
}
