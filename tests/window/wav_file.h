/*
 * Loads a whole file into memory and walks its RIFF chunks until it meets the samples, averaging
 * the channels of each frame into one float. The format chunk has to come before the data chunk,
 * because the frame size and sample type are taken from it. Failures come back in the result's
 * error text, so callers check that before using the samples.
 */
#pragma once
// Reads the WAV files that OpenAL Soft's wave driver writes: 16-bit or float PCM, mixed down
// to mono floats.
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace bc::test {

struct WavData {
    int sampleRate = 0;
    int channels = 0;
    std::vector<float> mono;
    std::string error;  // empty when read
    // Counts frames, not single samples: 96000 frames at 48000 Hz are 2 seconds, mono or stereo. A
    // failed read with no rate gives 0 instead of dividing by zero.
    double seconds() const { return sampleRate ? double(mono.size()) / sampleRate : 0; }
};

inline WavData readWav(const std::string& path) {
    WavData w;
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that can't be opened yields no bytes and ends here too; the size test comes first to
    // keep both comparisons inside the buffer.
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) || std::memcmp(bytes.data() + 8, "WAVE", 4)) {
        w.error = path + ": not a WAV file";
        return w;
    }
    int format = 0, bits = 0;
    std::size_t pos = 12;
    auto u16 = [&](std::size_t p) { std::uint16_t v; std::memcpy(&v, bytes.data() + p, 2); return v; };
    auto u32 = [&](std::size_t p) { std::uint32_t v; std::memcpy(&v, bytes.data() + p, 4); return v; };
    while (pos + 8 <= bytes.size()) {
        const std::string id(bytes.data() + pos, 4);
        std::size_t size = u32(pos + 4);
        const std::size_t body = pos + 8;
        if (id == "fmt ") {
            format = u16(body);
            w.channels = u16(body + 2);
            w.sampleRate = static_cast<int>(u32(body + 4));
            bits = u16(body + 14);
            if (format == 0xFFFE && size >= 26) format = u16(body + 24);  // extensible: the sub-format
        } else if (id == "data") {
            // A file still being written may carry a size of 0 or too large a size.
            if (size == 0 || body + size > bytes.size()) size = bytes.size() - body;
            const int frameBytes = w.channels * bits / 8;
            // Stops before the division below when no format has been read; 16-bit stereo gives 2
            // * 16 / 8 = 4.
            if (frameBytes <= 0) break;
            const std::size_t frames = size / frameBytes;
            w.mono.resize(frames);
            for (std::size_t f = 0; f < frames; ++f) {
                float sum = 0;
                for (int c = 0; c < w.channels; ++c) {
                    const std::size_t p = body + f * frameBytes + c * (bits / 8);
                    if (format == 3 && bits == 32) { float v; std::memcpy(&v, bytes.data() + p, 4); sum += v; }
                    else if (bits == 16) sum += static_cast<std::int16_t>(u16(p)) / 32768.0f;
                    else if (bits == 8) sum += (static_cast<unsigned char>(bytes[p]) - 128) / 128.0f;
                }
                w.mono[f] = sum / w.channels;
            }
            return w;
        }
        // Chunks are padded to an even length: a size of 5 moves on by 6.
        pos = body + size + (size & 1);
    }
    w.error = path + ": no data chunk";
    return w;
}

}  // namespace bc::test
