/*
 * Checks how the test ad SDK's settings are put together from three layers: built-in defaults, an
 * optional ads.json in the data directory, and engine settings such as ads-fill, which win over
 * the file. Except for one check on a bare config, the tests start a headless engine, call
 * AdMobAdsProvider::DefaultSdkSettings(), and read the logged errors back from the trace. That
 * call takes no arguments, so the engine with the wanted settings has to be up first. The last
 * test goes one step further and runs a provider on such settings.
 */
#include "game/ads/admob/AdsSettings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "game/ads/admob/AdMobAdsProvider.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace AdsPlugin::AdMobAds;

// A headless engine with a data directory that may hold ads.json, settings
// from the command line, and a trace of the log.
struct AdsRun {
  // Both directories are declared before the engine so that they outlive it: members are destroyed
  // in reverse order.
  testing_support::TempDir data;
  testing_support::TempDir traceDir;
  std::unique_ptr<testing_support::HeadlessEngine> h;

  // A null adsFile leaves the data directory without ads.json. The file is written before the
  // engine is built, so it is in place whenever the settings are read.
  explicit AdsRun(const std::string* adsFile, std::map<std::string, std::string> settings = {}) {
    if (adsFile) testing_support::WriteFile(data / kAdsFile, *adsFile);
    engine::EngineConfig config;
    config.dataDir = data.path();
    config.traceFile = (traceDir / "trace.jsonl").string();
    config.settings = std::move(settings);
    h = std::make_unique<testing_support::HeadlessEngine>(config);
  }
  std::vector<std::string> Errors() const {
    return testing_support::TraceErrors(traceDir / "trace.jsonl");
  }
};

TEST(AdsSettings, TheFileSetsTheSdkAndTheFlagsWin) {
  struct Case {
    const char* name;
    // An empty string here means no ads.json at all, while "{}" is a file that sets nothing.
    std::string file;
    std::map<std::string, std::string> flags;
    double fill, latency;
    // A fill given by unit lands here and leaves the general fill at 0. The ads-fill flag replaces
    // both: {"u1": 0} in the file with ads-fill 1 gives fill 1 and an empty map.
    std::map<std::string, double> unitFill;
    std::string failure;
  } cases[] = {
      {"headless defaults", "{}", {}, 0.0, 1.0, {}, "No fill."},
      {"every field",
       R"({"fill": 0.25, "latency": 0.5, "failure": "Server busy."})",
       {},
       0.25,
       0.5,
       {},
       "Server busy."},
      {"fill by unit",
       R"({"fill": {"u1": 1, "u2": 0.5}})",
       {},
       0.0,
       1.0,
       {{"u1", 1}, {"u2", 0.5}},
       "No fill."},
      {"flags over the file",
       R"({"fill": {"u1": 0}, "latency": 4})",
       {{"ads-fill", "1"}, {"ads-latency", "0.125"}},
       1.0,
       0.125,
       {},
       "No fill."},
      {"flags alone", "", {{"ads-fill", "0.75"}}, 0.75, 1.0, {}, "No fill."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AdsRun run(c.file.empty() ? nullptr : &c.file, c.flags);
    const sdk::ads::Settings s = AdMobAdsProvider::DefaultSdkSettings();
    // Exact comparison works because the fractions used, such as 0.125 and 0.75, have exact binary
    // values.
    EXPECT_EQ(s.fill, c.fill);
    EXPECT_EQ(s.latency, c.latency);
    EXPECT_EQ(s.unitFill, c.unitFill);
    EXPECT_EQ(s.failure, c.failure);
    EXPECT_TRUE(run.Errors().empty());
  }
}

TEST(AdsSettings, AWindowFillsEveryRequestByDefault) {
  engine::EngineConfig config;
  config.headless = false;
  EXPECT_EQ(RunSettings(config).fill, 1.0);
  config.headless = true;
  EXPECT_EQ(RunSettings(config).fill, 0.0);
}

TEST(AdsSettings, AMalformedFileIsNamedAndTheDefaultsStay) {
  struct Case {
    std::string file;
    std::string fragment;
  } cases[] = {
      {"{\"fill\": 0.5", "not valid JSON"},
      {"[1, 2]", "expected an object"},
      {R"({"fill": 2})", "\"fill\": expected a number from 0 to 1"},
      {R"({"fill": "all"})", "\"fill\": expected a number from 0 to 1"},
      {R"({"fill": {"u1": -0.5}})", "\"fill\" of unit \"u1\""},
      {R"({"latency": -1})", "\"latency\": expected seconds"},
      {R"({"failure": 3})", "\"failure\": expected a text"},
      {R"({"fill": 1, "latncy": 2})", "unknown field \"latncy\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // The flag's 2 differs from the default latency of 1, so the check below can tell an applied
    // flag from a default.
    AdsRun run(&c.file, {{"ads-latency", "2"}});
    const sdk::ads::Settings s = AdMobAdsProvider::DefaultSdkSettings();
    // One bad field drops the good ones too: {"fill": 1, "latncy": 2} still gives fill 0.
    EXPECT_EQ(s.fill, 0.0) << "the whole file is left out";
    EXPECT_EQ(s.latency, 2.0) << "the flags still count";
    EXPECT_TRUE(s.unitFill.empty());
    const auto errors = run.Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find((run.data / kAdsFile).string()), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(c.fragment), std::string::npos) << errors[0];
  }
}

// What is no ads settings file at all hung the start (a FIFO) or took all the
// memory (a link to /dev/zero): each is named and the defaults stay.
TEST(AdsSettings, WhatIsNoSettingsFileIsNamedAndTheDefaultsStay) {
  namespace fs = std::filesystem;
  struct Case {
    const char* name;
    // Puts something at the path of ads.json. It returns void because ASSERT_EQ, used for the
    // FIFO, needs that.
    std::function<void(const fs::path&)> make;
    const char* fragment;
  } cases[] = {
      {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); },
       "is a FIFO (named pipe), not an ads settings file"},
      {"a link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
       "is a device"},
      {"a folder", [](const fs::path& p) { fs::create_directories(p); }, "is a folder"},
      {"a valid file over 1 MB",
       [](const fs::path& p) {
         // The text alone is 1 << 20 = 1,048,576 bytes, so the JSON around it takes the file just
         // past the limit. Its content is valid, which leaves size as the only reason to refuse
         // it.
         testing_support::WriteFile(
             p, R"({"fill": 1, "failure": ")" + std::string(1 << 20, 'x') + "\"}");
       },
       "more than the 1 MB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::TempDir data, traces;
    c.make(data / kAdsFile);
    engine::EngineConfig config;
    config.dataDir = data.path();
    config.traceFile = (traces / "trace.jsonl").string();
    testing_support::HeadlessEngine h(config);
    const sdk::ads::Settings s = AdMobAdsProvider::DefaultSdkSettings();
    EXPECT_EQ(s.fill, 0.0);
    // The oversized file sets both fill and failure, so these two checks show that nothing of it
    // got through.
    EXPECT_EQ(s.failure, "No fill.");
    const auto errors = testing_support::TraceErrors(traces / "trace.jsonl");
    ASSERT_EQ(errors.size(), 1u) << testing::PrintToString(errors);
    EXPECT_NE(errors[0].find((data / kAdsFile).string() + ": "), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(c.fragment), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("the ads keep their defaults"), std::string::npos) << errors[0];
  }
}

