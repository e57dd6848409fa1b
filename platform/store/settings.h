#pragma once

#include <filesystem>
#include <string>

#include "build_settings.h"

namespace store {

// The build's settings, of which the host's options replace the servers and links at run
// time. The social network's key and secret come from the build or the environment
// (MINDLARK_SOCIAL_KEY, MINDLARK_SOCIAL_SECRET) only; nothing here ever prints them.
class Settings {
 public:
  // The build's values; a non-empty MINDLARK_SOCIAL_KEY or MINDLARK_SOCIAL_SECRET in the
  // environment replaces the build's key or secret.
  static Settings fromBuild();

  const std::string& contentServer() const { return contentServer_; }
  const std::string& adServer() const { return adServer_; }
  const std::string& reportHost() const { return reportHost_; }
  const std::string& socialServer() const { return socialServer_; }
  const std::string& storeLink() const { return storeLink_; }
  const std::string& storeId() const { return storeId_; }
  const std::string& socialKey() const { return socialKey_; }
  const std::string& socialSecret() const { return socialSecret_; }

  void setContentServer(std::string url) { contentServer_ = std::move(url); }
  void setAdServer(std::string url) { adServer_ = std::move(url); }
  void setReportHost(std::string url) { reportHost_ = std::move(url); }
  void setSocialServer(std::string url) { socialServer_ = std::move(url); }
  void setStoreLink(std::string url) { storeLink_ = std::move(url); }
  void setStoreId(std::string id) { storeId_ = std::move(id); }

 private:
  Settings() = default;

  std::string contentServer_ = build_settings::kContentServer;
  std::string adServer_ = build_settings::kAdServer;
  std::string reportHost_ = build_settings::kReportHost;
  std::string socialServer_ = build_settings::kSocialServer;
  std::string storeLink_ = build_settings::kStoreLink;
  std::string storeId_ = build_settings::kStoreId;
  std::string socialKey_ = build_settings::kSocialKey;
  std::string socialSecret_ = build_settings::kSocialSecret;
};

// Where the store and the documents folder live unless --data-dir says otherwise:
// $XDG_DATA_HOME/mindlark, else ~/.local/share/mindlark.
std::filesystem::path defaultDataDir();

}  // namespace store
