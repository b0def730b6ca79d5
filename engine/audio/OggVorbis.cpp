/*
 * Checks and decodes Ogg Vorbis data held in memory. ReadOggVorbisInfo and CheckOggPages both walk
 * the data through ParsePage, which verifies one page and its checksum: the first reads only the
 * two ends of a file, the second goes from page to page through all of it. VorbisDecoder then
 * wraps stb_vorbis and tracks the current frame itself. Open does not run the page check, so a
 * caller runs CheckOggPages first.
 */
#include "engine/audio/OggVorbis.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

namespace engine {

namespace {

// The fixed part of a page header: tag 4, version 1, flags 1, granule 8, serial 4, sequence 4,
// checksum 4 and segment count 1 make 27 bytes.
constexpr std::size_t kPageHeader = 27;
constexpr std::uint8_t kBeginsStream = 0x02;
constexpr std::uint8_t kEndsStream = 0x04;

// Built byte by byte, so neither the host's byte order nor the pointer's alignment matters: 44 AC
// 00 00 gives 0xAC44, or 44100. The casts come before the shifts because a byte promoted to int
// could overflow when shifted by 24.
std::uint32_t Le32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint64_t Le64(const unsigned char* p) {
  return static_cast<std::uint64_t>(Le32(p)) | static_cast<std::uint64_t>(Le32(p + 4)) << 32;
}

// The Ogg checksum: CRC-32, polynomial 0x04c11db7, unreflected, no final xor.
const std::array<std::uint32_t, 256>& CrcTable() {
  // Built once, on the first call; C++ makes that initialization safe between threads.
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t r = i << 24;
      // For i = 1 the bit reaches the top after seven shifts, and the eighth shifts it out and
      // leaves the polynomial, so t[1] is 0x04c11db7.
      for (int k = 0; k < 8; ++k) r = (r & 0x80000000u) ? (r << 1) ^ 0x04c11db7u : r << 1;
      t[i] = r;
    }
    return t;
  }();
  return table;
}

// One parsed page. body and lacing point into the bytes given to ParsePage, so a Page is valid
// only while those bytes are.
struct Page {
  std::uint8_t flags = 0;
  std::uint64_t granule = 0;
  std::uint32_t serial = 0;
  std::uint32_t sequence = 0;
  std::size_t size = 0;  // header, segment table and body
  std::string_view body;
  std::uint8_t segments = 0;
  const unsigned char* lacing = nullptr;
};

// The page at the start of `bytes`: false when there is none, or it is cut
// short, or its checksum does not match.
bool ParsePage(std::string_view bytes, Page& page) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  // The size is tested first, so that the tag, the version and the segment count at byte 26 can be
  // read at all.
  if (bytes.size() < kPageHeader || std::memcmp(p, "OggS", 4) != 0 || p[4] != 0) return false;
  const std::size_t segments = p[26];
  if (bytes.size() < kPageHeader + segments) return false;
  std::size_t body = 0;
  // Each segment length is one byte, so a body has at most 255 * 255 = 65025 bytes and a whole
  // page 27 + 255 + 65025 = 65307.
  for (std::size_t i = 0; i < segments; ++i) body += p[kPageHeader + i];
  const std::size_t size = kPageHeader + segments + body;
  if (bytes.size() < size) return false;
  if (OggPageChecksum(p, size) != Le32(p + 22)) return false;
  page.flags = p[5];
  page.granule = Le64(p + 6);
  page.serial = Le32(p + 14);
  page.sequence = Le32(p + 18);
  page.size = size;
  page.segments = static_cast<std::uint8_t>(segments);
  page.lacing = p + kPageHeader;
  page.body = bytes.substr(kPageHeader + segments, body);
  return true;
}

}  // namespace

std::uint32_t OggPageChecksum(const unsigned char* page, std::size_t size) {
  const auto& table = CrcTable();
  std::uint32_t crc = 0;
  for (std::size_t i = 0; i < size; ++i) {
    const unsigned char byte = (i >= 22 && i < 26) ? 0 : page[i];
    // The top byte of the running value, combined with the next input byte, picks the table entry;
    // this is the most-significant-bit-first form that CrcTable is built for.
    crc = (crc << 8) ^ table[((crc >> 24) ^ byte) & 0xff];
  }
  return crc;
}

