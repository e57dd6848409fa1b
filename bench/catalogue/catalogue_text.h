#pragma once

#include <algorithm>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "Classes/UIViewMenu.h"
#include "platform/xml/XMLNode.h"

// Catalogue documents of many quizzes for the catalogue benchmarks, styled by the first-run
// catalogue's skin, with the quizzes' addresses on the given origin.
namespace cataloguebench {

inline std::string resourceText(const std::string& name) {
  std::ifstream file(std::string(MINDLARK_SOURCE_DIR) + "/resources/" + name, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

inline std::string bundledSkin() {
  return xml::XMLNode::parseString(resourceText("Menu.xml"), TAG_MENU).childNode("ui").toIndentedString();
}

inline std::string identityOf(int index) { return "quiz_" + std::to_string(index); }

inline std::string address(std::string_view origin, int index, const char* what) {
  return std::string(origin) + "/quizzes/" + identityOf(index) + "_" + what;
}

// quizzes[first, first + count), each at the version its function gives; both lists name
// them in an order of their own.
inline std::string catalogueText(std::string_view origin, std::string_view version, int first, int count,
                                 const std::function<int(int)>& versionOf) {
  std::string text = "<menu version=\"" + std::string(version) + "\">\n" + bundledSkin() + "<quizzes>\n";
  std::vector<int> indexes;
  for (int index = first; index < first + count; ++index) {
    indexes.push_back(index);
    text += "  <quiz identity=\"" + identityOf(index) + "\" version=\"" + std::to_string(versionOf(index)) +
            "\" name=\"Quiz number " + std::to_string(index) +
            "\" description=\"A quiz of ten questions on a subject of its own, number " + std::to_string(index) +
            ".\" icon=\"" + address(origin, index, "icon.png") + "\" settings=\"" +
            address(origin, index, "settings.xml") + "\" quiz=\"" + address(origin, index, "quiz.xml") + "\"/>\n";
  }
  text += "</quizzes>\n";
  std::mt19937 random(7);
  for (const char* list : {"popularity", "newest"}) {
    std::shuffle(indexes.begin(), indexes.end(), random);
    text += "<" + std::string(list) + ">\n";
    // A few quizzes are left out of each list, so that some rank -1.
    for (std::size_t i = 0; i + 50 < indexes.size(); ++i) {
      text += "  <quiz identity=\"" + identityOf(indexes[i]) + "\"/>\n";
    }
    text += "</" + std::string(list) + ">\n";
  }
  return text + "</menu>\n";
}

// The download the benchmarks merge: it drops the first 1% of the stored quizzes, adds as
// many new ones and changes every twentieth.
inline std::string receivedCatalogueText(std::string_view origin, int storedCount) {
  return catalogueText(origin, "2", storedCount / 100, storedCount,
                       [](int index) { return index % 20 == 0 ? 2 : 1; });
}

}  // namespace cataloguebench
