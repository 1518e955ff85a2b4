/*
 * Turns the bytes of a WAV or Ogg Vorbis file into an AudioClip of interleaved floats, and turns
 * floats back into WAV bytes. DecodeAudioClip checks the size, picks a decoder by the leading
 * bytes and reports every refusal as an AudioClipError through Fail. LoadAudioClip and
 * LoadAudioClipFile wrap it for callers that prefer a logged error and a null clip to an
 * exception. Both decoders check channels, rate and length while reading, so a damaged file is
 * refused before it can demand memory out of proportion.
 */
#include "platform/audio/AudioClip.h"

#include <ogg/ogg.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/core/Files.h"
#include "platform/core/Log.h"

namespace Engine {

namespace {

// The reason continues a sentence that starts with the origin, so each one begins with a verb: "is
// truncated", "has 6 channels".
[[noreturn]] void Fail(std::string_view origin, const std::string& reason) {
    throw AudioClipError("Audio clip " + std::string(origin) + " " + reason);
}

// Built byte by byte, so neither the alignment of p nor the host's byte order matters. The casts
// come before the shifts because a byte promoted to int would overflow when shifted by 24. The
// caller makes sure that four bytes are there.
std::uint32_t U32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::uint16_t U16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// Both decoders call this before they size anything by the rate or divide by the channel count.
void CheckFormat(std::string_view origin, long rate, int channels) {
    if (channels < 1 || channels > 2) {
        Fail(origin, "has " + std::to_string(channels) + " channels; clips are mono or stereo");
    }
    if (rate < AudioClipLimits::MinSampleRate || rate > AudioClipLimits::MaxSampleRate) {
        Fail(origin, "has a sample rate of " + std::to_string(rate) + " Hz; clips have " +
                         std::to_string(AudioClipLimits::MinSampleRate) + " to " +
                         std::to_string(AudioClipLimits::MaxSampleRate) + " Hz");
    }
}

std::size_t MaxFrames(long rate) {
    return static_cast<std::size_t>(AudioClipLimits::MaxSeconds * static_cast<double>(rate));
}

[[noreturn]] void TooLong(std::string_view origin) {
    Fail(origin, "is longer than " +
                     std::to_string(static_cast<int>(AudioClipLimits::MaxSeconds / 60)) +
                     " minutes");
}

// Float samples are meant to lie within [-1, 1] and honest files stay close
// to it; a damaged one may hold anything, and a sum of huge values would turn
// into infinities and then into no number at all. What is not a number is
// silence; the rest is kept within [-8, 8], far past any honest headroom.
float Sane(float v) {
    // This test comes first because std::clamp hands a NaN back unchanged. Infinities become 0
    // here as well, not 8.
    if (!std::isfinite(v)) {
        return 0.0f;
    }
    return std::clamp(v, -8.0f, 8.0f);
}

// ---- WAV ------------------------------------------------------------------

enum class WavEncoding { Integer, Float };

// Divides by the size of the negative range, so the lowest value becomes exactly -1 and the
// highest stays at or just under 1: the 16-bit value 16384 gives 0.5, and the 8-bit byte 192 gives
// (192 - 128) / 128 = 0.5.
float IntegerSample(const unsigned char* p, int bytes) {
    switch (bytes) {
        case 1:  // unsigned, centred on 128
            return (static_cast<int>(p[0]) - 128) / 128.0f;
        case 2:
            return static_cast<std::int16_t>(U16(p)) / 32768.0f;
        case 3: {
            // The three bytes go into the top of the word so that the sample's sign bit becomes
            // the sign bit of the int32. Bytes 00 00 C0 give 0xC0000000, which is -1073741824 and
            // so -0.5.
            std::int32_t v = static_cast<std::int32_t>((static_cast<std::uint32_t>(p[0]) << 8) |
                                                       (static_cast<std::uint32_t>(p[1]) << 16) |
                                                       (static_cast<std::uint32_t>(p[2]) << 24));
            return static_cast<float>(v / 2147483648.0);
        }
        // Four bytes; DecodeWav lets no other width get here. The division is done in double
        // because a float cannot hold every 32-bit integer.
        default:
            return static_cast<float>(static_cast<std::int32_t>(U32(p)) / 2147483648.0);
    }
}

float FloatSample(const unsigned char* p, int bytes) {
    if (bytes == 4) {
        std::uint32_t bits = U32(p);
        float f;
        std::memcpy(&f, &bits, 4);
        return Sane(f);
    }
    std::uint64_t bits =
        static_cast<std::uint64_t>(U32(p)) | (static_cast<std::uint64_t>(U32(p + 4)) << 32);
    double d;
    std::memcpy(&d, &bits, 8);
    // Clamped while still a double: a finite double such as 1e300 lies outside the range of float,
    // and converting it directly would be undefined.
    return Sane(std::isfinite(d) ? static_cast<float>(std::clamp(d, -8.0, 8.0)) : 0.0f);
}

// Walks the chunks from byte 12 on, where the RIFF header ends; DecodeAudioClip has already
// matched its two tags. The file size stated in that header is not used, the real size of the
// bytes is. The loop ends by returning at the first data chunk or by throwing, so whatever follows
// the data is ignored.
AudioClipPtr DecodeWav(std::string_view bytes, std::string name, std::string_view origin) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t size = bytes.size();
    if (size < 12) {
        Fail(origin, "is truncated: the WAV header is cut off");
    }
    bool haveFormat = false;
    WavEncoding encoding = WavEncoding::Integer;
    int channels = 0;
    long rate = 0;
    int bits = 0;
    int blockAlign = 0;
    std::size_t at = 12;
    while (true) {
        // A chunk header takes 8 bytes. This also catches a position that padding has moved one
        // past the end, and it keeps the later size - body from wrapping below zero.
        if (at + 8 > size) {
            Fail(origin, haveFormat ? "is truncated: no data chunk before the end"
                                    : "is truncated: no format chunk before the end");
        }
        std::string_view id(bytes.data() + at, 4);
        std::size_t length = U32(data + at + 4);
        std::size_t body = at + 8;
        if (id == "fmt ") {
            if (body + length > size) {
                Fail(origin, "is truncated: its format chunk is cut off");
            }
            // The fields read below reach up to byte 15 of the chunk.
            if (length < 16) {
                Fail(origin, "has a format chunk too short to read");
            }
            int tag = U16(data + body);
            channels = U16(data + body + 2);
            rate = static_cast<long>(U32(data + body + 4));
            blockAlign = U16(data + body + 12);
            bits = U16(data + body + 14);
            // The extensible format keeps its real code in the sub-format, which needs the 40-byte
            // chunk. With a shorter one the tag stays 0xFFFE and is refused below.
            if (tag == 0xFFFE && length >= 40) {
                tag = U16(data + body + 24);  // the sub-format's first two bytes
            }
            if (tag == 1) {
                encoding = WavEncoding::Integer;
                if (bits != 8 && bits != 16 && bits != 24 && bits != 32) {
                    Fail(origin, "has " + std::to_string(bits) +
                                     "-bit samples; WAV clips have 8, 16, 24 or 32-bit samples");
                }
            } else if (tag == 3) {
                encoding = WavEncoding::Float;
                if (bits != 32 && bits != 64) {
                    Fail(origin, "has " + std::to_string(bits) +
                                     "-bit float samples; float WAV clips have 32 or 64 bits");
                }
            } else {
                Fail(origin, "is a compressed WAV (format " + std::to_string(tag) +
                                 "); WAV clips hold plain samples");
            }
            CheckFormat(origin, rate, channels);
            // For 16-bit stereo this must be 2 * 16 / 8 = 4. Since there is at least one channel
            // of 8 bits, passing the test also means blockAlign is not zero when the data chunk
            // divides by it.
            if (blockAlign != channels * bits / 8) {
                Fail(origin, "has a frame size of " + std::to_string(blockAlign) +
                                 " bytes that does not fit its " + std::to_string(channels) +
                                 " channels of " + std::to_string(bits) + " bits");
            }
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat) {
                Fail(origin, "has its data before its format chunk");
            }
            // Writers that stream (and could not go back) leave the length at its
            // largest value: the data then runs to the end of the file.
            bool open = length == 0xFFFFFFFFu;
            if (open) {
                length = size - body;
            } else if (body + length > size) {
                Fail(origin, "is truncated: its data chunk holds " + std::to_string(length) +
                                 " bytes, only " + std::to_string(size - body) + " are there");
            }
            // Rounds down, so a partial frame at the end is dropped: 10 bytes of 4-byte frames
            // give 2 frames. The length is checked before the sample vector is allocated.
            std::size_t frames = length / static_cast<std::size_t>(blockAlign);
            if (frames > MaxFrames(rate)) {
                TooLong(origin);
            }
            int sampleBytes = bits / 8;
            std::vector<float> samples(frames * static_cast<std::size_t>(channels));
            const unsigned char* p = data + body;
            for (std::size_t i = 0; i < samples.size(); ++i, p += sampleBytes) {
                samples[i] = encoding == WavEncoding::Float ? FloatSample(p, sampleBytes)
                                                            : IntegerSample(p, sampleBytes);
            }
            return std::make_shared<const AudioClip>(std::move(name), static_cast<int>(rate),
                                                     channels, std::move(samples));
        }
        // Reached by the format chunk and by chunks of other kinds, which are stepped over unread.
        if (body + length > size) {
            Fail(origin, "is truncated: its \"" + std::string(id) + "\" chunk is cut off");
        }
        // A chunk of 5 bytes is followed by one pad byte, so the next header starts 8 + 6 = 14
        // bytes after this one's.
        at = body + length + (length & 1);  // chunks are padded to even sizes
    }
}