bool ReadOggVorbisInfo(std::string_view head, std::string_view tail, OggVorbisInfo& info,
                       std::string& why) {
  Page first;
  if (head.size() < 4 || head.substr(0, 4) != "OggS") {
    why = "not an Ogg Vorbis file";
    return false;
  }
  if (!ParsePage(head, first)) {
    why = "not an Ogg Vorbis file: its first page is damaged or cut short";
    return false;
  }
  // The identification header: one 30-byte packet alone on the first page.
  const auto* id = reinterpret_cast<const unsigned char*>(first.body.data());
  // The length is tested before the bytes are compared, and exactly 30 bytes make every fixed
  // offset below, up to id[29], valid.
  if (!(first.flags & kBeginsStream) || first.segments != 1 || first.body.size() != 30 ||
      std::memcmp(id, "\x01vorbis", 7) != 0) {
    why = "an Ogg file, but not Vorbis audio";
    return false;
  }
  info.channels = id[11];
  info.rate = static_cast<int>(Le32(id + 12));
  // A rate of 2^31 or more turns negative in the cast to int and is refused here together with
  // zero. Bit 0 of the last byte is the framing bit, which Vorbis requires to be set.
  if (Le32(id + 7) != 0 || info.channels == 0 || info.rate <= 0 || !(id[29] & 1)) {
    why = "its Vorbis identification header is invalid";
    return false;
  }
  // The last page: scanned back from the end for the last whole page of this
  // stream that ends the file.
  for (std::size_t at = tail.size() >= 4 ? tail.size() - 4 : 0;; --at) {
    Page page;
    // Audio data can contain the letters OggS by chance; the checksum in ParsePage rejects such a
    // match and the scan goes on.
    if (tail.compare(at, 4, "OggS") == 0 && ParsePage(tail.substr(at), page) &&
        page.serial == first.serial) {
      // The first match from the back decides. A granule of all ones means that no packet ends on
      // the page, so it gives no length.
      if (at + page.size != tail.size() || !(page.flags & kEndsStream) ||
          page.granule == ~std::uint64_t{0}) {
        why = "the stream does not end where the file does (a truncated or damaged file)";
        return false;
      }
      info.frames = page.granule;
      return true;
    }
    if (at == 0) break;
  }
  why = "the stream does not end where the file does (a truncated or damaged file)";
  return false;
}

namespace {

// The comment header (the stream's second packet): its lengths must lie within
// it and its count must be a real one. The decoder trusts them: a count that it
// cannot allocate makes it fail, and then read through the list it never got.
bool CheckComments(const std::string& packet, std::string& why) {
  constexpr std::uint32_t kMostComments = 10000;
  const auto* p = reinterpret_cast<const unsigned char*>(packet.data());
  // Set up front so that each early return below reports it; cleared only on success.
  why = "its comment header is invalid";
  if (packet.size() < 7 + 4 || std::memcmp(p, "\x03vorbis", 7) != 0) return false;
  std::size_t at = 7;
  auto skipString = [&]() {
    if (packet.size() - at < 4) return false;
    const std::uint32_t length = Le32(p + at);
    at += 4;
    // Compared with what is left instead of adding length to at, which could overflow where size_t
    // has 32 bits. As at never passes the packet's size, the subtraction cannot wrap.
    if (length > packet.size() - at) return false;
    at += length;
    return true;
  };
  // The vendor string comes first, then the 32-bit count of comments.
  if (!skipString() || packet.size() - at < 4) return false;
  const std::uint32_t count = Le32(p + at);
  at += 4;
  if (count > kMostComments) return false;
  for (std::uint32_t i = 0; i < count; ++i)
    if (!skipString()) return false;
  why.clear();
  return true;
}

}  // namespace

bool CheckOggPages(std::string_view file, std::string& why) {
  std::size_t at = 0;
  std::uint32_t serial = 0, sequence = 0;
  // The first two packets, put together from their segments.
  std::string packets[2];
  int packet = 0;
  for (std::size_t n = 0; at < file.size(); ++n) {
    Page page;
    if (!ParsePage(file.substr(at), page)) {
      // With fewer than 27 + 255 = 282 bytes left, not even the longest header would fit, and the
      // message speaks of truncation.
      why = "its page at byte " + std::to_string(at) +
            (file.size() - at < kPageHeader + 255 ? " is cut short (a truncated file)"
                                                  : " is damaged");
      return false;
    }
    if (n == 0) {
      serial = page.serial;
    } else if (page.serial != serial || page.sequence != sequence + 1) {
      why = "its page at byte " + std::to_string(at) + " is out of order or from another stream";
      return false;
    }
    sequence = page.sequence;
    std::size_t offset = 0;
    // A packet continues through segments of 255 bytes and ends at the first shorter one: 600
    // bytes are stored as 255, 255, 90, and 510 as 255, 255, 0. It may run over onto the next
    // page, so packets and packet live outside the page loop. Once two packets are complete, later
    // pages skip this work.
    for (std::size_t i = 0; i < page.segments && packet < 2; ++i) {
      packets[packet].append(page.body.substr(offset, page.lacing[i]));
      offset += page.lacing[i];
      if (page.lacing[i] < 255 && ++packet == 2 && !CheckComments(packets[1], why)) return false;
    }
    at += page.size;
    if (page.flags & kEndsStream) {
      if (at != file.size()) {
        why = "it goes on after the end of its stream";
        return false;
      }
      return true;
    }
  }
  why = "the stream does not end (a truncated file)";
  return false;
}

