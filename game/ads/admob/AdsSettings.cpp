/*
 * Builds the SDK's settings for a run in layers, a later one overriding an earlier: values from
 * the engine configuration, then the ads file, then the command-line settings. RunSettings() fixes
 * that order and logs file errors, while ApplyAdsFile() only hands back an error text. A rejected
 * value leaves what the earlier layers set.
 */
#include "game/ads/admob/AdsSettings.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/platform/BoundedRead.h"
#include "engine/scene/JsonFields.h"
#include "engine/text/NumberText.h"

namespace AdsPlugin::AdMobAds {

namespace {

// In seconds, shared by the file and the flag. The error texts spell out 3600 themselves, so they
// must change with it.
constexpr double kMaxLatency = 3600;

// Writes out before checking the range, so after false the caller must discard it.
bool Fill(const nlohmann::json& v, double& out) {
  if (!v.is_number()) return false;
  out = v.get<double>();
  return std::isfinite(out) && out >= 0 && out <= 1;
}

bool ParseNumber(const std::string& s, double& out) {
  return engine::ParseNumber(s, out);
}

}  // namespace

bool ApplyAdsFile(const std::string& text, sdk::ads::Settings& settings, std::string& error) {
  nlohmann::json doc;
  engine::JsonSyntaxError syntax;
  if (!engine::ParseJson(text, doc, syntax)) {
    error = "not valid JSON";
    return false;
  }
  if (!doc.is_object()) {
    error = "expected an object {\"fill\", \"latency\", \"failure\"}";
    return false;
  }
  // Works on a copy, since a bad field may follow good ones: {"fill": 0.5, "latency": -1} fails at
  // one of them and the 0.5 must not stay behind.
  sdk::ads::Settings out = settings;
  for (const auto& [key, value] : doc.items()) {
    if (key == "fill") {
      if (value.is_object()) {
        // An object replaces the whole per-unit table and leaves the general fill as it was.
        out.unitFill.clear();
        for (const auto& [unit, p] : value.items()) {
          double f;
          if (!Fill(p, f)) {
            error = "\"fill\" of unit \"" + unit + "\": expected a number from 0 to 1";
            return false;
          }
          out.unitFill[unit] = f;
        }
      } else if (!Fill(value, out.fill)) {
        error = "\"fill\": expected a number from 0 to 1, or an object of them by unit";
        return false;
      }
    } else if (key == "latency") {
      if (!value.is_number() || !std::isfinite(value.get<double>()) || value.get<double>() < 0 ||
          value.get<double>() > kMaxLatency) {
        error = "\"latency\": expected seconds from 0 to 3600";
        return false;
      }
      out.latency = value.get<double>();
    } else if (key == "failure") {
      if (!value.is_string()) {
        error = "\"failure\": expected a text";
        return false;
      }
      out.failure = value.get<std::string>();
    } else {
      error = "unknown field \"" + key + "\" (expected fill, latency, failure)";
      return false;
    }
  }
  settings = std::move(out);
  return true;
}

void ApplyAdsFlags(const engine::EngineConfig& config, sdk::ads::Settings& settings) {
  if (const std::string fill = config.Setting("ads-fill"); !fill.empty()) {
    double p;
    // The value is read only after parsing succeeded, and the two comparisons also turn down NaN.
    if (ParseNumber(fill, p) && p >= 0 && p <= 1) {
      settings.fill = p;
      settings.unitFill.clear();  // one fill for every unit
    } else {
      engine::Log::Error("ads-fill: bad value \"" + fill + "\": expected a number from 0 to 1");
    }
  }
  if (const std::string latency = config.Setting("ads-latency"); !latency.empty()) {
    double s;
    if (ParseNumber(latency, s) && s >= 0 && s <= kMaxLatency)
      settings.latency = s;
    else
      engine::Log::Error("ads-latency: bad value \"" + latency +
                         "\": expected seconds from 0 to 3600");
  }
}

sdk::ads::Settings RunSettings(const engine::EngineConfig& config) {
  sdk::ads::Settings settings;
  settings.fill = config.headless ? 0.0 : 1.0;
  settings.latency = 1.0;
  settings.screenWidth = config.width;
  settings.screenHeight = config.height;
  // Its own stream of the seed, so that ads never shift the game's draws.
  settings.seed = config.seed ^ 0xAD5AD5AD5AD5AD5ull;
  if (!config.dataDir.empty()) {
    const std::filesystem::path file = config.dataDir / kAdsFile;
    std::string text, error;
    // A missing file is normal and stays silent. The Read case adds the file name to the message
    // because ApplyAdsFile() does not know it.
    switch (engine::ReadRegularFile(file, engine::file_kinds::kAdsSettings, text, error)) {
      case engine::ReadOutcome::Missing:
        break;
      case engine::ReadOutcome::Read:
        if (!ApplyAdsFile(text, settings, error))
          engine::Log::Error(file.string() + ": " + error + "; the ads keep their defaults");
        break;
      default:
        engine::Log::Error(error + "; the ads keep their defaults");
        break;
    }
  }
  // Must stay last. A headless run starts at fill 0; a file with 0.2 raises it, and ads-fill 1
  // then makes it 1.
  ApplyAdsFlags(config, settings);
  return settings;
}

}  // namespace AdsPlugin::AdMobAds
