/*
 * Turns the arguments into Options and a verdict: run, or exit with a text and a code. Each value
 * passes three stages: a validator checks the raw text and may rewrite it, CLI11 converts it, and
 * the code after the parse copies it into the Options where it was not bound directly. Rules that
 * span several options, such as headless with a frame count, come last, when every value is known.
 * The syntax helpers are pure functions of their text, so some run twice, once to validate and
 * once to extract.
 */
#include "apps/tapclimb/CommandLine.h"

#include <fmt/format.h>

#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>

#include "engine/text/NumberText.h"
#include "sdk/analytics/Analytics.h"

namespace tapclimb {

namespace {

// Validators see the raw text of one value and either refuse it with a message
// that names the value (CLI11 puts the flag in front) or rewrite it to a text
// that CLI11's own conversion reads back exactly.
std::string Bad(const std::string& value, const std::string& why) {
  return "bad value \"" + value + "\": " + why;
}

// Accepts the text only if the number uses all of it: empty text, a sign, a space or a value
// beyond 64 bits gives false. The output may be written even then: "12a" stores 12 and still
// fails, so callers must look at the result first.
bool ParseWhole(const std::string& s, std::uint64_t& out) {
  const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return !s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// Plain decimal digits only: CLI11 itself would take "0x10", octal and "-3".
CLI::Validator Whole(std::string why, std::uint64_t min = 0,
                     std::uint64_t max = std::numeric_limits<std::uint64_t>::max()) {
  // Captured by copy, since the validator is called during the parse, long after this function's
  // arguments are gone.
  return CLI::Validator(
      [=](std::string& s) {
        std::uint64_t v = 0;
        if (!ParseWhole(s, v) || v < min || v > max) return Bad(s, why);
        // Drops leading zeros, so "010" reaches CLI11 as "10" and cannot be read as octal 8.
        s = std::to_string(v);
        return std::string();
      },
      "");
}

// A decimal number in [min, max] (above min only, when minOpen). The text
// becomes the parsed value's hexadecimal form, which CLI11's conversion reads
// without a second rounding.
CLI::Validator Number(std::string why, double min, double max, bool minOpen = false) {
  return CLI::Validator(
      [=](std::string& s) {
        double v = 0;
        // Both ends are allowed unless minOpen is set: with 0, 1 and minOpen, 0 is refused and 1
        // is taken.
        if (!engine::ParseNumber(s, v) || v < min || v > max || (minOpen && v == min))
          return Bad(s, why);
        // For example, "0.5" becomes "0x1p-1", which names the same double exactly.
        s = fmt::format("{:a}", v);
        return std::string();
      },
      "");
}

CLI::Validator Check(std::function<bool(const std::string&)> ok, std::string why) {
  return CLI::Validator([=](std::string& s) { return ok(s) ? std::string() : Bad(s, why); }, "");
}

// Splits at the first x, so "540x960" gives 540 and 960, while "540x960x2" fails because "960x2"
// is not a whole number. The outputs are written only on success, and the range test comes before
// the casts, so both values fit an int.
bool ParseSize(const std::string& s, int& width, int& height) {
  const auto x = s.find('x');
  std::uint64_t w = 0, h = 0;
  if (x == std::string::npos || !ParseWhole(s.substr(0, x), w) || !ParseWhole(s.substr(x + 1), h) ||
      w < 16 || h < 16 || w > 8192 || h > 8192)
    return false;
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

// Splits at the first colon and leaves later ones in the file name: "30:a:b.png" is frame 30 and
// file "a:b.png". A missing colon, a bad frame number or an empty file name gives false with the
// output untouched.
bool ParseScreenshot(const std::string& s, engine::Screenshot& out) {
  const auto colon = s.find(':');
  std::uint64_t f = 0;
  if (colon == std::string::npos || !ParseWhole(s.substr(0, colon), f) || colon + 1 >= s.size())
    return false;
  out = {f, s.substr(colon + 1)};
  return true;
}

std::string StatusList() {
  std::string names;
  for (const auto& n : sdk::analytics::StatusNames()) names += (names.empty() ? "" : ", ") + n;
  return names;
}

}  // namespace

ParseResult ParseCommandLine(int argc, const char* const* argv, Options& out) {
  CLI::App app{"tapclimb: climb through columns of obstacles, one tap at a time", "tapclimb"};
  app.set_version_flag("--version", std::string("tapclimb ") + TAPCLIMB_VERSION);
  app.get_formatter()->column_width(34);
  // These receive values whose absence matters or whose text needs more work. They are copied to
  // the Options after the parse, and only where the option was given, so an empty optional still
  // means "not asked for". They must outlive the parse, because CLI11 writes to them by reference.
  double dt = 0, adsFill = 0, adsLatency = 0;
  std::uint64_t frames = 0, seed = 0;
  std::string size;
  std::vector<std::string> shots;
  std::vector<std::uint64_t> stateAt;

  app.add_flag("--headless", out.headless, "No window, no audio device, fixed frame time");
  auto* dtOpt = app.add_option("--dt", dt, "Fixed frame time (headless default 1/60)")
                    ->type_name("SECONDS")
                    ->check(Number("expected seconds in (0, 1]", 0, 1, true));
  auto* framesOpt = app.add_option("--frames", frames, "Run frames 0 to N-1, then exit 0")
                        ->type_name("N")
                        ->check(Whole("expected a whole number of frames"));
  auto* seedOpt = app.add_option("--seed", seed, "Random seed (headless default 1)")
                      ->type_name("N")
                      ->check(Whole("expected a non-negative integer"));
  app.add_option("--data-dir", out.dataDir, "Where prefs.json and the logs live")->type_name("DIR");
  app.add_option("--content", out.content, "Content root")->type_name("DIR");
  app.add_option("--scene", out.scene, "The first scene (default Start, the loading scene)")
      ->type_name("NAME");
  app.add_option("--input", out.input, "Input script, one event per line")->type_name("FILE");
  app.add_option("--trace", out.trace, "Trace file, one JSON object per line")->type_name("FILE");
  app.add_flag("--trace-drawn", out.traceDrawn,
               "With --trace: where the ball and the camera are drawn, every frame");
  app.add_option("--audio-out", out.audioOut, "Headless: write the run's mix as a WAV file")
      ->type_name("FILE.wav");
  auto* sizeOpt = app.add_option("--size", size,
                                 "Window size (default: as it was last, else 540x960 fitting the "
                                 "screen) or offscreen size (default 540x960)")
                      ->type_name("WxH")
                      ->check(Check(
                          [](const std::string& s) {
                            // The numbers are thrown away here; the validator only answers whether
                            // the text is well formed, and the text is parsed again after the
                            // parse.
                            int w, h;
                            return ParseSize(s, w, h);
                          },
                          "expected WxH in pixels, each from 16 to 8192"));
  app.add_option("--screenshot", shots, "Write that frame as a PNG (repeatable)")
      ->type_name("FRAME:FILE")
      ->check(Check(
          [](const std::string& s) {
            engine::Screenshot shot;
            return ParseScreenshot(s, shot);
          },
          "expected FRAME:FILE"));
  // The text is split at the commas before the check, so "10,20" is validated as "10" and "20",
  // and one bad number refuses the whole option.
  app.add_option("--state-at", stateAt,
                 "Trace the game state at the end of these frames (and of the last)")
      ->type_name("F[,F...]")
      ->delimiter(',')
      ->check(Whole("expected frame numbers F[,F...]"));
  app.add_flag("--demo", out.demo, "Attract mode: play the shipped replays until a key or press");
  app.add_option("--analytics-deps", out.analyticsDeps,
                 "Make the analytics dependency check end with this status (for tests)")
      ->type_name("STATUS")
      ->check(Check([](const std::string& s) { return sdk::analytics::ParseStatus(s).has_value(); },
                    "expected one of " + StatusList()));
  // The defaults in the ads help texts are not applied here: without the option the optional stays
  // empty, and MakeEngineConfig then adds no setting for it.
  auto* fillOpt =
      app.add_option("--ads-fill", adsFill,
                     "Chance from 0 to 1 that an ad request fills (default 1, headless 0)")
          ->type_name("P")
          ->check(Number("expected a number from 0 to 1", 0, 1));
  auto* latencyOpt =
      app.add_option("--ads-latency", adsLatency, "Seconds the ads take to answer (default 1)")
          ->type_name("SECONDS")
          ->check(Number("expected seconds from 0 to 3600", 0, 3600));

  ParseResult result;
  // The help and version exceptions derive from CLI::ParseError, so their handlers must stand
  // before the general one; otherwise --help would end with code 2.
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
  // Used once the Options are already partly or wholly filled, so the caller must go by the
  // outcome and not by the Options' contents.
  auto fail = [&](const std::string& message) {
    result.outcome = ParseResult::Outcome::Exit;
    result.exitCode = 2;
    result.output = message;
    return result;
  };
  if (*dtOpt) out.dt = dt;
  if (*framesOpt) out.frames = frames;
  if (*seedOpt) out.seed = seed;
  if (*sizeOpt) {
    // The validator has already passed this text, so the result needs no check. Without --size,
    // the default 540x960 stays and sizeGiven remains false, which lets the window take its kept
    // size.
    ParseSize(size, out.width, out.height);
    out.sizeGiven = true;
  }
  for (const std::string& s : shots) {
    engine::Screenshot shot;
    ParseScreenshot(s, shot);
    out.screenshots.push_back(shot);
  }
  // The set sorts the frames and merges duplicates: "20,10,20" leaves 10 and 20.
  out.stateAt.insert(stateAt.begin(), stateAt.end());
  if (*fillOpt) out.adsFill = adsFill;
  if (*latencyOpt) out.adsLatency = adsLatency;
  if (out.headless && out.demo)
    return fail("--demo plays in a window; it cannot be combined with --headless");
  // Tests whether the option was given, not its value, so --frames 0 is accepted here.
  if (out.headless && !out.frames)
    return fail("--headless needs --frames N (a headless run must end by itself)");
  // A screenshot of a frame the run never reaches can never be written.
  if (out.frames)
    for (const engine::Screenshot& shot : out.screenshots)
      if (shot.frame >= *out.frames)
        return fail("--screenshot: frame " + std::to_string(shot.frame) +
                    " never comes: --frames " + std::to_string(*out.frames) +
                    (*out.frames == 0 ? std::string(" runs no frame")
                                      : " runs frames 0 to " + std::to_string(*out.frames - 1)));
  if (!out.audioOut.empty() && !out.headless)
    return fail("--audio-out needs --headless (in a window the mix goes to the audio device)");
  return result;
}

}  // namespace tapclimb
