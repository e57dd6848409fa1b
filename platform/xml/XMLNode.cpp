#include "platform/xml/XMLNode.h"

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/base/text.h"

namespace xml {

namespace {

// Comments and processing instructions are kept because they take content positions.
// Blank text is dropped (pugixml's default), which is what makes it take none.
constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_comments | pugi::parse_pi;

class SizeWriter final : public pugi::xml_writer {
 public:
  void write(const void* data, size_t size) override {
    (void)data;
    size_ += size;
  }
  std::size_t size() const { return size_; }

 private:
  std::size_t size_ = 0;
};

template <typename Buffer>
class BufferWriter final : public pugi::xml_writer {
 public:
  explicit BufferWriter(Buffer& buffer) : buffer_(buffer) {}
  void write(const void* data, size_t size) override {
    const auto* bytes = static_cast<const typename Buffer::value_type*>(data);
    buffer_.insert(buffer_.end(), bytes, bytes + size);
  }

 private:
  Buffer& buffer_;
};

// pugixml writes a carriage return in element text as it stands, which the next parse reads
// as a line feed; as a reference it reads back as itself (pugixml writes attribute values so
// already). A parse leaves a carriage return nowhere else in a tree.
class CarriageReturnEscaper final : public pugi::xml_writer {
 public:
  explicit CarriageReturnEscaper(pugi::xml_writer& out) : out_(out) {}
  void write(const void* data, size_t size) override {
    std::string_view rest(static_cast<const char*>(data), size);
    for (std::size_t at = rest.find('\r'); at != std::string_view::npos; at = rest.find('\r')) {
      out_.write(rest.data(), at);
      out_.write(kReference.data(), kReference.size());
      rest.remove_prefix(at + 1);
    }
    out_.write(rest.data(), rest.size());
  }

 private:
  static constexpr std::string_view kReference = "&#13;";
  pugi::xml_writer& out_;
};

void writeIndented(pugi::xml_node node, pugi::xml_writer& writer) {
  CarriageReturnEscaper escaper(writer);
  node.print(escaper, "  ", pugi::format_indent, pugi::encoding_utf8);
}

// Measured first, so that the buffer is made once at its size.
template <typename Buffer>
Buffer indentedText(pugi::xml_node node) {
  Buffer text;
  if (!node) return text;
  SizeWriter size;
  writeIndented(node, size);
  text.reserve(size.size());
  BufferWriter<Buffer> writer(text);
  writeIndented(node, writer);
  return text;
}

bool isElementNamed(pugi::xml_node node, std::string_view name) {
  return node.type() == pugi::node_element && base::equalsIgnoringCase(node.name(), name);
}

pugi::xml_attribute attributeAt(pugi::xml_node node, int position) {
  if (position < 0) return {};
  pugi::xml_attribute attribute = node.first_attribute();
  for (; attribute && position > 0; --position) attribute = attribute.next_attribute();
  return attribute;
}

pugi::xml_attribute attributeNamed(pugi::xml_node node, std::string_view name) {
  for (pugi::xml_attribute attribute : node.attributes()) {
    if (base::equalsIgnoringCase(attribute.name(), name)) return attribute;
  }
  return {};
}

pugi::xml_node contentAt(pugi::xml_node parent, int position) {
  if (position < 0) return {};
  for (pugi::xml_node child : parent.children()) {
    if (position-- == 0) return child;
  }
  return {};
}

XMLResults malformedAt(std::ptrdiff_t offset, std::string_view text, const char* message) {
  XMLResults results{XMLError::malformed, message, 1, 1};
  const std::string_view before = text.substr(0, std::clamp<std::ptrdiff_t>(offset, 0, std::ssize(text)));
  results.line += static_cast<int>(std::count(before.begin(), before.end(), '\n'));
  const std::size_t lineStart = before.rfind('\n');
  results.column += static_cast<int>(lineStart == std::string_view::npos ? before.size()
                                                                         : before.size() - lineStart - 1);
  return results;
}

// Whether text starts with a numeric character reference that pugixml replaces: "&#", then
// decimal digits or "x" and hexadecimal digits, then ";". Any other ampersand it keeps as
// text. The reference's code point goes to codePoint, saturated past 32 bits.
bool readNumericReference(std::string_view text, std::uint64_t& codePoint) {
  if (!text.starts_with("&#")) return false;
  text.remove_prefix(2);
  const bool hexadecimal = text.starts_with('x');
  if (hexadecimal) text.remove_prefix(1);
  const std::size_t end = text.find(';');
  if (end == 0 || end == std::string_view::npos) return false;
  const std::string_view digits = text.substr(0, end);
  const auto [last, error] =
      std::from_chars(digits.data(), digits.data() + digits.size(), codePoint, hexadecimal ? 16 : 10);
  if (last != digits.data() + digits.size()) return false;
  if (error == std::errc::result_out_of_range) codePoint = std::numeric_limits<std::uint64_t>::max();
  return true;
}

// pugixml writes a reference to U+0000 as a NUL that cuts the text short, and one to a
// surrogate or past U+10FFFF as bytes that are no UTF-8: neither could be written back and
// read again as the same document. The offset in value of the first such reference.
std::optional<std::size_t> refusedReferenceIn(std::string_view value) {
  for (std::size_t at = value.find("&#"); at != std::string_view::npos; at = value.find("&#", at + 1)) {
    std::uint64_t codePoint = 0;
    if (!readNumericReference(value.substr(at), codePoint)) continue;
    if (codePoint == 0 || (codePoint >= 0xD800 && codePoint <= 0xDFFF) || codePoint > 0x10FFFF) return at;
  }
  return std::nullopt;
}

// Walks a tree parsed with its references left as they stand.
class RefusedReferenceFinder final : public pugi::xml_tree_walker {
 public:
  bool for_each(pugi::xml_node& node) override {
    if (node.type() == pugi::node_pcdata) {
      const std::optional<std::size_t> at = refusedReferenceIn(node.value());
      if (at) found = node.offset_debug() + static_cast<std::ptrdiff_t>(*at);
    }
    for (pugi::xml_attribute attribute : node.attributes()) {
      if (!found && refusedReferenceIn(attribute.value())) found = node.offset_debug();
    }
    return !found;
  }

