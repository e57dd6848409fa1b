/*
 * Checks how address texts are split into a Url, refused, escaped and stripped. Several tests walk
 * a table that pairs an input with its expected result and name the input on failure, so a new
 * case is usually one more row. Url::parse gives an optional: the parsing test asserts a value
 * before it reads the parts, while the port and host tests dereference at once and so rely on
 * their texts parsing. The later tests cover free functions on plain text, which also take texts
 * that are no URL.
 */
#include <gtest/gtest.h>

#include "platform/net/url.h"

namespace net {
namespace {

// One text and the parts expected of it. A missing part is an empty string, but a missing port is
// nullopt, and hasQuery tells "/a?" (true with an empty query) from "/a" (false).
struct ParseCase {
  const char* text;
  const char* scheme;
  const char* host;
  std::optional<int> port;
  const char* path;
  bool hasQuery;
  const char* query;
};

TEST(UrlTest, ParsesTheParts) {
  const ParseCase cases[] = {
      {"http://h/a/b.png", "http", "h", std::nullopt, "/a/b.png", false, ""},
      {"http://content.example:8080/stackwell/omnideck_baseurl.php?version=0", "http", "content.example", 8080,
       "/stackwell/omnideck_baseurl.php", true, "version=0"},
      {"https://h", "https", "h", std::nullopt, "", false, ""},
      {"http://h/a?", "http", "h", std::nullopt, "/a", true, ""},
      {"http://h/a?x=1#part", "http", "h", std::nullopt, "/a", true, "x=1"},
      {"http://h/a#part?x=1", "http", "h", std::nullopt, "/a", false, ""},
      {"http://user:pw@h:1/p", "http", "h", 1, "/p", false, ""},
      {"http://[::1]:8080/p", "http", "[::1]", 8080, "/p", false, ""},
      {"http://h/list?ids[]=1&x=%20", "http", "h", std::nullopt, "/list", true, "ids[]=1&x=%20"},
      {"file:///etc/hosts", "file", "", std::nullopt, "/etc/hosts", false, ""},
      {"a/b?x=1", "", "", std::nullopt, "a/b", true, "x=1"},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<Url> url = Url::parse(c.text);
    // A failure here leaves the whole test, as the lines below would dereference an empty
    // optional.
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(url->scheme(), c.scheme);
    EXPECT_EQ(url->host(), c.host);
    EXPECT_EQ(url->port(), c.port);
    EXPECT_EQ(url->path(), c.path);
    EXPECT_EQ(url->hasQuery(), c.hasQuery);
    EXPECT_EQ(url->query(), c.query);
    // The text has to come back unchanged, with the parts that no check above looks at, such as
    // "user:pw@" and "#part".
    EXPECT_EQ(url->toString(), c.text);
  }
}

TEST(UrlTest, RefusesTextsThatAreNoUrl) {
  // The port 65536 is one more than 16 bits can hold.
  for (const char* text : {
           "http://h/a b?x=1",      // a space: such a text counts as having no query
           "http://h/caf\xC3\xA9",  // non-ASCII
           "http://h/\"q\"", "http://h/<a>", "http://h/a{b}", "http://h/a|b", "http://h/a\\b", "http://h/a^b",
           "http://h/a`b", "http://h/a\nb",
           "http://h/100%", "http://h/%zz",  // a "%" that starts no escape
           "http://h:port/", "http://h:65536/", "http://[::1/", "http://h]/",
           "1http://h/", ":nothing",  // no scheme can start so
           "http://h/a#b#c",
       }) {
    EXPECT_FALSE(Url::parse(text).has_value()) << text;
  }
}

TEST(UrlTest, KnowsTheUsualPortsAndWhatIsHttp) {
  EXPECT_EQ(Url::parse("http://h/")->effectivePort(), 80);
  // The scheme is compared without regard to case, and a port in the address wins over the usual
  // one, as 8443 does below.
  EXPECT_EQ(Url::parse("HTTPS://h/")->effectivePort(), 443);
  EXPECT_EQ(Url::parse("https://h:8443/")->effectivePort(), 8443);
  EXPECT_EQ(Url::parse("ftp://h/")->effectivePort(), std::nullopt);

  EXPECT_TRUE(Url::parse("HTTP://h/")->isHttp());
  EXPECT_TRUE(Url::parse("https://h")->isHttp());
  // The scheme alone is not enough: this address has an empty host.
  EXPECT_FALSE(Url::parse("http:///path")->isHttp());
  EXPECT_FALSE(Url::parse("file:///etc/hosts")->isHttp());
  EXPECT_FALSE(Url::parse("ftp://h/x")->isHttp());
  EXPECT_FALSE(Url::parse("/relative")->isHttp());
}

TEST(UrlTest, KnowsTheHostsThatNeverResolve) {
  // The last label of the host decides, whatever its case and with or without a final dot.
  // "hostinvalid" has no dot before "invalid", and in "invalid.example" the last label is another
  // one.
  const std::pair<const char*, bool> cases[] = {
      {"http://content.mindlark.invalid/stackwell", true},
      {"https://ADS.Mindlark.INVALID:8080/", true},
      {"http://host.invalid./", true},
      {"http://invalid/", true},
      {"http://user@host.invalid/", true},
      {"http://invalid.example/", false},
      {"http://host.invalidate/", false},
      {"http://hostinvalid/", false},
      {"http://127.0.0.1/", false},
      {"http://[::1]/", false},
  };
  for (const auto& [address, neverResolves] : cases) {
    EXPECT_EQ(Url::parse(address)->hostNeverResolves(), neverResolves) << address;
  }
}

TEST(PercentEscapeAddressTest, EscapesWhatAUrlCannotHoldAndKeepsItsPunctuation) {
  // A "%" stays when two hexadecimal digits follow it, so "%20" is not escaped twice, while "%4"
  // becomes "%254". Other bytes are escaped one at a time: the two UTF-8 bytes C3 A9 give
  // "%C3%A9".
  const std::pair<const char*, const char*> cases[] = {
      {"http://h/a b", "http://h/a%20b"},
      {"http://h/caf\xC3\xA9", "http://h/caf%C3%A9"},
      {"http://h/\xF0\x9F\x98\x80", "http://h/%F0%9F%98%80"},
      {"http://h/a%20b", "http://h/a%20b"},
      {"http://h/100% sure", "http://h/100%25%20sure"},
      {"http://h/%4", "http://h/%254"},
      {"http://h/p?a=1&b=2#top", "http://h/p?a=1&b=2#top"},
      {"\"<>\\^`{|}", "%22%3C%3E%5C%5E%60%7B%7C%7D"},
      {":/?#[]@!$&'()*+,;=-._~", ":/?#[]@!$&'()*+,;=-._~"},
      {"tab\tnew\nline\x7F", "tab%09new%0Aline%7F"},
      {"", ""},
  };
  for (const auto& [address, escaped] : cases) {
    EXPECT_EQ(percentEscapeAddress(address), escaped) << address;
  }
}

TEST(PercentEscapeAddressTest, AnEscapedAddressParses) {
  // Holds a space, quotes and non-ASCII bytes, which Url::parse refuses when they come unescaped.
  const std::string escaped = percentEscapeAddress("http://h/menu.php?version=1 2&name=Caf\xC3\xA9 \"quoted\"");
  const std::optional<Url> url = Url::parse(escaped);
  ASSERT_TRUE(url.has_value()) << escaped;
  EXPECT_EQ(url->query(), "version=1%202&name=Caf%C3%A9%20%22quoted%22");
}

TEST(WithoutCredentialsTest, TakesOutTheUserNameAndPasswordAndKeepsTheRest) {
  // An "@" counts only between "//" and the next "/", "?" or "#". An address without "//", such as
  // the mailto one, is therefore left as it is.
  const std::pair<const char*, const char*> cases[] = {
      {"http://user:secret@h:8080/menu.php?version=3#top", "http://h:8080/menu.php?version=3#top"},
      {"https://user@h/a", "https://h/a"},
      {"http://user:p@ss@h/a", "http://h/a"},  // the last "@" ends them
      {"http://:@h", "http://h"},
      {"//user:secret@h/a", "//h/a"},
      {"http://user:s cret@h/a b?v=1", "http://h/a b?v=1"},  // no URL, split all the same
      {"http://h/a?mail=me@example.org", "http://h/a?mail=me@example.org"},
      {"http://h/me@example.org", "http://h/me@example.org"},
      {"http://h#user:secret@x", "http://h#user:secret@x"},
      {"mailto:me@example.org", "mailto:me@example.org"},
      {"http://h/a", "http://h/a"},
      {"", ""},
  };
  for (const auto& [address, stripped] : cases) {
    EXPECT_EQ(withoutCredentials(address), stripped) << address;
  }
}

TEST(LastPathComponentTest, TakesTheTextAfterTheLastSlash) {
  // A slash at the end is passed over, so "b/" gives "b". The text is not taken apart as a URL: a
  // query stays, and a slash inside it counts, which is why the fourth row gives "y".
  const std::pair<const char*, const char*> cases[] = {
      {"http://h/a/b.png", "b.png"},
      {"http://h/a/b/", "b"},
      {"http://h/a/b.png?size=2", "b.png?size=2"},
      {"http://h/b.png?from=/x/y", "y"},
      {"http://h", "h"},
      {"http://h/", "h"},
      {"b.png", "b.png"},
      {"/", ""},
      {"", ""},
  };
  for (const auto& [address, component] : cases) {
    EXPECT_EQ(lastPathComponent(address), component) << address;
  }
}

}  // namespace
}  // namespace net
