#pragma once

#include <string_view>
#include <vector>

// The little notation the pieces are written in.
//
// A melody: notes with their length in beats after a colon (1 when left out),
// "r" for a rest, bars parted by "|": "E5:.5 G5:.5 C6 B5:.5 G5:.5 E5 | ...".
// A pitch is a letter, an optional # or b and an octave (C4 is middle C).
//
// Chords: one or two symbols a bar (two share it), bars parted by "|":
// "Fmaj7 | Am7 | Gm7 C". A symbol is a root and one of "", "m", "7", "maj7",
// "m7", "6", "sus4", "add9".
//
// A bar whose notes do not fill it exactly, or a token that is not a note or a
// chord, throws std::runtime_error naming it: the build stops on a slip of the pen.
namespace soundgen {

struct Note {
  double beat = 0;   // from the start of the piece
  double beats = 1;  // length
  int midi = 60;
};

struct Chord {
  double beat = 0;
  double beats = 4;
  int root = 0;                // pitch class, 0 = C
  std::vector<int> intervals;  // semitones above the root, the root included
};

int ParsePitch(std::string_view text);
std::vector<Note> ParseMelody(std::string_view text, int beatsPerBar);
std::vector<Chord> ParseChords(std::string_view text, int beatsPerBar);
// The chord's tones from `low` up to (not including) `high`, lowest first.
std::vector<int> ChordTones(const Chord& c, int low, int high);
// The chord's root in the octave that starts at `low`.
int RootFrom(const Chord& c, int low);

}  // namespace soundgen