  // Where the refused reference is, or for one in an attribute the element that holds it.
  std::optional<std::ptrdiff_t> found;
};

// The document's offset of its first refused reference; the text has parsed already.
std::optional<std::ptrdiff_t> refusedReferenceOffset(std::string_view text) {
  pugi::xml_document unreplaced;
  unreplaced.load_buffer(text.data(), text.size(), kParseOptions & ~pugi::parse_escapes, pugi::encoding_utf8);
  RefusedReferenceFinder finder;
  unreplaced.traverse(finder);
  return finder.found;
}

// A text that references alone make blank ("&#32;") would be written back as blank text,
// which a parse drops; so it is dropped as blank text is.
class BlankTextFinder final : public pugi::xml_tree_walker {
 public:
  bool for_each(pugi::xml_node& node) override {
    const std::string_view text = node.value();
    if (node.type() == pugi::node_pcdata && text.find_first_not_of(" \t\r\n") == std::string_view::npos) {
      found.push_back(node);
    }
    return true;
  }

  std::vector<pugi::xml_node> found;
};

// pugixml reads line ends as line feeds everywhere but in processing instructions; there they
// are made so too, as XML has it, since a carriage return is written only as a reference.
class InstructionLineEndNormaliser final : public pugi::xml_tree_walker {
 public:
  bool for_each(pugi::xml_node& node) override {
    const std::string_view value = node.value();
    if (node.type() != pugi::node_pi || value.find('\r') == std::string_view::npos) return true;
    std::string normalised;
    normalised.reserve(value.size());
    for (std::size_t at = 0; at < value.size(); ++at) {
      if (value[at] != '\r') {
        normalised += value[at];
      } else if (at + 1 == value.size() || value[at + 1] != '\n') {
        normalised += '\n';
      }
    }
    node.set_value(normalised.c_str());
    return true;
  }
};

// Blank text is not kept, so every child node takes a content position.
template <typename Visit>
void forEachContent(pugi::xml_node parent, Visit visit) {
  int position = 0;
  for (pugi::xml_node child : parent.children()) visit(child, position++);
}

// Has walker visit the top-level nodes from first on, and all they hold.
void walkFrom(pugi::xml_node first, pugi::xml_tree_walker& walker) {
  for (pugi::xml_node top = first; top; top = top.next_sibling()) {
    walker.for_each(top);
    top.traverse(walker);
  }
}

void dropBlankText(pugi::xml_node first) {
  BlankTextFinder finder;
  walkFrom(first, finder);
  for (pugi::xml_node text : finder.found) text.parent().remove_child(text);
}

// The child elements of one parent, and their content positions once one is asked for.
struct ChildIndex {
  std::vector<pugi::xml_node> elements;
  std::optional<std::unordered_map<pugi::xml_node_struct*, int>> positions;
};

}  // namespace

struct XMLNode::Tree {
  pugi::xml_document document;
  // Nodes taken out of the tree are kept here rather than freed, each under its own holder
  // element, so that handles still on them read a lone subtree instead of freed memory.
  pugi::xml_node detached;
  std::unordered_map<pugi::xml_node_struct*, ChildIndex> childIndexes;

