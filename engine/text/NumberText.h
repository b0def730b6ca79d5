#pragma once

#include <string>
#include <string_view>

// Numbers as text, the same on every toolchain: the traces, the save record and
// the level text must read alike wherever the game was built.
namespace engine {

// The shortest text that reads back as the same value, in fixed or scientific
// notation, whichever is shorter (fixed on a tie): "0.5", "100", "1e-04",
// "1.5e+20", "-0". Non-finite values give "inf", "-inf" or "nan".
std::string ShortestText(double v);
std::string ShortestText(float v);
// Appends to out without building a temporary string.
void AppendShortestText(std::string& out, double v);
void AppendShortestText(std::string& out, float v);

// Reads the whole of text as a decimal number: an optional '-', digits with an
// optional '.', an optional exponent. Anything else (spaces, '+', hex, inf,
// nan, trailing characters, an empty text) is refused. Out-of-range values are
// refused too.
bool ParseNumber(std::string_view text, double& out);
bool ParseNumber(std::string_view text, float& out);

}  // namespace engine
