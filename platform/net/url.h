#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace net {

// A URL or relative reference split into its parts by the generic syntax (scheme ":"
// ["//" authority] path ["?" query] ["#" fragment]). Parts are kept as written: nothing is
// decoded, lower-cased or normalised, so toString() gives back the text that was parsed.
class Url {
 public:
  // Nothing when the text is no URL: a byte outside the characters a URL may hold (a space,
  // a quote, < > \ ^ ` { | }, a control or non-ASCII byte), a "%" not followed by two hex
  // digits, a malformed scheme, a port that is not a number up to 65535, or a second "#".
  static std::optional<Url> parse(std::string_view text);

  const std::string& scheme() const { return scheme_; }
  // A bracketed IP literal keeps its brackets ("[::1]").
  const std::string& host() const { return host_; }
  std::optional<int> port() const { return port_; }
  // The port, or the scheme's usual one (80 for http, 443 for https); nothing otherwise.
  std::optional<int> effectivePort() const;
  const std::string& path() const { return path_; }
  // A "?" makes a query, even an empty one.
  bool hasQuery() const { return query_.has_value(); }
  std::string_view query() const { return query_ ? std::string_view(*query_) : std::string_view(); }

  // An http or https URL with a host: the only kind this module fetches.
  bool isHttp() const;
  // See net::hostNeverResolves.
  bool hostNeverResolves() const;

  std::string toString() const;

 private:
  bool parseAuthority(std::string_view authority);

  std::string scheme_;
  bool hasAuthority_ = false;
  std::optional<std::string> userInfo_;
  std::string host_;
  std::optional<int> port_;
  std::string path_;
  std::optional<std::string> query_;
  std::optional<std::string> fragment_;
};

// A host under the top-level domain "invalid", which no resolver ever finds (RFC 6761),
// in any case and with or without the final dot.
bool hostNeverResolves(std::string_view host);

// Escapes a whole address as UTF-8 so that it can be sent, leaving its own punctuation alone.
// Kept as they are: ASCII letters and digits, the unreserved - . _ ~, the reserved
// : / ? # [ ] @ ! $ & ' ( ) * + , ; = and a "%" that starts an escape (two hex digits
// follow), so that an escaped address is not escaped twice. Every other byte becomes %XX
// (upper-case hex): controls, space, DEL, " < > \ ^ ` { | }, a "%" that starts no escape,
// and each byte of a non-ASCII character's UTF-8 form. Afterwards only the address's
// structure (a malformed scheme or port, a second "#") can keep it from parsing as a Url.
std::string percentEscapeAddress(std::string_view address);

// The address as written, without the user name and password its authority may carry
// ("http://user:secret@h/a?v=1" gives "http://h/a?v=1"), for a log line. Split as a URL is
// split, also where the text is no URL (one holding a space, say).
std::string withoutCredentials(std::string_view address);

// The text after the last "/" of an address read as a path, trailing slashes ignored; a
// query stays part of it ("http://h/a/b.png?x=1" gives "b.png?x=1", "http://h/a/" gives "a").
// Empty for an empty address or one of slashes only.
std::string lastPathComponent(std::string_view address);

}  // namespace net