  ChildIndex& childIndexOf(pugi::xml_node parent) {
    auto [entry, isNew] = childIndexes.try_emplace(parent.internal_object());
    ChildIndex& index = entry->second;
    if (isNew) {
      for (pugi::xml_node child : parent.children()) {
        if (child.type() == pugi::node_element) index.elements.push_back(child);
      }
    }
    return index;
  }

  const std::unordered_map<pugi::xml_node_struct*, int>& positionsOf(pugi::xml_node parent) {
    ChildIndex& index = childIndexOf(parent);
    if (!index.positions) {
      index.positions.emplace();
      forEachContent(parent, [&](pugi::xml_node child, int position) {
        if (child.type() == pugi::node_element) index.positions->emplace(child.internal_object(), position);
      });
    }
    return *index.positions;
  }

  void structureChanged() { childIndexes.clear(); }

  void detach(pugi::xml_node node) {
    if (!detached) detached = document.append_child(pugi::node_element);
    detached.append_child(pugi::node_element).append_move(node);
    structureChanged();
  }
};

XMLNode::XMLNode(std::shared_ptr<Tree> tree, pugi::xml_node_struct* node) : tree_(std::move(tree)), node_(node) {}

XMLNode XMLNode::sameTree(pugi::xml_node_struct* node) const { return node ? XMLNode(tree_, node) : XMLNode(); }

XMLNode XMLNode::parseString(std::string_view text, std::string_view rootName, XMLResults* results) {
  return parseInto(std::make_shared<Tree>(), text, rootName, results);
}

XMLNode XMLNode::parseAlongside(std::string_view text, std::string_view rootName, XMLResults* results) const {
  return parseInto(isEmpty() ? std::make_shared<Tree>() : tree_, text, rootName, results);
}

XMLNode XMLNode::parseInto(std::shared_ptr<Tree> tree, std::string_view text, std::string_view rootName,
                           XMLResults* results) {
  XMLResults ignored;
  XMLResults& outcome = results ? *results : ignored;
  outcome = {};
  if (!base::isValidUtf8(text)) {
    outcome = {XMLError::invalidUtf8, "the text is not valid UTF-8"};
    return {};
  }
  pugi::xml_document& document = tree->document;
  const pugi::xml_node before = document.last_child();
  // The buffer is copied either way; a fresh tree is loaded, a tree in use takes the text
  // behind what it holds.
  const pugi::xml_parse_result parsed =
      before ? document.append_buffer(text.data(), text.size(), kParseOptions, pugi::encoding_utf8)
             : document.load_buffer(text.data(), text.size(), kParseOptions, pugi::encoding_utf8);
  const pugi::xml_node first = before ? before.next_sibling() : document.first_child();
  const auto refuse = [&](XMLResults why) {
    outcome = std::move(why);
    while (pugi::xml_node added = before ? before.next_sibling() : document.first_child()) document.remove_child(added);
    return XMLNode();
  };
  if (parsed.status == pugi::status_no_document_element) return refuse({XMLError::noElement, parsed.description()});
  if (!parsed) return refuse(malformedAt(parsed.offset, text, parsed.description()));
  if (text.find("&#") != std::string_view::npos) {
    if (const std::optional<std::ptrdiff_t> offset = refusedReferenceOffset(text)) {
      return refuse(malformedAt(*offset, text, "character reference to U+0000, a surrogate or past U+10FFFF"));
    }
    dropBlankText(first);
  }
  if (text.find('\r') != std::string_view::npos) {
    InstructionLineEndNormaliser normaliser;
    walkFrom(first, normaliser);
  }
  for (pugi::xml_node top = first; top; top = top.next_sibling()) {
    if (isElementNamed(top, rootName)) return XMLNode(std::move(tree), top.internal_object());
  }
  return refuse({XMLError::rootNotFound, "no root element named \"" + std::string(rootName) + "\""});
}

std::string XMLNode::name() const { return pugi::xml_node(node_).name(); }

XMLNode XMLNode::childNode(std::string_view name, int n) const {
  int matchesToSkip = std::max(n, 0);
  for (pugi::xml_node child : pugi::xml_node(node_).children()) {
    if (isElementNamed(child, name) && matchesToSkip-- == 0) return sameTree(child.internal_object());
  }
  return {};
}

XMLNode XMLNode::nextSibling(std::string_view name) const {
  const pugi::xml_node node(node_);
  if (node.parent().type() == pugi::node_document) return {};
  for (pugi::xml_node sibling = node.next_sibling(); sibling; sibling = sibling.next_sibling()) {
    if (isElementNamed(sibling, name)) return sameTree(sibling.internal_object());
  }
  return {};
}

XMLNode XMLNode::childNodeAt(int index) const {
  if (isEmpty() || index < 0) return {};
  const std::vector<pugi::xml_node>& elements = tree_->childIndexOf(pugi::xml_node(node_)).elements;
  return index < std::ssize(elements) ? sameTree(elements[index].internal_object()) : XMLNode();
}

int XMLNode::childCount() const {
  if (isEmpty()) return 0;
  return static_cast<int>(tree_->childIndexOf(pugi::xml_node(node_)).elements.size());
}

XMLNode XMLNode::childWithAttribute(std::string_view tag, std::string_view attributeName,
                                    std::string_view attributeValue) const {
  for (pugi::xml_node child : pugi::xml_node(node_).children()) {
    if (!isElementNamed(child, tag)) continue;
    for (pugi::xml_attribute attribute : child.attributes()) {
      if (base::equalsIgnoringCase(attribute.name(), attributeName) &&
          base::equalsIgnoringCase(attribute.value(), attributeValue)) {
        return sameTree(child.internal_object());
      }
    }
  }
  return {};
}

int XMLNode::positionOfChild(const XMLNode& child) const {
  if (isEmpty() || child.isEmpty() || child.tree_ != tree_) return -1;
  const auto& positions = tree_->positionsOf(pugi::xml_node(node_));
  const auto found = positions.find(child.node_);
  return found == positions.end() ? -1 : found->second;
}

void XMLNode::forEachChild(std::string_view name,
                           const std::function<void(const XMLNode& child, int position)>& visit) const {
  if (isEmpty()) return;
  forEachContent(pugi::xml_node(node_), [&](pugi::xml_node child, int position) {
    if (isElementNamed(child, name)) visit(sameTree(child.internal_object()), position);
  });
}

int XMLNode::attributeCount() const {
  const auto attributes = pugi::xml_node(node_).attributes();
  return static_cast<int>(std::distance(attributes.begin(), attributes.end()));
}

std::string XMLNode::attributeName(int position) const { return attributeAt(pugi::xml_node(node_), position).name(); }

std::string XMLNode::attributeValue(int position) const {
  return attributeAt(pugi::xml_node(node_), position).value();
}

std::string XMLNode::attributeValue(std::string_view name) const {
  return attributeNamed(pugi::xml_node(node_), name).value();
}

std::string_view XMLNode::attributeNameView(int position) const {
  return attributeAt(pugi::xml_node(node_), position).name();
}

std::string_view XMLNode::attributeValueView(int position) const {
  return attributeAt(pugi::xml_node(node_), position).value();
}

XMLNode XMLNode::addChild(const XMLNode& child, int position) {
  if (isEmpty() || child.isEmpty()) return {};
  pugi::xml_node parent(node_);
  const pugi::xml_node moved(child.node_);
  const pugi::xml_node before = contentAt(parent, position);
  if (before == moved) return child;
  pugi::xml_node added;
  if (child.tree_ == tree_) {
    added = before ? parent.insert_move_before(moved, before) : parent.append_move(moved);
  } else {
    added = before ? parent.insert_copy_before(moved, before) : parent.append_copy(moved);
    if (added) child.tree_->detach(moved);
  }
  tree_->structureChanged();
  return sameTree(added.internal_object());
}

bool XMLNode::updateAttribute(std::string_view newValue, std::string_view newName, std::string_view oldName) {
  if (isEmpty() || newName.empty()) return false;
  pugi::xml_node node(node_);
  const std::string name(newName);
  const std::string value(newValue);
  pugi::xml_attribute attribute = attributeNamed(node, oldName);
  if (!attribute) attribute = node.append_attribute(name.c_str());
  return attribute.set_name(name.c_str()) && attribute.set_value(value.data(), value.size());
}

void XMLNode::deleteNode() {
  if (isEmpty()) return;
  tree_->detach(pugi::xml_node(node_));
  release();
}

void XMLNode::release() {
  tree_.reset();
  node_ = nullptr;
}

std::string XMLNode::toIndentedString() const { return indentedText<std::string>(pugi::xml_node(node_)); }

base::Bytes XMLNode::toIndentedBytes() const { return indentedText<base::Bytes>(pugi::xml_node(node_)); }

}  // namespace xml
