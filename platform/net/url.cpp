/*
 * Splits an address by the generic URL syntax and bases its checks and edits on that split.
 * Url::parse vets the characters, lets splitParts cut the text into views, then checks scheme,
 * authority, port and fragment while copying the views into strings the Url owns.
 * withoutCredentials uses the same split but skips the checks, so it also handles text that parse
 * refuses. percentEscapeAddress shares its character tests with parse, so the two agree on what
 * may stand unescaped.
 */
#include "platform/net/url.h"

#include <algorithm>
#include <charconv>

#include "platform/base/text.h"

namespace net {

namespace {

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }
bool isHexDigit(char c) { return isAsciiDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The characters a URL may hold as they are, "%" apart.
bool isUrlCharacter(char c) {
  if (isAsciiLetter(c) || isAsciiDigit(c)) return true;
  constexpr std::string_view kPunctuation = "-._~:/?#[]@!$&'()*+,;=";
  return kPunctuation.find(c) != std::string_view::npos;
}

// A "%" and two hex digits.
bool startsEscape(std::string_view text, std::size_t at) {
  // The caller passes an index within the text. The size test comes before the two digit reads, so
  // a text ending in "%4" gives false without reading past its end.
  return text[at] == '%' && at + 2 < text.size() && isHexDigit(text[at + 1]) && isHexDigit(text[at + 2]);
}

bool holdsOnlyUrlCharacters(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    // isUrlCharacter refuses "%", so one that starts no escape falls through to the failure below.
    // The two steps here and the loop's own pass the whole "%XX".
    if (startsEscape(text, i)) {
      i += 2;
    } else if (!isUrlCharacter(text[i])) {
      return false;
    }
  }
  return true;
}

bool isScheme(std::string_view text) {
  if (text.empty() || !isAsciiLetter(text.front())) return false;
  return std::all_of(text.begin(), text.end(), [](char c) {
    return isAsciiLetter(c) || isAsciiDigit(c) || c == '+' || c == '-' || c == '.';
  });
}

std::optional<int> parsePort(std::string_view text) {
  // At most five digits keep the number to 99999, so from_chars cannot overflow the int and its
  // result needs no check. Leading zeros count towards the length: "00080" gives 80, "000080"
  // gives nothing.
  if (text.empty() || text.size() > 5 || !std::all_of(text.begin(), text.end(), isAsciiDigit)) return std::nullopt;
  int port = 0;
  std::from_chars(text.data(), text.data() + text.size(), port);
  if (port > 65535) return std::nullopt;
  return port;
}

// A text split by the generic syntax, with nothing checked: each part is a view into the text.
struct Parts {
  // An absent part differs from an empty one: "a" has no query, while "a?" has an empty one.
  std::optional<std::string_view> scheme;
  std::optional<std::string_view> authority;
  std::string_view path;
  std::optional<std::string_view> query;
  std::optional<std::string_view> fragment;
};

Parts splitParts(std::string_view text) {
  Parts parts;
  std::string_view rest = text;
  // Only a ":" ahead of any "/", "?" or "#" ends a scheme: "a/b:c" has none, but "localhost:80"
  // splits into scheme "localhost" and path "80".
  const std::size_t schemeEnd = rest.find_first_of(":/?#");
  if (schemeEnd != std::string_view::npos && rest[schemeEnd] == ':') {
    parts.scheme = rest.substr(0, schemeEnd);
    rest.remove_prefix(schemeEnd + 1);
  }
  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    const std::size_t authorityEnd = std::min(rest.find_first_of("/?#"), rest.size());
    parts.authority = rest.substr(0, authorityEnd);
    rest.remove_prefix(authorityEnd);
  }
  // The fragment is cut off before the query is sought, because a "?" after the "#" belongs to the
  // fragment: "a#b?c" has fragment "b?c" and no query.
  const std::size_t fragmentStart = rest.find('#');
  if (fragmentStart != std::string_view::npos) {
    parts.fragment = rest.substr(fragmentStart + 1);
    rest = rest.substr(0, fragmentStart);
  }
  const std::size_t queryStart = rest.find('?');
  if (queryStart != std::string_view::npos) {
    parts.query = rest.substr(queryStart + 1);
    rest = rest.substr(0, queryStart);
  }
  parts.path = rest;
  return parts;
}

// The user name and password, up to the authority's last "@" (a password may hold one).
std::optional<std::string_view> userInfoOf(std::string_view authority) {
  const std::size_t at = authority.rfind('@');
  if (at == std::string_view::npos) return std::nullopt;
  return authority.substr(0, at);
}

}  // namespace

