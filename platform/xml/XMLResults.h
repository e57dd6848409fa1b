#pragma once

#include <string>

namespace xml {

enum class XMLError {
  none,
  invalidUtf8,   // the text is not valid UTF-8; nothing of it is read
  noElement,     // empty, or nothing but blanks, comments and declarations
  malformed,     // not well-formed XML
  rootNotFound,  // well-formed, but no top-level element has the asked name
};

// What a parse found wrong and where. Line and column count from 1 (the column in bytes);
// both are 0 where no single place is to blame (invalid UTF-8, a missing root).
struct XMLResults {
  XMLError error = XMLError::none;
  std::string message;
  int line = 0;
  int column = 0;

  bool succeeded() const { return error == XMLError::none; }
};

}  // namespace xml
