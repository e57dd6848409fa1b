/*
 * Computes SHA-256 digests and HMACs through libcrypto and writes bytes as hex. Both digest
 * functions take empty input by way of bytesOrEmpty() and throw when libcrypto fails, so a caller
 * never receives a partly filled digest.
 */
#include "platform/store/sha256.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace store {

namespace {

// libcrypto reads a null pointer with a zero length as "no input given", not as empty input.
const std::uint8_t* bytesOrEmpty(std::span<const std::uint8_t> bytes) {
  // Static, so the pointer stays valid after the return; the byte itself is not read, as the
  // length passed with it is zero.
  static constexpr std::uint8_t kNothing = 0;
  return bytes.empty() ? &kNothing : bytes.data();
}

}  // namespace

Sha256Digest sha256(std::span<const std::uint8_t> message) {
  Sha256Digest digest{};
  unsigned int length = 0;
  if (EVP_Digest(bytesOrEmpty(message), message.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1 ||
      length != digest.size()) {
    throw std::runtime_error("libcrypto could not compute a SHA-256 digest");
  }
  return digest;
}

Sha256Digest hmacSha256(std::span<const std::uint8_t> key, std::span<const std::uint8_t> message) {
  Sha256Digest digest{};
  std::size_t length = 0;
  if (EVP_Q_mac(nullptr, "HMAC", nullptr, "SHA256", nullptr, bytesOrEmpty(key), key.size(), bytesOrEmpty(message),
                message.size(), digest.data(), digest.size(), &length) == nullptr ||
      length != digest.size()) {
    throw std::runtime_error("libcrypto could not compute an HMAC-SHA-256");
  }
  return digest;
}

std::string toHex(std::span<const std::uint8_t> bytes) {
  constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  for (const std::uint8_t byte : bytes) {
    // The high half goes first: 0x3f gives "3" and then "f", and 0x05 keeps its leading zero as
    // "05".
    hex.push_back(kDigits[byte >> 4]);
    hex.push_back(kDigits[byte & 0x0f]);
  }
  return hex;
}

}  // namespace store