// ---- OGG Vorbis -----------------------------------------------------------

// Every byte of a whole Ogg stream belongs to a page, and its last page ends
// the stream. A file cut short (a broken download, a full disk) fails one of the
// two; vorbisfile alone would decode what is there and say nothing.
void CheckOggPages(std::string_view bytes, std::string_view origin) {
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    // Fail throws, so the sync state is released by a destructor on every way out.
    struct Guard {
        ogg_sync_state* s;
        ~Guard() { ogg_sync_clear(s); }
    } guard{&sync};
    // The whole file goes in at once. A result of 0 from ogg_sync_pageout therefore means that no
    // complete page is left, not that more input is due.
    char* buffer = ogg_sync_buffer(&sync, static_cast<long>(bytes.size()));
    if (!buffer) {
        Fail(origin, "is too large to read");
    }
    std::memcpy(buffer, bytes.data(), bytes.size());
    ogg_sync_wrote(&sync, static_cast<long>(bytes.size()));
    ogg_page page;
    bool last = false;
    std::size_t pages = 0;
    std::size_t used = 0;
    while (true) {
        int r = ogg_sync_pageout(&sync, &page);
        if (r == 0) {
            break;
        }
        // libogg reports a negative value when it had to skip bytes to find a page, which also
        // happens when a page's checksum does not match.
        if (r < 0) {
            Fail(origin, "is damaged: bytes that belong to no Ogg page after page " +
                             std::to_string(pages));
        }
        ++pages;
        used += static_cast<std::size_t>(page.header_len + page.body_len);
        // Overwritten for each page, so what counts in the end is the flag of the final page.
        // Chained streams carry an end flag in the middle too, and those do not matter here.
        last = ogg_page_eos(&page) != 0;
    }
    if (used < bytes.size()) {
        Fail(origin,
             "is truncated: the Ogg stream breaks off inside page " + std::to_string(pages + 1));
    }
    if (!last) {
        Fail(origin, "is truncated: the Ogg stream ends without its last page");
    }
}

