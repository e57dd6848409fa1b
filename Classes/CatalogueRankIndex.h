#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/xml/XMLNode.h"

// The ranks of one ordering list of the catalogue (its popularity or newest element), built
// in one walk of the list so that ranking every quiz costs no scan of the list per quiz.
// A quiz's rank is the content position of the list's first quiz element with an identity
// attribute equal to the quiz's identity (element name, attribute name and value compared
// without regard to ASCII case); -1 when the list has none or is the empty node. Build one
// index per list each time the entries are ranked: it copies what it needs and keeps no
// handle on the document.
class CatalogueRankIndex {
 public:
  explicit CatalogueRankIndex(const xml::XMLNode& list);

  std::int32_t rankOf(std::string_view identity) const;

 private:
  std::unordered_map<std::string, std::int32_t> ranks_;
};
