#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "Classes/MindlarkAppDelegate.h"
#include "Classes/UIViewMenu.h"
#include "Classes/UIViewMenuCell.h"
#include "Classes/Utility.h"
#include "bench/catalogue/catalogue_text.h"
#include "platform/store/application.h"
#include "platform/store/environment.h"
#include "platform/ui/segmented_control.h"
#include "platform/ui/window.h"
#include "tests/support/app_environment.h"
#include "tests/support/ui_harness.h"

// The catalogue screen with 10,000 quizzes: merging a download into the stored catalogue,
// building every entry and showing the first screen, reordering, and the memory the shown
// catalogue takes; and the first-run catalogue from launch to a screen that takes touches.
namespace {

constexpr int kQuizCount = 10000;
constexpr const char* kOrigin = "http://content.bench";

using cataloguebench::address;
using cataloguebench::identityOf;
using cataloguebench::resourceText;

const std::string& storedCatalogue() {
  static const std::string text = cataloguebench::catalogueText(kOrigin, "1", 0, kQuizCount, [](int) { return 1; });
  return text;
}

const std::string& receivedCatalogue() {
  static const std::string text = cataloguebench::receivedCatalogueText(kOrigin, kQuizCount);
  return text;
}

// What the heap holds: unlike the resident size, it does not hide what the screen takes in
// memory that earlier work freed.
double heldMegabytes() {
  const struct mallinfo2 heap = mallinfo2();
  return static_cast<double>(heap.uordblks + heap.hblkhd) / (1024 * 1024);
}

// The application launched on a virtual clock over a temporary store, offline, with the
// first-run catalogue accepted today, so that the launch itself builds a small screen.
class LaunchedApplication {
 public:
  LaunchedApplication() {
    store::UserDefaults& defaults = store::userDefaults();
    defaults.setText(KEY_BACKWARD_COMPATIBILITY, "yes");
    defaults.setText(KEY_SERVER_DATE, Utility::getDate());
    defaults.setData(KEY_MENU, base::bytesFromString(resourceText("Menu.xml")));
    defaults.setText(KEY_MENU_DATE, Utility::getDate());
    delegate_ = std::make_shared<MindlarkAppDelegate>(
        std::static_pointer_cast<ui::Window>(harness_.window().shared_from_this()));
    delegate_->applicationDidFinishLaunching(store::Application::shared());
    harness_.loop().runUntilIdle();
  }
  ~LaunchedApplication() {
    while (!harness_.window().subviews().empty()) harness_.window().subviews().back()->removeFromSuperview();
    delegate_.reset();
  }

  testsupport::UiHarness& harness() { return harness_; }
  MindlarkAppDelegate& delegate() { return *delegate_; }

  // A catalogue screen of the stored catalogue, shown once its fade has ended.
  std::shared_ptr<UIViewMenu> showMenu() {
    auto screen = std::make_shared<UIViewMenu>(harness_.window().frame(), *delegate_, "http://127.0.0.1:9/menu.php");
    harness_.window().addSubview(screen);
    harness_.wait(UIViewMenu::kFadeSeconds);
    benchmark::DoNotOptimize(harness_.window().render(1));
    return screen;
  }

