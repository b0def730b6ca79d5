#include "apps/tapclimb/CommandLine.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>

#include "engine/text/NumberText.h"
#include "sdk/analytics/Analytics.h"

namespace tapclimb {

namespace {

std::string Bad(const std::string& flag, const std::string& value, const std::string& why) {
  return flag + ": bad value \"" + value + "\": " + why;
}

bool ParseU64(const std::string& s, std::uint64_t& out) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return !s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size();
}

bool ParseDouble(const std::string& s, double& out) {
  return engine::ParseNumber(s, out);
}

}  // namespace

ParseResult ParseCommandLine(int argc, const char* const* argv, Options& out) {
  CLI::App app{"tapclimb: climb through columns of obstacles, one tap at a time", "tapclimb"};
  app.set_version_flag("--version", std::string("tapclimb ") + TAPCLIMB_VERSION);
  std::string dt, frames, seed, size;
  std::vector<std::string> shots;
  std::string stateAt;
  app.add_flag("--headless", out.headless, "No window, no audio device, fixed frame time");
  app.add_option("--dt", dt, "Fixed frame time in seconds (headless default 1/60)");
  app.add_option("--frames", frames, "Run N frames (0 to N-1), then exit 0");
  app.add_option("--seed", seed, "Random seed (headless default 1)");
  app.add_option("--data-dir", out.dataDir, "Where prefs.json and the logs live");
  app.add_option("--content", out.content, "Content root");
  app.add_option("--scene", out.scene, "The first scene (default Start, the loading scene)");
  app.add_option("--input", out.input, "Input script, one event per line");
  app.add_option("--trace", out.trace, "Trace file, one JSON object per line");
  app.add_option("--size", size, "Window or offscreen size WxH (default 540x960)");
  app.add_option("--screenshot", shots, "Write frame FRAME as a PNG: FRAME:FILE (repeatable)");
  app.add_option("--state-at", stateAt,
                 "Trace the game state at the end of frames F[,F...] (and of the last)");
  app.add_flag("--demo", out.demo, "Attract mode: play the shipped replays until a key or press");
  app.add_option("--analytics-deps", out.analyticsDeps,
                 "Make the analytics dependency check end with this status (for tests)");
  std::string adsFill, adsLatency;
  app.add_option("--ads-fill", adsFill,
                 "Chance from 0 to 1 that an ad request fills (default 1, headless 0)");
  app.add_option("--ads-latency", adsLatency, "Seconds the ads take to answer (default 1)");

  ParseResult result;
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    result.outcome = ParseResult::Outcome::Exit;
    result.output = app.help();
    return result;
  } catch (const CLI::CallForVersion&) {
    result.outcome = ParseResult::Outcome::Exit;
    result.output = std::string("tapclimb ") + TAPCLIMB_VERSION + "\n";
    return result;
  } catch (const CLI::ParseError& e) {
    result.outcome = ParseResult::Outcome::Exit;
    result.exitCode = 2;
    result.output = std::string(e.what()) + "\nRun with --help for the options.";
    return result;
  }
  auto fail = [&](const std::string& message) {
    result.outcome = ParseResult::Outcome::Exit;
    result.exitCode = 2;
    result.output = message;
    return result;
  };
  if (!dt.empty()) {
    double v;
    if (!ParseDouble(dt, v) || v <= 0 || v > 1)
      return fail(Bad("--dt", dt, "expected seconds in (0, 1]"));
    out.dt = v;
  }
  if (!frames.empty()) {
    std::uint64_t v;
    if (!ParseU64(frames, v))
      return fail(Bad("--frames", frames, "expected a whole number of frames"));
    out.frames = v;
  }
  if (!seed.empty()) {
    std::uint64_t v;
    if (!ParseU64(seed, v)) return fail(Bad("--seed", seed, "expected a non-negative integer"));
    out.seed = v;
  }
  if (!size.empty()) {
    const auto x = size.find('x');
    std::uint64_t w, h;
    if (x == std::string::npos || !ParseU64(size.substr(0, x), w) ||
        !ParseU64(size.substr(x + 1), h) || w < 16 || h < 16 || w > 8192 || h > 8192)
      return fail(Bad("--size", size, "expected WxH in pixels, each from 16 to 8192"));
    out.width = static_cast<int>(w);
    out.height = static_cast<int>(h);
  }
  for (const std::string& s : shots) {
    const auto colon = s.find(':');
    std::uint64_t f;
    if (colon == std::string::npos || !ParseU64(s.substr(0, colon), f) || colon + 1 >= s.size())
      return fail(Bad("--screenshot", s, "expected FRAME:FILE"));
    out.screenshots.push_back({f, s.substr(colon + 1)});
  }
  if (!stateAt.empty()) {
    std::size_t start = 0;
    while (start <= stateAt.size()) {
      const std::size_t comma = stateAt.find(',', start);
      const std::string part =
          stateAt.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
      std::uint64_t f;
      if (!ParseU64(part, f))
        return fail(Bad("--state-at", stateAt, "expected frame numbers F[,F...]"));
      out.stateAt.insert(f);
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
  }
  if (!out.analyticsDeps.empty() && !sdk::analytics::ParseStatus(out.analyticsDeps)) {
    std::string names;
    for (const auto& n : sdk::analytics::StatusNames()) names += (names.empty() ? "" : ", ") + n;
    return fail(Bad("--analytics-deps", out.analyticsDeps, "expected one of " + names));
  }
  if (out.headless && out.demo)
    return fail("--demo plays in a window; it cannot be combined with --headless");
  if (!adsFill.empty()) {
    double v;
    if (!ParseDouble(adsFill, v) || v < 0 || v > 1)
      return fail(Bad("--ads-fill", adsFill, "expected a number from 0 to 1"));
    out.adsFill = v;
  }
  if (!adsLatency.empty()) {
    double v;
    if (!ParseDouble(adsLatency, v) || v < 0 || v > 3600)
      return fail(Bad("--ads-latency", adsLatency, "expected seconds from 0 to 3600"));
    out.adsLatency = v;
  }
  if (out.headless && !out.frames)
    return fail("--headless needs --frames N (a headless run must end by itself)");
  return result;
}

}  // namespace tapclimb