struct Memory {
    std::string_view bytes;
    std::size_t at = 0;
};

// Follows fread: copies what is left at most and returns the number of whole items, 0 at the end.
// The subtraction relies on m.at never passing the size, which SeekMemory keeps true.
std::size_t ReadMemory(void* out, std::size_t size, std::size_t count, void* source) {
    auto& m = *static_cast<Memory*>(source);
    std::size_t want = size * count;
    std::size_t n = std::min(want, m.bytes.size() - m.at);
    std::memcpy(out, m.bytes.data() + m.at, n);
    m.at += n;
    return size == 0 ? 0 : n / size;
}

int SeekMemory(void* source, ogg_int64_t offset, int whence) {
    auto& m = *static_cast<Memory*>(source);
    ogg_int64_t base = whence == SEEK_SET   ? 0
                       : whence == SEEK_CUR ? static_cast<ogg_int64_t>(m.at)
                                            : static_cast<ogg_int64_t>(m.bytes.size());
    ogg_int64_t to = base + offset;
    // A position equal to the size is allowed, because vorbisfile seeks to the end to learn the
    // length. A refused seek leaves the position where it was.
    if (to < 0 || to > static_cast<ogg_int64_t>(m.bytes.size())) {
        return -1;
    }
    m.at = static_cast<std::size_t>(to);
    return 0;
}

long TellMemory(void* source) {
    return static_cast<long>(static_cast<Memory*>(source)->at);
}

