#pragma once

#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace testsupport {

// A file of the test program's own fixtures folder, byte for byte; empty when it is missing.
inline std::string fixtureFile(std::string_view name) {
  std::ifstream file(std::string(MINDLARK_TEST_FIXTURES) + "/" + std::string(name), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace testsupport
