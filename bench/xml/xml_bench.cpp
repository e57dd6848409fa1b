#include <benchmark/benchmark.h>

#include <string>

#include "platform/base/text.h"
#include "platform/xml/XMLNode.h"

namespace {

constexpr int kQuizzes = 10000;

// A catalogue shaped like the served one: seven attributes per quiz, both lists naming every
// quiz, each line indented as a writer would.
std::string catalogue() {
  std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<menu version=\"17\">\n  <quizzes>\n";
  for (int i = 0; i < kQuizzes; ++i) {
    const std::string id = std::to_string(i);
    text += "    <quiz identity=\"quiz" + id + "\" version=\"3\" name=\"Quiz n\xC2\xBA " + id +
            "\" description=\"Which &amp; why &lt;" + id + "&gt;?\" icon=\"http://content.example/icons/" + id +
            ".png\" settings=\"http://content.example/settings/" + id +
            ".xml\" quiz=\"http://content.example/quizzes/" + id + ".xml\"/>\n";
  }
  text += "  </quizzes>\n  <popularity>\n";
  for (int i = kQuizzes - 1; i >= 0; --i) text += "    <quiz identity=\"quiz" + std::to_string(i) + "\"/>\n";
  text += "  </popularity>\n</menu>\n";
  return text;
}

const std::string& catalogueText() {
  static const std::string text = catalogue();
  return text;
}

void parseCatalogue(benchmark::State& state) {
  for (auto _ : state) {
    xml::XMLNode root = xml::XMLNode::parseString(catalogueText(), "menu");
    benchmark::DoNotOptimize(root);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(catalogueText().size()));
}
BENCHMARK(parseCatalogue)->Unit(benchmark::kMillisecond);

// The UTF-8 check that every parse begins with.
void validateCatalogue(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(base::isValidUtf8(catalogueText()));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(catalogueText().size()));
}
BENCHMARK(validateCatalogue)->Unit(benchmark::kMillisecond);

void serialiseCatalogue(benchmark::State& state) {
  const xml::XMLNode root = xml::XMLNode::parseString(catalogueText(), "menu");
  for (auto _ : state) {
    std::string text = root.toIndentedString();
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(serialiseCatalogue)->Unit(benchmark::kMillisecond);

// Every quiz by index with its seven attributes and its popularity position, as the entry
// build and the merge walk the list; the tree is parsed afresh so the cache starts cold.
void walkCatalogueByIndex(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    xml::XMLNode quizzes;
    xml::XMLNode popularity;
    {
      const xml::XMLNode root = xml::XMLNode::parseString(catalogueText(), "menu");
      quizzes = root.childNode("quizzes");
      popularity = root.childNode("popularity");
    }
    state.ResumeTiming();
    int64_t sum = 0;
    for (int i = 0; i < quizzes.childCount(); ++i) {
      const xml::XMLNode quiz = quizzes.childNodeAt(i);
      for (int a = 0; a < 7; ++a) sum += static_cast<int64_t>(quiz.attributeValue(a).size());
      sum += popularity.positionOfChild(popularity.childNodeAt(i));
    }
    benchmark::DoNotOptimize(sum);
    state.PauseTiming();
    quizzes.release();
    popularity.release();
    state.ResumeTiming();
  }
}
BENCHMARK(walkCatalogueByIndex)->Unit(benchmark::kMillisecond);

}  // namespace