std::string VorbisError(int code) {
    switch (code) {
        case OV_HOLE:
            return "is damaged: a gap in the Vorbis data";
        case OV_EBADLINK:
            return "is damaged: a broken link in the Ogg stream";
        case OV_ENOTVORBIS:
            return "is an Ogg file without Vorbis audio";
        case OV_EBADHEADER:
            return "is damaged: its Vorbis headers do not read";
        case OV_EVERSION:
            return "uses a Vorbis version this game does not play";
        default:
            return "is damaged: the Vorbis data do not decode (" + std::to_string(code) + ")";
    }
}

AudioClipPtr DecodeOgg(std::string_view bytes, std::string name, std::string_view origin) {
    CheckOggPages(bytes, origin);
    Memory memory{bytes};
    OggVorbis_File file;
    // There is no close callback, since the bytes belong to the caller. Having seek and tell makes
    // the stream seekable, which ov_pcm_total needs to give a length.
    ov_callbacks callbacks{ReadMemory, SeekMemory, nullptr, TellMemory};
    int opened = ov_open_callbacks(&memory, &file, nullptr, 0, callbacks);
    if (opened != 0) {
        Fail(origin, VorbisError(opened));
    }
    // Set up only once opening has succeeded. It is declared after memory and is therefore
    // destroyed first, so ov_clear runs while its data source still exists.
    struct Guard {
        OggVorbis_File* f;
        ~Guard() { ov_clear(f); }
    } guard{&file};
    vorbis_info* info = ov_info(&file, -1);
    if (!info) {
        Fail(origin, "is damaged: its Vorbis headers do not read");
    }
    int channels = info->channels;
    long rate = info->rate;
    CheckFormat(origin, rate, channels);
    std::size_t maxFrames = MaxFrames(rate);
    std::vector<float> samples;
    ogg_int64_t total = ov_pcm_total(&file, -1);
    // A negative total means the length is unknown; decoding goes on without a reservation, and
    // the loop below checks the length itself.
    if (total > 0) {
        if (static_cast<std::size_t>(total) > maxFrames) {
            TooLong(origin);
        }
        // The length comes from the last page's header, which a damaged file may
        // overstate: what is reserved at once stays in proportion to the file.
        samples.reserve(
            std::min(static_cast<std::size_t>(total) * static_cast<std::size_t>(channels),
                     bytes.size() * 64));
    }
    int section = 0;
    while (true) {
        float** pcm = nullptr;
        // Returns frames per channel, 4096 at most, and points pcm at the decoder's own buffers,
        // one array per channel. Zero is the end. A negative value, even a mere gap, refuses the
        // whole clip.
        long n = ov_read_float(&file, &pcm, 4096, &section);
        if (n == 0) {
            break;
        }
        if (n < 0) {
            Fail(origin, VorbisError(static_cast<int>(n)));
        }
        // A chained file may switch to another format at each section, while a clip has one rate
        // and one channel count throughout.
        vorbis_info* now = ov_info(&file, section);
        if (!now || now->channels != channels || now->rate != rate) {
            Fail(origin, "changes its channels or sample rate part-way");
        }
        // Checked again for each block because the announced total may be too small or unknown.
        // The test comes before the block is appended, so the vector never grows past the limit.
        if (samples.size() / static_cast<std::size_t>(channels) + static_cast<std::size_t>(n) >
            maxFrames) {
            TooLong(origin);
        }
        // Interleaves the separate channel arrays: for stereo the order becomes left 0, right 0,
        // left 1, right 1.
        for (long i = 0; i < n; ++i) {
            for (int c = 0; c < channels; ++c) {
                float v = pcm[c][i];
                samples.push_back(Sane(v));
            }
        }
    }
    return std::make_shared<const AudioClip>(std::move(name), static_cast<int>(rate), channels,
                                             std::move(samples));
}

void PutU32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    }
}

void PutU16(std::string& out, std::uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}

}  // namespace

// Members are initialised in the order the class declares them, so _frames must stay declared
// before _samples: it reads the size of the vector that _samples then moves from. The test for
// channels > 0 avoids a division by zero, since the body's check throws only after the
// initialisers have run.
AudioClip::AudioClip(std::string name, int sampleRate, int channels, std::vector<float> samples)
    : _name(std::move(name)),
      _sampleRate(sampleRate),
      _channels(channels),
      _frames(channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0),
      _samples(std::move(samples)) {
    if (channels < 1 || channels > 2 || sampleRate <= 0) {
        throw std::invalid_argument("An audio clip has 1 or 2 channels and a positive rate");
    }
    // Drops a partial last frame: 5 samples in stereo are 2 frames, so 4 samples stay.
    _samples.resize(_frames * static_cast<std::size_t>(channels));
}

