#include "platform/plist/shape.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/base/text.h"

namespace plist {

namespace {

constexpr std::size_t kHeaderSize = 8;
constexpr std::size_t kTrailerSize = 32;

std::uint64_t readBigEndian(const std::uint8_t* at, std::size_t size) {
  std::uint64_t number = 0;
  for (std::size_t i = 0; i < size; ++i) number = (number << 8) | at[i];
  return number;
}

class ObjectTable {
 public:
  static std::optional<ObjectTable> read(const base::Bytes& bytes);

  std::uint64_t objectCount() const { return objectCount_; }
  std::uint64_t topObject() const { return topObject_; }

  // The objects a container refers to (a dictionary's keys and values alike), nothing for
  // any other object, nullopt when the object does not fit in the list or is a dictionary
  // with a key that libplist could not hand over.
  std::optional<std::vector<std::uint64_t>> referencesOf(std::uint64_t object) const;

 private:
  // An object that holds a count of units: data, texts and containers.
  struct Counted {
    std::uint64_t count = 0;
    std::uint64_t contentStart = 0;
  };

  explicit ObjectTable(const base::Bytes& bytes) : bytes_(bytes) {}

  // Where the object begins, nullopt when that is outside the objects.
  std::optional<std::uint64_t> offsetOf(std::uint64_t object) const;
  unsigned kindAt(std::uint64_t offset) const { return bytes_[offset] >> 4; }
  // The count of the counted object at offset and where its units begin, nullopt when they
  // do not fit in the list.
  std::optional<Counted> countedAt(std::uint64_t offset) const;
  // libplist hands a key over as a C string and asserts that it holds no NUL character, so
  // only a text without one is a usable key.
  bool isKeyWithoutNul(std::uint64_t object) const;

