#pragma once

#include <filesystem>
#include <memory>

#include "platform/store/documents_folder.h"
#include "platform/store/resource_bundle.h"
#include "platform/store/settings.h"
#include "platform/store/user_defaults.h"

namespace store {

// The process's shared stores, made by the host from its options (or by a test in a
// temporary folder) before the application launches; the application reaches them as it
// would reach the platform's shared instances. Installed once on the main thread before any
// other thread starts; read from any thread afterwards.
struct Environment {
  std::shared_ptr<UserDefaults> userDefaults;
  std::shared_ptr<ResourceBundle> resources;
  std::shared_ptr<DocumentsFolder> documents;
  std::shared_ptr<const Settings> settings;

  // The stores of a data folder and a resource folder, with the given settings.
  static Environment open(const std::filesystem::path& dataDir, const std::filesystem::path& resourceDir,
                          Settings settings);
};

void installEnvironment(Environment environment);
// Drops the installed stores (synchronising the user defaults as they close).
void clearEnvironment();

UserDefaults& userDefaults();
const ResourceBundle& resources();
const DocumentsFolder& documents();
const Settings& settings();

}  // namespace store
