/*
 * Compares the SHA-256 and HMAC-SHA-256 functions with published results, written as lower-case
 * hex. The inputs are chosen by length, because padding and key preparation take different paths
 * around the 64-byte block.
 */
#include "platform/store/sha256.h"

#include <gtest/gtest.h>

#include "platform/base/bytes.h"

namespace store {
namespace {

std::string hexOf(const Sha256Digest& digest) { return toHex(digest); }

TEST(Sha256, MatchesKnownDigestsAcrossThePaddingBoundaries) {
  // Padding adds one byte and an 8-byte length. A message of 55 bytes therefore fills one block
  // exactly (55 + 1 + 8 = 64), while 56 bytes need a second. Lengths 63 and 64 sit on either side
  // of a full data block, and the million letters run through many blocks.
  const struct {
    std::string message;
    const char* digest;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
      {std::string(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
      {std::string(63, 'a'), "7d3e74a05d7db15bce4ad9ec0658ea98e3f06eeecf16b4c6fff2da457ddc2f34"},
      {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(hexOf(sha256(base::bytesFromString(test.message))), test.digest) << test.message.size();
  }
}

TEST(HmacSha256, MatchesTheStandardTestCases) {
  // Keys of 20 and 4 bytes are padded with zeros to the block size; the one of 131 bytes exceeds
  // 64 and is hashed first.
  const struct {
    std::string key;
    std::string message;
    const char* digest;
  } cases[] = {
      {std::string(20, '\x0b'), "Hi There", "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
      {"Jefe", "what do ya want for nothing?", "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
      {std::string(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
       "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(hexOf(hmacSha256(base::bytesFromString(test.key), base::bytesFromString(test.message))), test.digest);
  }
}

}  // namespace
}  // namespace store