AudioClipPtr DecodeAudioClip(std::string_view bytes, std::string name, std::string_view origin) {
    // Built before name is moved into a decoder; without an origin, messages show the quoted name
    // instead.
    std::string where = origin.empty() ? "\"" + name + "\"" : std::string(origin);
    if (bytes.size() > AudioClipLimits::MaxBytes) {
        Fail(where, "is larger than " + std::to_string(AudioClipLimits::MaxBytes >> 20) + " MiB");
    }
    if (bytes.size() >= 4 && bytes.substr(0, 4) == "OggS") {
        return DecodeOgg(bytes, std::move(name), where);
    }
    // RIFF is a container for other kinds of content too, so the form type at byte 8 has to match
    // as well. The length test comes first because substr throws when its start lies past the end.
    if (bytes.size() >= 12 && bytes.substr(0, 4) == "RIFF" && bytes.substr(8, 4) == "WAVE") {
        return DecodeWav(bytes, std::move(name), where);
    }
    if (bytes.empty()) {
        Fail(where, "is empty");
    }
    Fail(where, "is not audio: neither an OGG Vorbis nor a WAV file");
}

// Catches AudioClipError alone; other exceptions, such as running out of memory, pass through to
// the caller. A null result is the sign of a refused clip.
AudioClipPtr LoadAudioClip(std::string_view bytes, std::string name, std::string_view origin) {
    try {
        return DecodeAudioClip(bytes, std::move(name), origin);
    } catch (const AudioClipError& e) {
        Log::Error(std::string(e.what()) + "; it stays silent");
        return nullptr;
    }
}

AudioClipPtr LoadAudioClipFile(const std::filesystem::path& file) {
    auto bytes = ReadFile(file);
    if (!bytes) {
        Log::Error("Audio clip " + file.string() + " cannot be read; it stays silent");
        return nullptr;
    }
    // The clip is named after the file without its folder and extension, while messages carry the
    // full path.
    return LoadAudioClip(*bytes, file.stem().string(), file.string());
}

// count is in samples, not frames, and channels must not be zero. With a count of 0, samples may
// be null and the result is the bare 58-byte header, which WavFileOutput uses. That class also
// patches sizes at fixed offsets, so a change to this layout must be made there too.
std::string EncodeWav(const float* samples, std::size_t count, int sampleRate, int channels) {
    std::size_t dataBytes = count * 4;
    // The 64 bytes held back leave room for the header, so the RIFF size below still fits into 32
    // bits.
    if (dataBytes > 0xFFFFFFFFu - 64) {
        throw std::length_error("A WAV file holds at most 4 GiB of samples");
    }
    std::string out;
    out.reserve(58 + dataBytes);
    out += "RIFF";
    // The RIFF size leaves out its own first 8 bytes: 58 - 8 = 50 before the samples.
    PutU32(out, static_cast<std::uint32_t>(50 + dataBytes));
    out += "WAVE";
    out += "fmt ";
    // The 16 basic bytes plus a 2-byte extension length, which is the 0 written last.
    PutU32(out, 18);
    PutU16(out, 3);  // IEEE float
    PutU16(out, static_cast<std::uint16_t>(channels));
    PutU32(out, static_cast<std::uint32_t>(sampleRate));
    // Bytes per second: 48000 Hz in stereo gives 48000 * 2 * 4 = 384000.
    PutU32(out, static_cast<std::uint32_t>(sampleRate * channels * 4));
    PutU16(out, static_cast<std::uint16_t>(channels * 4));
    PutU16(out, 32);
    PutU16(out, 0);
    // Non-PCM WAV files carry the number of frames in a "fact" chunk.
    out += "fact";
    PutU32(out, 4);
    PutU32(out, static_cast<std::uint32_t>(count / static_cast<std::size_t>(channels)));
    out += "data";
    PutU32(out, static_cast<std::uint32_t>(dataBytes));
    std::size_t at = out.size();
    out.resize(at + dataBytes);
    static_assert(std::endian::native == std::endian::little, "WAV samples are little-endian");
    // memcpy must not be given a null pointer, even for zero bytes.
    if (dataBytes > 0) {
        std::memcpy(out.data() + at, samples, dataBytes);
    }
    return out;
}

std::string EncodeWav(const std::vector<float>& samples, int sampleRate, int channels) {
    return EncodeWav(samples.data(), samples.size(), sampleRate, channels);
}

}  // namespace Engine
