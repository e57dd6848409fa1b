#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/base/bytes.h"

// Lays out a binary property list object by object, independently of libplist's writer, so
// that tests can build lists no writer would make (shared objects, cycles, broken tables).
class BinaryBuilder {
 public:
  // Adds an object given as its encoded bytes; returns its index.
  std::size_t add(std::vector<std::uint8_t> encoded) {
    objects_.push_back(std::move(encoded));
    return objects_.size() - 1;
  }
  std::size_t addTrue() { return add({0x09}); }
  std::size_t addInteger(std::uint8_t number) { return add({0x10, number}); }
  std::size_t addAscii(std::string_view text) {
    std::vector<std::uint8_t> encoded = marker(0x50, text.size());
    encoded.insert(encoded.end(), text.begin(), text.end());
    return add(encoded);
  }
  std::size_t addUtf16(const std::vector<std::uint16_t>& units) {
    std::vector<std::uint8_t> encoded = marker(0x60, units.size());
    for (std::uint16_t unit : units) {
      encoded.push_back(static_cast<std::uint8_t>(unit >> 8));
      encoded.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    }
    return add(encoded);
  }
  // One byte per reference.
  std::size_t addArray(const std::vector<std::uint8_t>& references) {
    std::vector<std::uint8_t> encoded = marker(0xA0, references.size());
    encoded.insert(encoded.end(), references.begin(), references.end());
    return add(encoded);
  }
  std::size_t addDictionary(const std::vector<std::uint8_t>& keys, const std::vector<std::uint8_t>& values) {
    std::vector<std::uint8_t> encoded = marker(0xD0, keys.size());
    encoded.insert(encoded.end(), keys.begin(), keys.end());
    encoded.insert(encoded.end(), values.begin(), values.end());
    return add(encoded);
  }

  // Two-byte offsets, one-byte references.
  base::Bytes finish(std::size_t topObject) const {
    base::Bytes bytes = base::bytesFromString("bplist00");
    std::vector<std::size_t> offsets;
    for (const auto& object : objects_) {
      offsets.push_back(bytes.size());
      bytes.insert(bytes.end(), object.begin(), object.end());
    }
    const std::size_t tableOffset = bytes.size();
    for (std::size_t offset : offsets) {
      bytes.push_back(static_cast<std::uint8_t>(offset >> 8));
      bytes.push_back(static_cast<std::uint8_t>(offset & 0xFF));
    }
    bytes.insert(bytes.end(), 6, 0);
    bytes.push_back(2);
    bytes.push_back(1);
    appendBigEndian(bytes, objects_.size());
    appendBigEndian(bytes, topObject);
    appendBigEndian(bytes, tableOffset);
    return bytes;
  }

 private:
  // A count below 15 shares the marker byte; a larger one follows as a one-byte integer.
  static std::vector<std::uint8_t> marker(std::uint8_t kind, std::size_t count) {
    if (count < 15) return {static_cast<std::uint8_t>(kind | count)};
    return {static_cast<std::uint8_t>(kind | 0x0F), 0x10, static_cast<std::uint8_t>(count)};
  }

  static void appendBigEndian(base::Bytes& bytes, std::uint64_t number) {
    for (int shift = 56; shift >= 0; shift -= 8) bytes.push_back(static_cast<std::uint8_t>(number >> shift));
  }

  std::vector<std::vector<std::uint8_t>> objects_;
};