// --- decoding -------------------------------------------------------------------

struct VorbisDecoder::Handle {
  stb_vorbis* vorbis = nullptr;
};

namespace {

const char* DecodeError(int code) {
  switch (code) {
    case VORBIS_outofmem:
      return "out of memory";
    case VORBIS_feature_not_supported:
      return "it uses an unsupported Vorbis feature (floor 0)";
    case VORBIS_too_many_channels:
      return "it has too many channels";
    case VORBIS_unexpected_eof:
      return "it ends in the middle of its data";
    case VORBIS_invalid_setup:
      return "its setup header is invalid";
    case VORBIS_invalid_stream:
    case VORBIS_invalid_first_page:
    case VORBIS_bad_packet_type:
      return "its Vorbis stream is invalid";
    default:
      return "its Ogg stream is invalid";
  }
}

}  // namespace

std::unique_ptr<VorbisDecoder> VorbisDecoder::Open(std::string_view file, std::string& why,
                                                   std::size_t sizeHint) {
  // Far above what a real stream's codebooks need (a few hundred KB).
  constexpr std::size_t kMostMemory = 16u << 20;
  std::unique_ptr<VorbisDecoder> d(new VorbisDecoder());
  // Enough for the game's own streams at the first try.
  std::size_t bytes = std::max<std::size_t>(sizeHint, 256u << 10);
  stb_vorbis* v = nullptr;
  // stb_vorbis takes all its memory from the given block and reports VORBIS_outofmem when that is
  // too small. Only that error is retried, with a fresh block of twice the size: 256 KB, 512 KB
  // and so on up to 16 MB.
  for (;;) {
    d->memory_ = std::make_unique<char[]>(bytes);
    const stb_vorbis_alloc block{d->memory_.get(), static_cast<int>(bytes)};
    int error = 0;
    v = stb_vorbis_open_memory(reinterpret_cast<const unsigned char*>(file.data()),
                               static_cast<int>(file.size()), &error, &block);
    if (v) break;
    if (error != VORBIS_outofmem || bytes >= kMostMemory) {
      why = std::string("cannot decode it: ") + DecodeError(error);
      return nullptr;
    }
    bytes *= 2;
  }
  d->memoryBytes_ = bytes;
  // Set only after a successful open, so on the failure path the destructor finds a null handle
  // and closes nothing.
  d->handle_ = new Handle{v};
  const stb_vorbis_info info = stb_vorbis_get_info(v);
  d->channels_ = info.channels;
  d->rate_ = static_cast<int>(info.sample_rate);
  return d;
}

VorbisDecoder::~VorbisDecoder() {
  // The decoder's state lies inside memory_, so it must be closed here, before the members are
  // destroyed.
  if (handle_) stb_vorbis_close(handle_->vorbis);
  delete handle_;
}

bool VorbisDecoder::Seek(std::uint64_t frame) {
  // Reading straight on costs no seek, so a caller may ask for its position before each read.
  if (frame == position_) return true;
  const bool ok = frame == 0 ? stb_vorbis_seek_start(handle_->vorbis) != 0
                             : stb_vorbis_seek(handle_->vorbis, static_cast<unsigned>(frame)) != 0;
  if (ok) position_ = frame;
  return ok;
}

std::size_t VorbisDecoder::ReadStereo(std::int16_t* out, std::size_t frames) {
  std::size_t done = 0;
  while (done < frames) {
    // The library counts in int and in single samples, so a call is capped at 65536 frames, 131072
    // samples: 100000 frames are read as 65536 and then 34464.
    const int want = static_cast<int>(std::min<std::size_t>(frames - done, 1 << 16));
    const int got =
        stb_vorbis_get_samples_short_interleaved(handle_->vorbis, 2, out + 2 * done, 2 * want);
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  position_ += done;
  return done;
}

std::size_t VorbisDecoder::ReadFloat(float* out, std::size_t frames) {
  std::size_t done = 0;
  const auto c = static_cast<std::size_t>(channels_);
  while (done < frames) {
    const int want = static_cast<int>(std::min<std::size_t>(frames - done, 1 << 16));
    // The length passed is in floats over all channels, but the result is in frames, hence the
    // factor c on the output offset.
    const int got = stb_vorbis_get_samples_float_interleaved(
        handle_->vorbis, channels_, out + c * done, static_cast<int>(c) * want);
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  position_ += done;
  return done;
}

}  // namespace engine