std::optional<Url> Url::parse(std::string_view text) {
  if (!holdsOnlyUrlCharacters(text)) return std::nullopt;
  const Parts parts = splitParts(text);
  Url url;
  if (parts.scheme) {
    // A text such as ":x" yields an empty scheme, which is refused here, so an empty scheme_ can
    // only mean that there was none. toString() relies on this.
    if (!isScheme(*parts.scheme)) return std::nullopt;
    url.scheme_ = *parts.scheme;
  }
  if (parts.authority && !url.parseAuthority(*parts.authority)) return std::nullopt;
  url.path_ = parts.path;
  if (parts.query) url.query_ = std::string(*parts.query);
  if (parts.fragment) {
    if (parts.fragment->find('#') != std::string_view::npos) return std::nullopt;
    url.fragment_ = std::string(*parts.fragment);
  }
  return url;
}

// On failure the members may be partly filled; parse then drops the whole Url.
bool Url::parseAuthority(std::string_view authority) {
  hasAuthority_ = true;
  // The user info goes first, since its own ":" would otherwise be taken for the port separator,
  // as in "u:p@h:80".
  if (const std::optional<std::string_view> userInfo = userInfoOf(authority)) {
    userInfo_ = std::string(*userInfo);
    authority.remove_prefix(userInfo->size() + 1);
  }
  // Brackets belong to an IP literal only; its colons are no port separator.
  std::size_t hostEnd = 0;
  if (authority.starts_with('[')) {
    hostEnd = authority.find(']');
    if (hostEnd == std::string_view::npos) return false;
    // Now one past the "]": for "[::1]:80" that is 5, leaving ":80" as the rest.
    ++hostEnd;
    if (authority.substr(1, hostEnd - 2).find('[') != std::string_view::npos) return false;
  } else {
    hostEnd = std::min(authority.find(':'), authority.size());
    if (authority.substr(0, hostEnd).find_first_of("[]") != std::string_view::npos) return false;
  }
  host_ = authority.substr(0, hostEnd);
  const std::string_view after = authority.substr(hostEnd);
  if (after.empty()) return true;
  // Reached with another character only after a bracketed host, as in "[::1]x".
  if (after.front() != ':') return false;
  // "host:" names no port.
  if (after.size() == 1) return true;
  port_ = parsePort(after.substr(1));
  return port_.has_value();
}

std::optional<int> Url::effectivePort() const {
  if (port_) return port_;
  if (base::equalsIgnoringCase(scheme_, "http")) return 80;
  if (base::equalsIgnoringCase(scheme_, "https")) return 443;
  return std::nullopt;
}

bool Url::isHttp() const {
  return (base::equalsIgnoringCase(scheme_, "http") || base::equalsIgnoringCase(scheme_, "https")) && !host_.empty();
}

bool Url::hostNeverResolves() const { return net::hostNeverResolves(host_); }

std::string Url::toString() const {
  std::string text;
  if (!scheme_.empty()) text += scheme_ + ":";
  if (hasAuthority_) {
    text += "//";
    if (userInfo_) text += *userInfo_ + "@";
    text += host_;
    if (port_) text += ":" + std::to_string(*port_);
  }
  text += path_;
  if (query_) text += "?" + *query_;
  if (fragment_) text += "#" + *fragment_;
  return text;
}

bool hostNeverResolves(std::string_view host) {
  if (host.ends_with('.')) host.remove_suffix(1);
  const std::string lower = base::toLowerAscii(host);
  // The dot in the suffix keeps a name like "notinvalid" from matching.
  return lower == "invalid" || lower.ends_with(".invalid");
}

std::string percentEscapeAddress(std::string_view address) {
  constexpr std::string_view kHex = "0123456789ABCDEF";
  std::string escaped;
  escaped.reserve(address.size());
  for (std::size_t i = 0; i < address.size(); ++i) {
    const char c = address[i];
    // For an escape only the "%" is added here; its two digits follow in the next rounds as
    // ordinary characters.
    if (isUrlCharacter(c) || startsEscape(address, i)) {
      escaped += c;
    } else {
      // char may be signed, and a negative value would give a bad index into kHex. As unsigned,
      // byte 0xC3 gives "%C3".
      const auto byte = static_cast<unsigned char>(c);
      escaped += '%';
      escaped += kHex[byte >> 4];
      escaped += kHex[byte & 0x0F];
    }
  }
  return escaped;
}

std::string withoutCredentials(std::string_view address) {
  const std::optional<std::string_view> authority = splitParts(address).authority;
  const std::optional<std::string_view> userInfo = authority ? userInfoOf(*authority) : std::nullopt;
  if (!userInfo) return std::string(address);
  const auto start = static_cast<std::size_t>(userInfo->data() - address.data());
  return std::string(address.substr(0, start)).append(address.substr(start + userInfo->size() + 1));
}

std::string lastPathComponent(std::string_view address) {
  const std::size_t end = address.find_last_not_of('/');
  if (end == std::string_view::npos) return {};
  const std::string_view trimmed = address.substr(0, end + 1);
  const std::size_t slash = trimmed.rfind('/');
  return std::string(slash == std::string_view::npos ? trimmed : trimmed.substr(slash + 1));
}

}  // namespace net
