#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/xml/XMLNode.h"

// The `quiz` elements of one list (`popularity`, `newest`, a catalogue's `quizzes`) by their
// identity, built once per pass: find() answers what list.childWithAttribute("quiz",
// "identity", identity) answers (the first `quiz` child with an attribute named identity of
// that value, names and value compared without regard to case), without scanning the list.
// Holds handles on the list's tree, so it stays valid only while that list is not changed.
class QuizIdentityIndex {
 public:
  QuizIdentityIndex() = default;
  explicit QuizIdentityIndex(const xml::XMLNode& list);

  xml::XMLNode find(std::string_view identity) const;

  // Every identity the list names, lower-cased, with its first element.
  const std::unordered_map<std::string, xml::XMLNode>& elements() const { return elements_; }

 private:
  std::unordered_map<std::string, xml::XMLNode> elements_;
};

// The ranks of every quiz in the catalogue's `popularity` and `newest` lists, built once from
// the catalogue root. A rank is the content position of the list's first `quiz` element that
// names the identity; -1 when the list is missing or does not name it.
class CatalogueRanks {
 public:
  explicit CatalogueRanks(const xml::XMLNode& rootNodeMenu);

  std::int32_t popularity(std::string_view identity) const { return rankIn(popularity_, identity); }
  std::int32_t newest(std::string_view identity) const { return rankIn(newest_, identity); }

 private:
  using Ranks = std::unordered_map<std::string, std::int32_t>;

  static Ranks ranksOf(const xml::XMLNode& list);
  static std::int32_t rankIn(const Ranks& ranks, std::string_view identity);

  Ranks popularity_;
  Ranks newest_;
};
