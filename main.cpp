#include <CLI/CLI.hpp>

#include "build_settings.h"

int main(int argc, char** argv) {
  CLI::App app{"Mindlark: quizzes from the content server, played page by page."};
  app.set_version_flag("--version", std::string("mindlark ") + build_settings::kVersion);
  CLI11_PARSE(app, argc, argv);
  return 0;
}
