/*
 * Checks the scan that judges from the text alone, without parsing, whether XML containers nest
 * within a limit.
 */
#include "platform/plist/shape.h"

#include <gtest/gtest.h>

namespace {

TEST(PlistShape, XmlNestingCountsOnlyContainersThatHoldSomething) {
  // With a limit of 1, two open containers pass and a third fails. Self-closed tags add no level,
  // stray closing tags earn no credit, and tags inside a comment count too.
  const std::pair<const char*, bool> cases[] = {
      {"<plist><array><dict></dict></array></plist>", true},
      {"<plist><array><dict/><array/><dict /><array><dict/></array></array></plist>", true},
      {"<plist><array><dict><key>a</key><array></array></dict></array></plist>", false},
      {"<plist><array>\n<array\n>\n<dict\tversion='1'><key>k</key></dict></array></array></plist>", false},
      {"<plist><arrays><dictionary><array><dict></dict></array></dictionary></arrays></plist>", true},
      {"<plist><array></array><array></array><array><array></array></array></plist>", true},
      {"</array></array><plist><array><array><array>", false},
      {"<plist><!-- <array><array><array> --><array/></plist>", false},
      {"<plist><array><dict", true},
  };
  for (const auto& [text, within] : cases) {
    EXPECT_EQ(plist::xmlNestingIsWithin(text, 1), within) << text;
  }
}

}  // namespace
