#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/xml/XMLNode.h"

// The `quiz` elements of one list (a catalogue's `quizzes`) by their identity, built in one
// walk: find() answers what list.childWithAttribute("quiz", "identity", identity) answers
// (the first `quiz` child with an attribute named identity of that value, names and value
// compared without regard to ASCII case), without scanning the list for every quiz. Holds
// handles on the list's tree: valid while the list is not changed.
class QuizIdentityIndex {
 public:
  explicit QuizIdentityIndex(const xml::XMLNode& list);

  xml::XMLNode find(std::string_view identity) const;

 private:
  std::unordered_map<std::string, xml::XMLNode> elements_;
};
