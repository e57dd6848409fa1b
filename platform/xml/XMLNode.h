#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/base/bytes.h"
#include "platform/xml/XMLResults.h"

namespace pugi {
struct xml_node_struct;
}

namespace xml {

// A handle on one element of a parsed tree. Handles are cheap values: copying one shares the
// tree, and the tree lives as long as any handle on it, so a child may outlive the root it was
// found from. The empty node (a default-constructed handle) is a valid value: every lookup on
// it answers the empty node, the empty text, 0, or -1 for a position, and every change to it
// does nothing, so lookups chain without checks.
//
// Element and attribute names compare without regard to ASCII letter case. Attribute values
// are taken as the XML reader gives them (references replaced), never trimmed.
//
// "Content" of an element means its child elements, comments, processing instructions,
// CDATA sections and runs of text that are not blank; blank text is not kept when a document
// is parsed, so it never counts. Content positions count from 0 in document order.
//
// A tree and every handle on it belong to one thread at a time: lookups fill a per-tree cache
// that makes index and position lookups constant time after the first one on a parent.
class XMLNode {
 public:
  XMLNode() = default;

  // Parses UTF-8 text and answers its top-level element named rootName (an XML declaration,
  // comments and a byte-order mark ahead of it are passed over); the empty node when the text
  // is not valid UTF-8, does not parse, or has no such element. results, when given, says why.
  // A character reference to U+0000, to a surrogate or past U+10FFFF does not parse: it
  // could not be written back and read again.
  static XMLNode parseString(std::string_view text, std::string_view rootName, XMLResults* results = nullptr);
  // As parseString, into the tree that holds this node (a new tree when this is the empty
  // node): the two documents then share one life, and addChild between them moves a node
  // rather than copying it.
  XMLNode parseAlongside(std::string_view text, std::string_view rootName, XMLResults* results = nullptr) const;

  bool isEmpty() const { return node_ == nullptr; }
  std::string name() const;

  // The n-th child element named name, counted from 0 among the children of that name only;
  // an n below 0 gives the first, an n past the last gives the empty node.
  XMLNode childNode(std::string_view name, int n = 0) const;

  // The next element named name after this one among its parent's children, or the empty
  // node. The step looks at the list as it is when the step is taken: an element added behind
  // this one during a walk is met, one added before it is not. Take the next handle before
  // moving or deleting the current node, since a node taken out of its parent has no siblings.
  // A top-level element has no siblings either.
  XMLNode nextSibling(std::string_view name) const;

  // The child element at index among all child elements, whatever their names, from 0; the
  // empty node for an index below 0 or past the last.
  XMLNode childNodeAt(int index) const;
  int childCount() const;

  // The first child element named tag that has an attribute named attributeName whose value
  // equals attributeValue; tag, attribute name and value all compare without regard to case.
  XMLNode childWithAttribute(std::string_view tag, std::string_view attributeName,
                             std::string_view attributeValue) const;

  // The content position of child among this element's content; -1 when either node is empty
  // or child is not a child of this element.
  int positionOfChild(const XMLNode& child) const;

  // Calls visit with each child element named name, in document order, and its content
  // position: one walk, where childNode and positionOfChild would look each one up.
  void forEachChild(std::string_view name, const std::function<void(const XMLNode& child, int position)>& visit) const;

  // Attributes by their position in the element, from 0; past the last, below 0 and on the
  // empty node the name and value are the empty text.
  int attributeCount() const;
  std::string attributeName(int position) const;
  std::string attributeValue(int position) const;
  // The value of the first attribute named name, or the empty text.
  std::string attributeValue(std::string_view name) const;
  // The same texts without a copy: valid while this element's tree lives and the attribute
  // is not changed.
  std::string_view attributeNameView(int position) const;
  std::string_view attributeValueView(int position) const;

  // Takes child out of its parent, in this tree or another one, and places it before the
  // content now at position; at the end when position is below 0 or not below the content
  // count. Answers the node at its new place, or the empty node when either node is empty or
  // child is this element or one of its ancestors (nothing changes then). A node that comes
  // from another tree is copied into this one: the handles on the original, child among them,
  // then see a detached subtree that is still safe to read; use the answered handle instead.
  XMLNode addChild(const XMLNode& child, int position = -1);

  // The first attribute named oldName takes newName and newValue; when there is none, an
  // attribute newName="newValue" is added after the others. Answers false, and changes
  // nothing, on the empty node or for an empty newName (it could not be written back).
  bool updateAttribute(std::string_view newValue, std::string_view newName, std::string_view oldName);

  // Takes this element with everything it holds out of its parent; the handle becomes empty.
  // Other handles on the deleted subtree stay safe to read until the tree is released.
  void deleteNode();

  // Drops this handle's share of the tree (the tree is freed with its last handle); the
  // handle becomes empty.
  void release();

  // This element and everything it holds as indented UTF-8 XML text, without a declaration;
  // parsing it gives the same tree. The empty text for the empty node.
  std::string toIndentedString() const;
  // The same text as bytes, in a buffer of exactly its length: a document of tens of
  // megabytes is written without spare room or a copy.
  base::Bytes toIndentedBytes() const;

 private:
  struct Tree;

  XMLNode(std::shared_ptr<Tree> tree, pugi::xml_node_struct* node);
  static XMLNode parseInto(std::shared_ptr<Tree> tree, std::string_view text, std::string_view rootName,
                           XMLResults* results);
  XMLNode sameTree(pugi::xml_node_struct* node) const;

  std::shared_ptr<Tree> tree_;
  pugi::xml_node_struct* node_ = nullptr;
};

}  // namespace xml
