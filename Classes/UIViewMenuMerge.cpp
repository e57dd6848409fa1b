#include <string>

#include "Classes/QuizIdentityIndex.h"
#include "Classes/UIViewMenu.h"
#include "platform/store/user_defaults.h"

namespace {

constexpr std::string_view kSkin = "ui";
constexpr std::string_view kQuizzes = "quizzes";
constexpr std::string_view kPopularity = "popularity";
constexpr std::string_view kNewest = "newest";

constexpr int kIdentity = 0;
constexpr int kVersion = 1;
constexpr int kResourceAddresses[] = {4, 5, 6};  // icon, settings document, quiz document

// The reply's section, when it carries one, takes the place of the stored one, behind the
// stored sections that stay. A stored catalogue may hold a section twice (a reply stored as
// received); readers take the first, so every stored one goes, or one left would be read in
// place of the new one.
void replaceSection(xml::XMLNode& stored, const xml::XMLNode& received, std::string_view name) {
  const xml::XMLNode section = received.childNode(name);
  if (section.isEmpty()) return;
  for (xml::XMLNode old = stored.childNode(name); !old.isEmpty(); old = stored.childNode(name)) old.deleteNode();
  stored.addChild(section, -1);
}

// A stored quiz that the reply drops loses its ping day and its resources; one whose version
// changed loses its resources, under its stored addresses, so that they are fetched again.
void dropStaleResources(const xml::XMLNode& storedQuizzes, const xml::XMLNode& receivedQuizzes,
                        store::DefaultsChanges& changes) {
  const QuizIdentityIndex received(receivedQuizzes);
  const int count = storedQuizzes.childCount();
  for (int index = 0; index < count; ++index) {
    const xml::XMLNode quiz = storedQuizzes.childNodeAt(index);
    const std::string_view identity = quiz.attributeValueView(kIdentity);
    const xml::XMLNode& match = received.find(identity).element;
    if (match.isEmpty()) changes.remove(std::string(KEY_QUIZ_POPULARITY).append(identity));
    if (match.isEmpty() || quiz.attributeValueView(kVersion) != match.attributeValueView(kVersion)) {
      for (const int position : kResourceAddresses) changes.remove(quiz.attributeValueView(position));
    }
  }
}

}  // namespace

UIViewMenu::MergedMenu UIViewMenu::mergeMenu(xml::XMLNode stored, const xml::XMLNode& received,
                                             store::DefaultsChanges& changes) {
  // A reply root without attributes names no version: the stored one stays.
  std::optional<std::string> version;
  if (received.attributeCount() > 0) {
    version = received.attributeValue(0);
    if (stored.attributeValue(0) != *version) {
      stored.updateAttribute(*version, received.attributeName(0), stored.attributeName(0));
    }
  }

  replaceSection(stored, received, kSkin);
  if (!received.childNode(kQuizzes).isEmpty()) {
    dropStaleResources(stored.childNode(kQuizzes), received.childNode(kQuizzes), changes);
    replaceSection(stored, received, kQuizzes);
  }
  replaceSection(stored, received, kPopularity);
  replaceSection(stored, received, kNewest);

  return {stored.toIndentedBytes(), std::move(version)};
}