// Unlike a fault in the file, a bad flag drops only itself, so two bad flags give two errors, fill
// first.
TEST(AdsSettings, BadEngineSettingsAreNamedAndLeftOut) {
  AdsRun run(nullptr, {{"ads-fill", "lots"}, {"ads-latency", "-3"}});
  const sdk::ads::Settings s = AdMobAdsProvider::DefaultSdkSettings();
  EXPECT_EQ(s.fill, 0.0);
  EXPECT_EQ(s.latency, 1.0);
  const auto errors = run.Errors();
  ASSERT_EQ(errors.size(), 2u);
  // rfind with position 0 can match only at the start, so this tests that the error begins with
  // the text.
  EXPECT_EQ(errors[0].rfind("ads-fill: bad value \"lots\"", 0), 0u) << errors[0];
  EXPECT_EQ(errors[1].rfind("ads-latency: bad value \"-3\"", 0), 0u) << errors[1];
}

TEST(AdsSettings, WorkersInlineRunsTheSdkWithoutAThreadAndAdsStillLoad) {
  {
    // The inner block ends this engine before the threaded one below starts.
    AdsRun run(nullptr, {{"workers", "inline"}});
    run.h->world().CreateScene("Ads");
    auto s = AdMobAdsProvider::DefaultSdkSettings();
    // The headless default of 0 would let no ad load.
    s.fill = 1;
    AdMobAdsProvider p(s);
    EXPECT_FALSE(p.sdk().hasWorker());
    p.Initialize();
    run.h->Frames(120);  // initialised at 1 s, loaded at 2 s (frame 120)
    EXPECT_FALSE(p.InterstitialAdReady()) << "not before its due time";
    // Frame 121 in all: the checks on both sides of it pin the load to a single frame.
    run.h->Frames(1);
    EXPECT_TRUE(p.Initialized());
    EXPECT_EQ(p.currentBannerPriority, 2);
    EXPECT_TRUE(p.InterstitialAdReady());
  }
  AdsRun threaded(nullptr);
  threaded.h->world().CreateScene("Ads");
  AdMobAdsProvider q(AdMobAdsProvider::DefaultSdkSettings());
  EXPECT_TRUE(q.sdk().hasWorker());
}

}  // namespace
