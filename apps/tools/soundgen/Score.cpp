/*
 * Turns melody and chord text into events timed in beats. Both parsers cut the text into bars,
 * then words, and advance a running beat by one bar at a time. PitchClass reads letter and
 * accidental for both; ParsePitch adds the octave, while a chord keeps only a pitch class, which
 * ChordTones and RootFrom place in a MIDI range.
 */
#include "apps/tools/soundgen/Score.h"

#include <cmath>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>

namespace soundgen {

namespace {

// Empty text gives one empty part and a closing separator a last empty one, so a stray "|" makes
// an empty bar, which ParseChords rejects.
std::vector<std::string> Split(std::string_view text, char by) {
  std::vector<std::string> out;
  std::string part;
  for (char c : text) {
    if (c == by) {
      out.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  out.push_back(part);
  return out;
}

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// Sets `used` to the characters read, 1 or 2; the caller parses the octave or chord quality from
// there.
int PitchClass(std::string_view text, std::size_t& used) {
  static const std::map<char, int> kLetters = {{'C', 0}, {'D', 2}, {'E', 4}, {'F', 5},
                                               {'G', 7}, {'A', 9}, {'B', 11}};
  if (text.empty() || !kLetters.count(text[0]))
    throw std::runtime_error("not a note name: \"" + std::string(text) + "\"");
  int pc = kLetters.at(text[0]);
  used = 1;
  if (text.size() > 1 && (text[1] == '#' || text[1] == 'b')) {
    pc += text[1] == '#' ? 1 : -1;
    used = 2;
  }
  // Cb gives -1 and wraps to 11, B# gives 12 and wraps to 0.
  return (pc + 12) % 12;
}

}  // namespace

int ParsePitch(std::string_view text) {
  std::size_t used = 0;
  const int pc = PitchClass(text, used);
  const std::string octave(text.substr(used));
  if (octave.size() != 1 || octave[0] < '0' || octave[0] > '8')
    throw std::runtime_error("not a pitch: \"" + std::string(text) + "\"");
  // The letter's own octave: Cb and B# belong with their letter.
  int midi = 12 * (octave[0] - '0' + 1) + pc;
  // Undoes the octave slip of that wrap: Cb4 comes out as 71 and becomes 59, B#4 as 60 and becomes
  // 72.
  if (text[0] == 'C' && used == 2 && text[1] == 'b') midi -= 12;
  if (text[0] == 'B' && used == 2 && text[1] == '#') midi += 12;
  return midi;
}

std::vector<Note> ParseMelody(std::string_view text, int beatsPerBar) {
  std::vector<Note> notes;
  double beat = 0;
  int bar = 0;
  for (const std::string& barText : Split(text, '|')) {
    ++bar;
    double inBar = 0;
    for (const std::string& word : Words(barText)) {
      const auto colon = word.find(':');
      const std::string pitch = word.substr(0, colon);
      double length = 1;
      if (colon != std::string::npos) {
        try {
          length = std::stod(word.substr(colon + 1));
        } catch (const std::exception&) {
          throw std::runtime_error("bar " + std::to_string(bar) + ": not a length: \"" + word +
                                   "\"");
        }
      }
      if (pitch != "r") notes.push_back({beat + inBar, length, ParsePitch(pitch)});
      inBar += length;
    }
    // The tolerance absorbs rounding when lengths such as .1 are summed.
    if (std::fabs(inBar - beatsPerBar) > 1e-9)
      throw std::runtime_error("bar " + std::to_string(bar) + " holds " + std::to_string(inBar) +
                               " beats, not " + std::to_string(beatsPerBar) + ": \"" + barText +
                               "\"");
    // Steps by the nominal bar, not inBar, so rounding cannot build up over the piece.
    beat += beatsPerBar;
  }
  return notes;
}

std::vector<Chord> ParseChords(std::string_view text, int beatsPerBar) {
  static const std::map<std::string, std::vector<int>> kQualities = {
      {"", {0, 4, 7}},       {"m", {0, 3, 7}},    {"7", {0, 4, 7, 10}}, {"maj7", {0, 4, 7, 11}},
      {"m7", {0, 3, 7, 10}}, {"6", {0, 4, 7, 9}}, {"sus4", {0, 5, 7}},  {"add9", {0, 2, 4, 7}}};
  std::vector<Chord> chords;
  double beat = 0;
  for (const std::string& barText : Split(text, '|')) {
    const auto symbols = Words(barText);
    if (symbols.empty() || symbols.size() > 2)
      throw std::runtime_error("a bar holds one or two chords: \"" + barText + "\"");
    // In a bar of 4, two symbols last 2 beats each and start at 0 and 2.
    const double each = static_cast<double>(beatsPerBar) / static_cast<double>(symbols.size());
    for (std::size_t i = 0; i < symbols.size(); ++i) {
      std::size_t used = 0;
      const int root = PitchClass(symbols[i], used);
      // The whole remainder must match: "Gm7" leaves "m7" after root 7.
      const auto q = kQualities.find(symbols[i].substr(used));
      if (q == kQualities.end()) throw std::runtime_error("not a chord: \"" + symbols[i] + "\"");
      chords.push_back({beat + each * static_cast<double>(i), each, root, q->second});
    }
    beat += beatsPerBar;
  }
  return chords;
}

std::vector<int> ChordTones(const Chord& c, int low, int high) {
  std::vector<int> out;
  for (int m = low; m < high; ++m)
    for (int i : c.intervals)
      if ((m - c.root - i) % 12 == 0) {
        out.push_back(m);
        // Without this, a note matched by two intervals would be listed twice.
        break;
      }
  return out;
}

int RootFrom(const Chord& c, int low) {
  // % keeps the sign, hence the added 12: root 7 from low 60 gives -53 % 12 = -5, then 7, so 67.
  return low + ((c.root - low) % 12 + 12) % 12;
}

}  // namespace soundgen