 private:
  testsupport::AppEnvironment environment_{testsupport::AppEnvironment::Options{.network = net::NetworkMode::off}};
  testsupport::UiHarness harness_;
  std::shared_ptr<MindlarkAppDelegate> delegate_;
};

void storeResources(store::UserDefaults& defaults) {
  for (int index = 0; index < kQuizCount; ++index) {
    defaults.setText(std::string(KEY_QUIZ_POPULARITY) + identityOf(index), "01/01/2000");
    for (const char* what : {"icon.png", "settings.xml", "quiz.xml"}) defaults.setText(address(kOrigin, index, what), "stored");
  }
  defaults.synchronise();
}

// What an accepted reply costs up to the merged catalogue in the store's memory: the reply's
// bytes judged and parsed, the stored catalogue parsed into the same tree, the merge with its
// removals, and the merged text stored. Every stored quiz has its ping day and three
// resources in the store.
void mergeTenThousandQuizzes(benchmark::State& state) {
  testsupport::AppEnvironment environment;
  store::UserDefaults& defaults = store::userDefaults();
  const std::string& stored = storedCatalogue();
  const base::Bytes reply = base::bytesFromString(receivedCatalogue());
  for (auto _ : state) {
    state.PauseTiming();
    storeResources(defaults);
    state.ResumeTiming();
    const xml::XMLNode receivedRoot = UIViewMenu::receivedMenuRoot(reply);
    const xml::XMLNode storedRoot = receivedRoot.parseAlongside(stored, TAG_MENU);
    store::DefaultsChanges changes;
    UIViewMenu::MergedMenu merged = UIViewMenu::mergeMenu(storedRoot, receivedRoot, changes);
    changes.setData(KEY_MENU, std::move(merged.text));
    changes.setData(KEY_MENU_VERSION, base::bytesFromString(*merged.version));
    defaults.apply(std::move(changes));
  }
}
BENCHMARK(mergeTenThousandQuizzes)->Unit(benchmark::kMillisecond);

// The commit that follows: the removals and the merged catalogue written to the file.
void commitMergedCatalogue(benchmark::State& state) {
  testsupport::AppEnvironment environment;
  store::UserDefaults& defaults = store::userDefaults();
  const base::Bytes reply = base::bytesFromString(receivedCatalogue());
  for (auto _ : state) {
    state.PauseTiming();
    storeResources(defaults);
    store::DefaultsChanges changes;
    const UIViewMenu::MergedMenu merged = UIViewMenu::mergeMenu(xml::XMLNode::parseString(storedCatalogue(), TAG_MENU),
                                                                UIViewMenu::receivedMenuRoot(reply), changes);
    changes.setData(KEY_MENU, merged.text);
    defaults.apply(std::move(changes));
    state.ResumeTiming();
    defaults.synchronise();
  }
}
BENCHMARK(commitMergedCatalogue)->Unit(benchmark::kMillisecond);

// Every quiz's documents in the store, as after playing each once: a quiz of the first-run
// catalogue's.
void storeEveryQuiz(store::UserDefaults& defaults) {
  const base::Bytes settings = base::bytesFromString(resourceText("solar_system_settings.xml"));
  const base::Bytes quiz = base::bytesFromString(resourceText("solar_system_quiz.xml"));
  for (int index = 0; index < kQuizCount; ++index) {
    defaults.setData(address(kOrigin, index, "settings.xml"), settings);
    defaults.setData(address(kOrigin, index, "quiz.xml"), quiz);
  }
}

// From building the screen to its first frame after the fade: 10,000 entries built, styled,
// ranked and ordered, the table and toolbar made, six rows shown; with no quiz stored, or
// every one.
void buildAndShowTenThousandEntries(benchmark::State& state) {
  LaunchedApplication application;
  store::userDefaults().setData(KEY_MENU, base::bytesFromString(storedCatalogue()));
  if (state.range(0) == 1) storeEveryQuiz(store::userDefaults());
  double held = 0;
  for (auto _ : state) {
    const double before = heldMegabytes();
    std::shared_ptr<UIViewMenu> screen = application.showMenu();
    state.PauseTiming();
    held = std::max(held, heldMegabytes() - before);
    screen->removeFromSuperview();
    screen.reset();
    state.ResumeTiming();
  }
  state.counters["shown_catalogue_MB"] = held;
}
BENCHMARK(buildAndShowTenThousandEntries)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

// A tap on the other order: 10,000 entries sorted again, the table reloaded and drawn.
void reorderTenThousandEntries(benchmark::State& state) {
  LaunchedApplication application;
  store::userDefaults().setData(KEY_MENU, base::bytesFromString(storedCatalogue()));
  const std::shared_ptr<UIViewMenu> screen = application.showMenu();
  ui::SegmentedControl& control = *screen->segmentalControlCatagories();
  for (auto _ : state) {
    control.setSelectedSegmentIndex(1 - control.selectedSegmentIndex());
    screen->segmentControlTapped(control);
    benchmark::DoNotOptimize(application.harness().window().render(1));
  }
}
BENCHMARK(reorderTenThousandEntries)->Unit(benchmark::kMillisecond);

// Launch to a catalogue of the first-run catalogue that takes touches, the work alone: the
// virtual clock passes the slide and the fade at once. The first run copies the resources
// into the store on its thread first; later runs find the catalogue stored.
void launchToTouchableCatalogue(benchmark::State& state) {
  const bool firstRun = state.range(0) == 1;
  for (auto _ : state) {
    state.PauseTiming();
    {
      testsupport::AppEnvironment environment{testsupport::AppEnvironment::Options{.network = net::NetworkMode::off}};
      testsupport::UiHarness harness;
      store::UserDefaults& defaults = store::userDefaults();
      defaults.setText(KEY_BACKWARD_COMPATIBILITY, "yes");
      defaults.setText(KEY_SERVER_DATE, Utility::getDate());
      if (!firstRun) {
        defaults.setData(KEY_MENU, base::bytesFromString(resourceText("Menu.xml")));
        defaults.setText(KEY_MENU_DATE, Utility::getDate());
      }
      auto delegate = std::make_shared<MindlarkAppDelegate>(
          std::static_pointer_cast<ui::Window>(harness.window().shared_from_this()));
      state.ResumeTiming();

      delegate->applicationDidFinishLaunching(store::Application::shared());
      const bool shown = harness.loop().runUntil([&] {
        const UIViewMenu* menu = delegate->viewMenu();
        return menu && menu->isUserInteractionEnabled() && menu->getTableView() &&
               menu->getTableView()->isUserInteractionEnabled();
      });
      benchmark::DoNotOptimize(harness.window().render(1));

      state.PauseTiming();
      if (!shown) state.SkipWithError("the catalogue never took touches");
      while (!harness.window().subviews().empty()) harness.window().subviews().back()->removeFromSuperview();
      delegate.reset();
      harness.settle();
    }
    state.ResumeTiming();
  }
}
BENCHMARK(launchToTouchableCatalogue)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
