/*
 * Hashes byte spans, plain or keyed, into fixed 32-byte arrays.
 */
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace store {

using Sha256Digest = std::array<std::uint8_t, 32>;

// SHA-256 and its HMAC (RFC 2104).
Sha256Digest sha256(std::span<const std::uint8_t> message);
Sha256Digest hmacSha256(std::span<const std::uint8_t> key, std::span<const std::uint8_t> message);

// Two lowercase digits per byte, without separators or prefix.
std::string toHex(std::span<const std::uint8_t> bytes);

}  // namespace store
