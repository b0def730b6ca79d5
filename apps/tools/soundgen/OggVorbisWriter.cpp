/*
 * Encodes float samples to Ogg Vorbis in memory. libvorbis turns samples into packets, the Ogg
 * stream gathers packets into pages, and Append copies each finished page to the output string.
 * The three header packets go first, then the audio in chunks, then an empty write that ends the
 * stream. Encoder owns the library state for the whole call, so an early return also releases it.
 */
#include "apps/tools/soundgen/OggVorbisWriter.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>

namespace soundgen {

namespace {

// libvorbis's encoder state, released in reverse order whatever happens.
struct Encoder {
  vorbis_info info{};
  vorbis_comment comment{};
  vorbis_dsp_state dsp{};
  vorbis_block block{};
  ogg_stream_state stream{};
  // Set as each stage starts, so the destructor clears only what exists. info and comment need no
  // flag, since the constructor initialises both.
  bool analysis = false, hasBlock = false, hasStream = false;
  Encoder() {
    vorbis_info_init(&info);
    vorbis_comment_init(&comment);
  }
  ~Encoder() {
    if (hasStream) ogg_stream_clear(&stream);
    if (hasBlock) vorbis_block_clear(&block);
    if (analysis) vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
  }
  Encoder(const Encoder&) = delete;
  Encoder& operator=(const Encoder&) = delete;
};

// The page points into memory owned by the stream, which later calls reuse, so the bytes are
// copied right away.
void Append(std::string& out, const ogg_page& page) {
  out.append(reinterpret_cast<const char*>(page.header), static_cast<std::size_t>(page.header_len));
  out.append(reinterpret_cast<const char*>(page.body), static_cast<std::size_t>(page.body_len));
}

}  // namespace

bool EncodeOggVorbis(const float* interleaved, std::size_t frames, int channels, int rate,
                     float quality, std::uint32_t serial, std::string& out, std::string& error) {
  // Both failing returns come before the first page, so on failure out is empty.
  out.clear();
  Encoder e;
  if (vorbis_encode_init_vbr(&e.info, channels, rate, quality) != 0) {
    error = "libvorbisenc has no mode for " + std::to_string(channels) + " channels at " +
            std::to_string(rate) + " Hz";
    return false;
  }
  vorbis_comment_add_tag(&e.comment, "ENCODER", "tapclimb-soundgen");
  if (vorbis_analysis_init(&e.dsp, &e.info) != 0) {
    error = "libvorbis does not start its analysis";
    return false;
  }
  e.analysis = true;
  vorbis_block_init(&e.dsp, &e.block);
  e.hasBlock = true;
  ogg_stream_init(&e.stream, static_cast<int>(serial));
  e.hasStream = true;

  ogg_packet id, comments, codebooks;
  vorbis_analysis_headerout(&e.dsp, &e.comment, &id, &comments, &codebooks);
  ogg_stream_packetin(&e.stream, &id);
  ogg_stream_packetin(&e.stream, &comments);
  ogg_stream_packetin(&e.stream, &codebooks);
  ogg_page page;
  // The headers on pages of their own, as decoders expect.
  while (ogg_stream_flush(&e.stream, &page) != 0) Append(out, page);

  const std::size_t chunk = 4096;
  // 10000 frames go in as 4096, 4096, 1808 and a last pass of 0. The test at < frames keeps the
  // unsigned subtraction from wrapping on that pass.
  for (std::size_t at = 0;; at += chunk) {
    const std::size_t n = at < frames ? std::min(chunk, frames - at) : 0;
    if (n > 0) {
      float** buffer = vorbis_analysis_buffer(&e.dsp, static_cast<int>(n));
      // libvorbis wants one array per channel: in stereo, frame 5 of channel 1 comes from sample
      // 11.
      for (std::size_t i = 0; i < n; ++i)
        for (int c = 0; c < channels; ++c)
          buffer[c][i] = interleaved[(at + i) * static_cast<std::size_t>(channels) +
                                     static_cast<std::size_t>(c)];
    }
    // Zero frames marks the end of the input.
    vorbis_analysis_wrote(&e.dsp, static_cast<int>(n));
    // One chunk may complete no block or several, so this drains whatever is ready.
    while (vorbis_analysis_blockout(&e.dsp, &e.block) == 1) {
      vorbis_analysis(&e.block, nullptr);
      vorbis_bitrate_addblock(&e.block);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&e.dsp, &packet) == 1) {
        ogg_stream_packetin(&e.stream, &packet);
        while (ogg_stream_pageout(&e.stream, &page) != 0) Append(out, page);
      }
    }
    // Leaves only after the empty write has been drained, or the last packets would be lost.
    if (n == 0) break;
  }
  while (ogg_stream_flush(&e.stream, &page) != 0) Append(out, page);
  return true;
}

}  // namespace soundgen
