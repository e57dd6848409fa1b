/*
 * Keeps the process's stores in one static Environment and hands out references into it. The host
 * builds the value with open(), passes it to installEnvironment(), and the accessors then
 * dereference its pointers, asserting first that one is there.
 */
#include "platform/store/environment.h"

#include <cassert>

namespace store {

namespace {

// Built on the first call, so it does not depend on the construction order of static objects
// elsewhere.
Environment& installed() {
  static Environment environment;
  return environment;
}

}  // namespace

Environment Environment::open(const std::filesystem::path& dataDir, const std::filesystem::path& resourceDir,
                              Settings settings) {
  Environment environment;
  environment.userDefaults = std::make_shared<UserDefaults>(dataDir);
  environment.resources = std::make_shared<ResourceBundle>(resourceDir);
  environment.documents = std::make_shared<DocumentsFolder>(dataDir);
  environment.settings = std::make_shared<const Settings>(std::move(settings));
  return environment;
}

void installEnvironment(Environment environment) { installed() = std::move(environment); }

// Releases these shared pointers; a reference from an accessor stays good only while another owner
// holds its store.
void clearEnvironment() { installed() = Environment{}; }

UserDefaults& userDefaults() {
  assert(installed().userDefaults && "no environment installed");
  return *installed().userDefaults;
}

const ResourceBundle& resources() {
  assert(installed().resources && "no environment installed");
  return *installed().resources;
}

const DocumentsFolder& documents() {
  assert(installed().documents && "no environment installed");
  return *installed().documents;
}

const Settings& settings() {
  assert(installed().settings && "no environment installed");
  return *installed().settings;
}

}  // namespace store
