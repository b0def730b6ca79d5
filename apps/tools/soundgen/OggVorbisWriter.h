#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace soundgen {

// Encodes interleaved float samples (`channels` of them per frame, in [-1, 1])
// as an Ogg Vorbis file at a VBR quality from -0.1 to 1 (libvorbisenc's scale).
// The same input gives the same bytes: the stream's serial number is given and
// nothing else varies. False with the reason.
bool EncodeOggVorbis(const float* interleaved, std::size_t frames, int channels, int rate,
                     float quality, std::uint32_t serial, std::string& out, std::string& error);

}  // namespace soundgen
