#include "Classes/QuizIdentityIndex.h"

#include "platform/base/text.h"

namespace {

constexpr std::string_view kQuizTag = "quiz";
constexpr std::string_view kIdentityAttribute = "identity";

}  // namespace

QuizIdentityIndex::QuizIdentityIndex(const xml::XMLNode& list) {
  // Sibling steps walk the list once; no index of all its children is needed.
  for (xml::XMLNode element = list.childNode(kQuizTag); !element.isEmpty(); element = element.nextSibling(kQuizTag)) {
    // Any attribute named identity may make the match, as in childWithAttribute; the first
    // element to name an identity keeps it.
    const int attributes = element.attributeCount();
    for (int position = 0; position < attributes; ++position) {
      if (base::equalsIgnoringCase(element.attributeName(position), kIdentityAttribute)) {
        elements_.try_emplace(base::toLowerAscii(element.attributeValue(position)), element);
      }
    }
  }
}

xml::XMLNode QuizIdentityIndex::find(std::string_view identity) const {
  const auto found = elements_.find(base::toLowerAscii(identity));
  return found == elements_.end() ? xml::XMLNode() : found->second;
}
