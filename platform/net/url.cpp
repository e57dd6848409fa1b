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
  return text[at] == '%' && at + 2 < text.size() && isHexDigit(text[at + 1]) && isHexDigit(text[at + 2]);
}

bool holdsOnlyUrlCharacters(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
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
  if (text.empty() || text.size() > 5 || !std::all_of(text.begin(), text.end(), isAsciiDigit)) return std::nullopt;
  int port = 0;
  std::from_chars(text.data(), text.data() + text.size(), port);
  if (port > 65535) return std::nullopt;
  return port;
}

}  // namespace

std::optional<Url> Url::parse(std::string_view text) {
  if (!holdsOnlyUrlCharacters(text)) return std::nullopt;
  Url url;
  std::string_view rest = text;

  const std::size_t schemeEnd = rest.find_first_of(":/?#");
  if (schemeEnd != std::string_view::npos && rest[schemeEnd] == ':') {
    const std::string_view scheme = rest.substr(0, schemeEnd);
    if (!isScheme(scheme)) return std::nullopt;
    url.scheme_ = scheme;
    rest.remove_prefix(schemeEnd + 1);
  }

  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    const std::size_t authorityEnd = std::min(rest.find_first_of("/?#"), rest.size());
    if (!url.parseAuthority(rest.substr(0, authorityEnd))) return std::nullopt;
    rest.remove_prefix(authorityEnd);
  }

  const std::size_t fragmentStart = rest.find('#');
  if (fragmentStart != std::string_view::npos) {
    const std::string_view fragment = rest.substr(fragmentStart + 1);
    if (fragment.find('#') != std::string_view::npos) return std::nullopt;
    url.fragment_ = std::string(fragment);
    rest = rest.substr(0, fragmentStart);
  }
  const std::size_t queryStart = rest.find('?');
  if (queryStart != std::string_view::npos) {
    url.query_ = std::string(rest.substr(queryStart + 1));
    rest = rest.substr(0, queryStart);
  }
  url.path_ = rest;
  return url;
}

bool Url::parseAuthority(std::string_view authority) {
  hasAuthority_ = true;
  const std::size_t at = authority.rfind('@');
  if (at != std::string_view::npos) {
    userInfo_ = std::string(authority.substr(0, at));
    authority.remove_prefix(at + 1);
  }
  // Brackets belong to an IP literal only; its colons are no port separator.
  std::size_t hostEnd = 0;
  if (authority.starts_with('[')) {
    hostEnd = authority.find(']');
    if (hostEnd == std::string_view::npos) return false;
    ++hostEnd;
    if (authority.substr(1, hostEnd - 2).find('[') != std::string_view::npos) return false;
  } else {
    hostEnd = std::min(authority.find(':'), authority.size());
    if (authority.substr(0, hostEnd).find_first_of("[]") != std::string_view::npos) return false;
  }
  host_ = authority.substr(0, hostEnd);
  const std::string_view after = authority.substr(hostEnd);
  if (after.empty()) return true;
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
  return lower == "invalid" || lower.ends_with(".invalid");
}

std::string percentEscapeAddress(std::string_view address) {
  constexpr std::string_view kHex = "0123456789ABCDEF";
  std::string escaped;
  escaped.reserve(address.size());
  for (std::size_t i = 0; i < address.size(); ++i) {
    const char c = address[i];
    if (isUrlCharacter(c) || startsEscape(address, i)) {
      escaped += c;
    } else {
      const auto byte = static_cast<unsigned char>(c);
      escaped += '%';
      escaped += kHex[byte >> 4];
      escaped += kHex[byte & 0x0F];
    }
  }
  return escaped;
}

std::string lastPathComponent(std::string_view address) {
  const std::size_t end = address.find_last_not_of('/');
  if (end == std::string_view::npos) return {};
  const std::string_view trimmed = address.substr(0, end + 1);
  const std::size_t slash = trimmed.rfind('/');
  return std::string(slash == std::string_view::npos ? trimmed : trimmed.substr(slash + 1));
}

}  // namespace net