  const base::Bytes& bytes_;
  std::size_t offsetSize_ = 0;
  std::size_t referenceSize_ = 0;
  std::uint64_t objectCount_ = 0;
  std::uint64_t topObject_ = 0;
  std::uint64_t tableOffset_ = 0;
};

std::optional<ObjectTable> ObjectTable::read(const base::Bytes& bytes) {
  if (bytes.size() < kHeaderSize + kTrailerSize) return std::nullopt;
  const std::uint8_t* trailer = bytes.data() + bytes.size() - kTrailerSize;
  ObjectTable table(bytes);
  table.offsetSize_ = trailer[6];
  table.referenceSize_ = trailer[7];
  table.objectCount_ = readBigEndian(trailer + 8, 8);
  table.topObject_ = readBigEndian(trailer + 16, 8);
  table.tableOffset_ = readBigEndian(trailer + 24, 8);
  const std::uint64_t trailerStart = bytes.size() - kTrailerSize;
  const bool sizesFit = table.offsetSize_ >= 1 && table.offsetSize_ <= 8 && table.referenceSize_ >= 1 &&
                        table.referenceSize_ <= 8;
  if (!sizesFit || table.tableOffset_ < kHeaderSize || table.tableOffset_ > trailerStart) return std::nullopt;
  if (table.objectCount_ == 0 || table.objectCount_ > (trailerStart - table.tableOffset_) / table.offsetSize_)
    return std::nullopt;
  if (table.topObject_ >= table.objectCount_) return std::nullopt;
  return table;
}

std::optional<std::uint64_t> ObjectTable::offsetOf(std::uint64_t object) const {
  const std::uint64_t offset =
      readBigEndian(bytes_.data() + tableOffset_ + object * offsetSize_, offsetSize_);
  if (offset < kHeaderSize || offset >= tableOffset_) return std::nullopt;
  return offset;
}

std::optional<ObjectTable::Counted> ObjectTable::countedAt(std::uint64_t offset) const {
  Counted counted{bytes_[offset] & 0xFu, offset + 1};
  if (counted.count == 0xF) {
    // The count follows as an integer object of 1, 2, 4 or 8 bytes.
    const std::uint64_t at = counted.contentStart;
    if (at >= tableOffset_ || bytes_[at] >> 4 != 0x1) return std::nullopt;
    const std::size_t countSize = std::size_t{1} << (bytes_[at] & 0xF);
    if (countSize > 8 || tableOffset_ - at - 1 < countSize) return std::nullopt;
    counted.count = readBigEndian(bytes_.data() + at + 1, countSize);
    counted.contentStart = at + 1 + countSize;
  }
  return counted;
}

bool ObjectTable::isKeyWithoutNul(std::uint64_t object) const {
  constexpr unsigned kAscii = 0x5, kUtf16 = 0x6;
  const std::optional<std::uint64_t> offset = offsetOf(object);
  if (!offset || (kindAt(*offset) != kAscii && kindAt(*offset) != kUtf16)) return false;
  const std::optional<Counted> text = countedAt(*offset);
  if (!text) return false;
  const std::size_t unitSize = kindAt(*offset) == kAscii ? 1 : 2;
  const std::uint64_t room = (tableOffset_ - std::min(text->contentStart, tableOffset_)) / unitSize;
  if (text->count > room) return false;
  for (std::uint64_t unit = 0; unit < text->count; ++unit) {
    if (readBigEndian(bytes_.data() + text->contentStart + unit * unitSize, unitSize) == 0) return false;
  }
  return true;
}

std::optional<std::vector<std::uint64_t>> ObjectTable::referencesOf(std::uint64_t object) const {
  const std::optional<std::uint64_t> offset = offsetOf(object);
  if (!offset) return std::nullopt;
  constexpr unsigned kArray = 0xA, kOrderedSet = 0xB, kSet = 0xC, kDictionary = 0xD;
  const unsigned kind = kindAt(*offset);
  if (kind != kArray && kind != kOrderedSet && kind != kSet && kind != kDictionary)
    return std::vector<std::uint64_t>{};
  const std::optional<Counted> container = countedAt(*offset);
  if (!container) return std::nullopt;

  const std::uint64_t at = container->contentStart;
  const std::uint64_t count = container->count;
  const std::uint64_t room = (tableOffset_ - std::min(at, tableOffset_)) / referenceSize_;
  const std::uint64_t referenceCount = kind == kDictionary ? count * 2 : count;
  if (count > room || referenceCount > room) return std::nullopt;

  std::vector<std::uint64_t> references(referenceCount);
  for (std::uint64_t i = 0; i < referenceCount; ++i) {
    references[i] = readBigEndian(bytes_.data() + at + i * referenceSize_, referenceSize_);
    if (references[i] >= objectCount_) return std::nullopt;
    // A dictionary's keys come before its values.
    if (kind == kDictionary && i < count && !isKeyWithoutNul(references[i])) return std::nullopt;
  }
  return references;
}

enum class ContainerTag { none, opening, closing };

// What the tag that begins text (just after its '<') does to the nesting of containers.
ContainerTag containerTag(std::string_view tag) {
  const bool closing = tag.starts_with('/');
  if (closing) tag.remove_prefix(1);
  for (const std::string_view name : {std::string_view("dict"), std::string_view("array")}) {
    if (!tag.starts_with(name) || tag.size() == name.size()) continue;
    const char after = tag[name.size()];
    if (after != '>' && after != '/' && !base::isAsciiSpace(after)) return ContainerTag::none;
    return closing ? ContainerTag::closing : ContainerTag::opening;
  }
  return ContainerTag::none;
}

struct PathStep {
  std::uint64_t object = 0;
  std::vector<std::uint64_t> references;
  std::size_t next = 0;
  std::uint64_t values = 1;
};

}  // namespace

bool binaryShapeIsWithin(const base::Bytes& bytes, std::size_t maxDepth, std::size_t maxValues) {
  const std::optional<ObjectTable> table = ObjectTable::read(bytes);
  if (!table) return false;

  // Values an object expands to, once known (0 while not), and whether it is on the path.
  std::vector<std::uint64_t> expanded(table->objectCount(), 0);
  std::vector<bool> onPath(table->objectCount(), false);
  std::vector<PathStep> path;

  const auto enter = [&](std::uint64_t object) {
    auto references = table->referencesOf(object);
    if (!references) return false;
    onPath[object] = true;
    path.push_back({object, std::move(*references)});
    return true;
  };
  const auto addTo = [maxValues](std::uint64_t& total, std::uint64_t values) {
    total = std::min<std::uint64_t>(total + values, maxValues + 1);
  };

  if (!enter(table->topObject())) return false;
  while (!path.empty()) {
    PathStep& step = path.back();
    if (step.next < step.references.size()) {
      const std::uint64_t child = step.references[step.next++];
      if (expanded[child] != 0) {
        addTo(step.values, expanded[child]);
        continue;
      }
      if (onPath[child] || path.size() > maxDepth || !enter(child)) return false;
      continue;
    }
    const std::uint64_t values = step.values;
    if (values > maxValues) return false;
    expanded[step.object] = values;
    onPath[step.object] = false;
    path.pop_back();
    if (!path.empty()) addTo(path.back().values, values);
  }
  return true;
}

bool xmlNestingIsWithin(std::string_view text, std::size_t maxDepth) {
  std::size_t depth = 0;
  std::size_t tagEnd = text.find('>');  // the first '>' after the current '<', npos when none is left
  for (std::size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', at + 1)) {
    if (tagEnd != std::string_view::npos && tagEnd < at) tagEnd = text.find('>', at);
    switch (containerTag(text.substr(at + 1))) {
      case ContainerTag::opening:
        if (tagEnd != std::string_view::npos && text[tagEnd - 1] == '/') break;  // <dict/>
        // The root container is at level 0.
        if (++depth > maxDepth + 1) return false;
        break;
      case ContainerTag::closing:
        if (depth > 0) --depth;
        break;
      case ContainerTag::none:
        break;
    }
  }
  return true;
}

}  // namespace plist
