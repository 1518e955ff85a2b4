/*
 * Builds sound data in memory as interleaved floats, one value per channel in each frame, and can
 * turn such a vector into the bytes of a finished WAV or Ogg file. The WAV path writes a fixed
 * header and then appends samples through the little-endian helpers. The Ogg path feeds the
 * encoder block by block and collects its pages in a string. Nothing is shared between calls.
 */
#pragma once

// Clips made in the test: WAV bytes written here, OGG Vorbis bytes made by the
// reference encoder (libvorbisenc), and simple signals to put in them.

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

namespace TestClips {

// `seconds` of a sine of `hz` at `amplitude`, interleaved over `channels`
// (the second channel, if any, at half the amplitude, to tell them apart).
inline std::vector<float> Sine(double seconds, double hz, float amplitude, int rate = 48000,
                               int channels = 1) {
    // Rounded rather than truncated, as a product such as 0.7 * 44100 may land a hair below the
    // whole number and lose a frame.
    auto frames = static_cast<std::size_t>(std::llround(seconds * rate));
    std::vector<float> out(frames * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < frames; ++i) {
        auto v = static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * hz * i / rate));
        out[i * channels] = v;
        if (channels == 2) {
            out[i * 2 + 1] = v * 0.5f;
        }
    }
    return out;
}

// A constant level: every sample the same (mixing is easy to predict).
inline std::vector<float> Constant(std::size_t frames, float level, int channels = 1) {
    return std::vector<float>(frames * static_cast<std::size_t>(channels), level);
}

// Appends the low byte first, as RIFF wants it whatever the host's byte order: 0x01020304 becomes
// 04 03 02 01.
inline void PutU32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    }
}

inline void PutU16(std::string& out, std::uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}

// A 16-bit PCM WAV file of `samples` (clamped to [-1, 1]).
inline std::string Wav16(const std::vector<float>& samples, int rate, int channels) {
    std::string out = "RIFF";
    // The RIFF size leaves out its own 8 leading bytes, hence 36 of the 44 header bytes. Six
    // samples give 12 data bytes, a size of 48 and a file of 56 bytes.
    PutU32(out, static_cast<std::uint32_t>(36 + samples.size() * 2));
    out += "WAVEfmt ";
    PutU32(out, 16);
    PutU16(out, 1);
    PutU16(out, static_cast<std::uint16_t>(channels));
    PutU32(out, static_cast<std::uint32_t>(rate));
    // Bytes per second, then bytes per frame: 48 kHz stereo gives 192000 and 4.
    PutU32(out, static_cast<std::uint32_t>(rate * channels * 2));
    PutU16(out, static_cast<std::uint16_t>(channels * 2));
    PutU16(out, 16);
    out += "data";
    PutU32(out, static_cast<std::uint32_t>(samples.size() * 2));
    for (float s : samples) {
        float c = s < -1 ? -1 : (s > 1 ? 1 : s);
        // Scaling by 32767 keeps both ends within 16 bits: 1 becomes 32767, -1 becomes -32767, and
        // 0.5 rounds from 16383.5 to 16384.
        auto v = static_cast<std::int16_t>(std::lround(c * 32767.0f));
        PutU16(out, static_cast<std::uint16_t>(v));
    }
    return out;
}

// An OGG Vorbis file of `samples` at quality `quality` (-0.1 .. 1).
inline std::string Ogg(const std::vector<float>& samples, int rate, int channels,
                       float quality = 0.4f) {
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, rate, quality) != 0) {
        throw std::runtime_error("the Vorbis encoder refused the format");
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    // A fixed serial number keeps the page headers the same from run to run.
    ogg_stream_init(&stream, 1);
    std::string out;
    auto put = [&out](const ogg_page& page) {
        out.append(reinterpret_cast<const char*>(page.header), page.header_len);
        out.append(reinterpret_cast<const char*>(page.body), page.body_len);
    };
    ogg_packet header, commentPacket, codes;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentPacket, &codes);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentPacket);
    ogg_stream_packetin(&stream, &codes);
    ogg_page page;
    // Flushing forces the three header packets out now, so that audio starts on a fresh page, as
    // Vorbis in Ogg requires.
    while (ogg_stream_flush(&stream, &page) != 0) {
        put(page);
    }
    std::size_t frames = samples.size() / channels;
    std::size_t at = 0;
    bool eos = false;
    while (!eos) {
        // 2500 frames go in as 1024, 1024 and 452; the next pass finds 0 left and ends the stream.
        std::size_t n = std::min<std::size_t>(1024, frames - at);
        if (n == 0) {
            // Zero frames tell the encoder that the input is over, so it can mark its last packet
            // as the end of the stream.
            vorbis_analysis_wrote(&dsp, 0);
        } else {
            // The encoder wants one array per channel, so the interleaved samples are split here.
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
            for (std::size_t i = 0; i < n; ++i) {
                for (int c = 0; c < channels; ++c) {
                    buffer[c][i] = samples[(at + i) * channels + c];
                }
            }
            vorbis_analysis_wrote(&dsp, static_cast<int>(n));
            at += n;
        }
        // A write may yield no block or several, since the encoder holds samples back until a
        // block is complete.
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (!eos && ogg_stream_pageout(&stream, &page) != 0) {
                    put(page);
                    eos = ogg_page_eos(&page) != 0;
                }
            }
        }
        if (n == 0) {
            // Pushes out the last page even if it isn't full; otherwise the tail of the sound
            // would be missing.
            while (!eos && ogg_stream_flush(&stream, &page) != 0) {
                put(page);
                eos = ogg_page_eos(&page) != 0;
            }
            break;
        }
    }
    // Torn down in reverse order of setup: the encoder state refers to `info`, which therefore
    // goes last.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

}  // namespace TestClips
