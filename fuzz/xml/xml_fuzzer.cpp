// The XML kit over any text. Whatever it accepts it writes back as text that it accepts
// again and writes the same way, also after the changes the catalogue merge makes (moving
// a child, copying one in from another tree, deleting one, renaming and setting an
// attribute); handles on deleted nodes stay readable.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/support/fail.h"
#include "platform/xml/XMLNode.h"

namespace {

using fuzzsupport::fail;
using xml::XMLNode;

// The roots the application asks for.
constexpr std::string_view kRootNames[] = {"menu", "settings", "quiz", "server"};

// Deep enough for every document the application reads; the walk stops there so that the
// harness itself cannot exhaust the stack.
constexpr int kWalkDepth = 64;

// Every lookup the application makes, over the whole tree.
void readAll(const XMLNode& node, int depth = 0) {
  for (int position = 0; position < node.attributeCount(); ++position) {
    if (node.attributeName(position).empty()) fail("an attribute of a parsed element has a name");
    node.attributeValue(position);
  }
  const int count = node.childCount();
  for (int index = 0; index < count; ++index) {
    const XMLNode child = node.childNodeAt(index);
    if (child.isEmpty() || node.positionOfChild(child) < index) fail("each child element has a content position");
    if (depth < kWalkDepth) readAll(child, depth + 1);
  }
  const XMLNode first = node.childNodeAt(0);
  node.childNode(first.name(), 1).nextSibling(first.name());
  node.childWithAttribute(first.name(), first.attributeName(0), first.attributeValue(0));
}

void expectWritesBack(const XMLNode& root) {
  const std::string written = root.toIndentedString();
  xml::XMLResults results;
  const XMLNode reread = XMLNode::parseString(written, root.name(), &results);
  if (reread.isEmpty()) fail("what the kit writes, it reads again");
  if (reread.toIndentedString() != written) fail("what the kit reads again, it writes the same way");
}

void change(XMLNode& root, std::string_view text) {
  const int count = root.childCount();
  if (count == 0) return;
  root.addChild(root.childNodeAt(0), -1);
  const XMLNode other = XMLNode::parseString(text, root.name());
  root.addChild(other.childNodeAt(count - 1), 0);
  XMLNode deleted = root.childNodeAt(count / 2);
  const XMLNode kept = deleted;
  deleted.deleteNode();
  readAll(kept);
  XMLNode last = root.childNodeAt(root.childCount() - 1);
  const std::string name = last.attributeName(0).empty() ? "identity" : last.attributeName(0);
  last.updateAttribute(root.attributeValue(0), name, last.attributeName(last.attributeCount() - 1));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const std::string_view rootName : kRootNames) {
    XMLNode root = XMLNode::parseString(text, rootName);
    if (root.isEmpty()) continue;
    readAll(root);
    expectWritesBack(root);
    change(root, text);
    readAll(root);
    expectWritesBack(root);
  }
  return 0;
}
