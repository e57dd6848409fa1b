#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_map>

#include "platform/xml/XMLNode.h"

// The `quiz` elements of one list (a catalogue's `quizzes`, `popularity` or `newest`) by
// their identity, with their content positions, built in one walk: find() answers what
// list.childWithAttribute("quiz", "identity", identity) answers (the first `quiz` child
// with an attribute named identity of that value, names and value compared without regard
// to ASCII case), and the position that list.positionOfChild gives it, without scanning the
// list for every quiz. Keys are the identities as the list's tree holds them: valid while
// the list is not changed.
class QuizIdentityIndex {
 public:
  struct Entry {
    xml::XMLNode element;
    // -1 for no element.
    std::int32_t position = -1;
  };

  explicit QuizIdentityIndex(const xml::XMLNode& list);

  const Entry& find(std::string_view identity) const;

 private:
  struct CaseFoldedHash {
    std::size_t operator()(std::string_view text) const;
  };
  struct CaseFoldedEqual {
    bool operator()(std::string_view a, std::string_view b) const;
  };

  std::unordered_map<std::string_view, Entry, CaseFoldedHash, CaseFoldedEqual> entries_;
};
