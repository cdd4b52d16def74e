/*
 * Renders two looping pieces of music from tables of chords and notes. An Instrument turns its
 * Timbre into one cycle of a Wavetable, and addVoice mixes each note it plays into a buffer as
 * long as the loop. Notes and drums are added through addRound, which carries what runs past the
 * end back to the start; the filter and echo go round as well. Each part has its own buffer, so
 * that an effect touches that part alone, and sum and normalize come last.
 */
#include "engine/audio/music.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "engine/audio/synth.h"

namespace bc::audio {

namespace {

using Buffer = std::vector<float>;

struct Tempo {
    float bpm;
    int beats;  // the loop's length
    double samplesPerBeat() const { return 60.0 * kSampleRate / bpm; }
    // Rounded from the beat itself, so errors do not pile up: at 84 beats a minute 32 beats are
    // 504000 samples.
    std::size_t at(float beat) const { return static_cast<std::size_t>(std::llround(beat * samplesPerBeat())); }
    std::size_t length() const { return at(static_cast<float>(beats)); }
};

// How an instrument sounds: its partials and its envelope.
struct Timbre {
    std::vector<float> partials;  // the amplitude of each harmonic, the fundamental first
    float attack, decay, sustain, release;  // seconds, and the level held after the decay
    float vibratoHz = 0, vibratoCents = 0;
    float detuneCents = 0;  // > 0: two voices, one either side of the pitch
};

// One cycle of the timbre, so that a note costs a table look-up a sample.
class Wavetable {
public:
    static constexpr std::size_t kSize = 2048;
    // The one extra entry repeats the start of the cycle, so that at() can read table_[i + 1] when
    // i is 2047.
    explicit Wavetable(const std::vector<float>& partials) : table_(kSize + 1) {
        for (std::size_t i = 0; i <= kSize; ++i) {
            const double x = double(i) / kSize;
            double v = 0;
            for (std::size_t h = 0; h < partials.size(); ++h) v += partials[h] * std::sin(2.0 * M_PI * (h + 1) * x);
            table_[i] = static_cast<float>(v);
        }
    }
    float at(double phase) const {  // phase in cycles
        // Only the fraction of the phase counts: 1.25 cycles gives p = 512, the crest of a pure
        // sine.
        const double p = (phase - std::floor(phase)) * kSize;
        const auto i = static_cast<std::size_t>(p);
        const float f = static_cast<float>(p - double(i));
        return table_[i] + f * (table_[i + 1] - table_[i]);
    }

private:
    std::vector<float> table_;
};

float midiHz(int note) { return 440.0f * std::pow(2.0f, (note - 69) / 12.0f); }

// Adds `sound(i)` for i in [0, count) at `start`, wrapping past the loop's end to its start.
template <class F>
void addRound(Buffer& out, std::size_t start, std::size_t count, F sound) {
    std::size_t at = start % out.size();
    // sound is called once for each i, in rising order; the callers' lambdas carry phase and
    // envelope from one call to the next and depend on it.
    for (std::size_t i = 0; i < count; ++i) {
        out[at] += sound(i);
        if (++at == out.size()) at = 0;
    }
}

void addVoice(Buffer& out, const Tempo& tempo, const Timbre& t, const Wavetable& table, float beat, float beats, float hz,
              float level) {
    const auto hold = static_cast<std::size_t>(beats * tempo.samplesPerBeat());
    const auto release = static_cast<std::size_t>(t.release * kSampleRate);
    const float a = std::max(t.attack, 0.002f) * kSampleRate;
    // After t.decay seconds the part above the sustain level is down to 1/e, about 37 %, of its
    // start.
    const float fall = std::exp(-1.0f / (std::max(t.decay, 0.001f) * kSampleRate));  // a sample's decay
    // A few cents are a small ratio: 2^(c / 1200) ~ 1 + c ln 2 / 1200.
    const float vibrato = t.vibratoCents * 0.000577623f, vibratoStep = kTwoPi * t.vibratoHz / kSampleRate;
    double phase = 0;
    // Starts at 1 - sustain so that sustain + decaying is 1 where the attack's quarter sine ends,
    // with no jump between them.
    float decaying = 1 - t.sustain, held = 0;
    addRound(out, tempo.at(beat), hold + release, [&](std::size_t i) {
        const float s = static_cast<float>(i);
        float env;
        if (i < hold) {
            if (s < a) {
                env = std::sin(kTwoPi / 4 * s / a);
            } else {
                env = t.sustain + decaying;
                decaying *= fall;
            }
            // The release fades from the last held level, so a note let go during its attack or
            // decay does not jump.
            held = env;
        } else {
            const float r = static_cast<float>(i - hold) / static_cast<float>(release);
            env = held * (1 - r) * (1 - r);
        }
        const float bend = vibrato != 0 ? 1 + vibrato * std::sin(vibratoStep * s) : 1.0f;
        // The bend changes the step of the phase, not the phase itself, so the wave stays
        // unbroken: 7 cents sway a 440 Hz note by about 1.8 Hz either way.
        phase += hz * bend / kSampleRate;
        return level * env * table.at(phase);
    });
}

struct Instrument {
    Timbre timbre;
    Wavetable table;
    // timbre is declared before table and so is set first; the table must read the member, since
    // the parameter t has been moved from.
    explicit Instrument(Timbre t) : timbre(std::move(t)), table(timbre.partials) {}

    void play(Buffer& out, const Tempo& tempo, float beat, float beats, int note, float level) const {
        const float hz = midiHz(note);
        if (timbre.detuneCents <= 0) return addVoice(out, tempo, timbre, table, beat, beats, hz, level);
        // Two voices at half level beat slowly against each other: 7 cents either side of 220 Hz
        // gives about 219.1 and 220.9 Hz.
        for (float side : {-1.0f, 1.0f})
            addVoice(out, tempo, timbre, table, beat, beats, hz * std::pow(2.0f, side * timbre.detuneCents / 1200.0f), level / 2);
    }
};

// A soft kick: a sine falling from 110 to 45 Hz.
void addKick(Buffer& out, const Tempo& tempo, float beat, float level) {
    const std::size_t n = samplesFor(0.35f);
    // The fall of its pitch and of its level, a sample at a time.
    const float pitchFall = std::exp(-30.0f / kSampleRate), levelFall = std::exp(-9.0f / kSampleRate);
    float phase = 0, sweep = 65, loudness = level;
    addRound(out, tempo.at(beat), n, [&](std::size_t i) {
        phase += (45 + sweep) / kSampleRate;
        sweep *= pitchFall;
        const float edge = std::min(1.0f, static_cast<float>(i) / (0.002f * kSampleRate));
        const float v = loudness * edge * std::sin(kTwoPi * (phase - std::floor(phase)));
        loudness *= levelFall;
        return v;
    });
}

// A closed hat, kept soft: noise with the low end taken off and the top rolled off.
void addHat(Buffer& out, const Tempo& tempo, float beat, float level, std::uint32_t seed) {
    const std::size_t n = samplesFor(0.06f);
    Noise rng(seed);
    float low = 0, top = 0;
    addRound(out, tempo.at(beat), n, [&](std::size_t i) {
        const float t = static_cast<float>(i) / kSampleRate;
        const float x = rng.next();
        low += 0.3f * (x - low);
        top += 0.6f * ((x - low) - top);
        return level * std::exp(-t * 60.0f) * std::min(1.0f, t / 0.001f) * top;
    });
}

// A feedback echo run round the loop until it has settled, so that it too joins at the seam.
void circularEcho(Buffer& v, std::size_t delay, float feedback, float wet) {
    const Buffer dry = v;
    Buffer y = dry;
    // The first pass reads the buffer's end before any echo is written there; the later passes
    // read the echoes left by the one before. Adding y.size() keeps the unsigned index from going
    // below zero while delay is no longer than the buffer.
    for (int pass = 0; pass < 3; ++pass)
        for (std::size_t i = 0; i < y.size(); ++i) y[i] = dry[i] + feedback * y[(i + y.size() - delay) % y.size()];
    // y - dry is the echo alone, so the dry sound keeps its full level; with feedback 0.35 and wet
    // 0.5 the first echo is at 0.175 of it, the second at about 0.061.
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = dry[i] + wet * (y[i] - dry[i]);
}

Buffer sum(std::initializer_list<const Buffer*> parts) {
    // The first part sets the length, so the list must not be empty and the others must be at
    // least as long.
    Buffer out((*parts.begin())->size());
    for (const Buffer* p : parts)
        for (std::size_t i = 0; i < out.size(); ++i) out[i] += (*p)[i];
    return out;
}

struct Chord {
    int root;                 // the bass note
    std::vector<int> voicing; // the pads' notes
};

struct Note {
    float beat, beats;
    int pitch;
};

Timbre padTimbre() {
    return {{1.0f, 0.42f, 0.26f, 0.16f, 0.11f, 0.07f, 0.05f, 0.03f}, 0.45f, 0.8f, 0.75f, 0.9f, 0, 0, 7.0f};
}
Timbre bassTimbre(float decay, float sustain) { return {{1.0f, 0.5f, 0.22f, 0.1f}, 0.006f, decay, sustain, 0.08f}; }

}  // namespace

Clip menuMusic() {
    const Tempo tempo{84, 32};
    const std::vector<Chord> chords = {
        {45, {57, 60, 64}}, {41, {57, 60, 65}}, {48, {55, 60, 64}}, {43, {55, 59, 62}},
        {45, {57, 60, 64}}, {41, {57, 60, 65}}, {43, {55, 59, 62}}, {40, {56, 59, 64}},
    };
    const std::vector<Note> melody = {
        {0, 1.5f, 76}, {1.5f, 0.5f, 74}, {2, 1, 72}, {3, 1, 76},
        {4, 2, 81}, {6, 1, 79}, {7, 1, 77},
        {8, 2, 76}, {10, 1, 79}, {11, 1, 76},
        {12, 3, 74}, {15, 1, 71},
        {16, 1, 72}, {17, 1, 76}, {18, 2, 81},
        {20, 1, 81}, {21, 1, 79}, {22, 1, 77}, {23, 1, 76},
        {24, 2, 74}, {26, 1, 71}, {27, 1, 74},
        {28, 2, 68}, {30, 2, 71},
    };
    const Instrument pad(padTimbre()), bass(bassTimbre(0.5f, 0.55f));
    const Instrument lead(Timbre{{1.0f, 0.22f, 0.08f, 0.03f}, 0.03f, 0.5f, 0.4f, 0.35f, 5.0f, 7.0f});
    Buffer pads(tempo.length()), low(tempo.length()), top(tempo.length());
    // Eight chords of four beats each fill the 32-beat loop; a change to one needs the other
    // changed too.
    for (std::size_t bar = 0; bar < chords.size(); ++bar) {
        const float at = 4.0f * bar;
        for (int n : chords[bar].voicing) pad.play(pads, tempo, at, 4, n, 0.30f);
        bass.play(low, tempo, at, 2, chords[bar].root, 0.55f);
        // +7 is the fifth and +12 the octave: a root of 45 goes on to 52 and 57.
        bass.play(low, tempo, at + 2, 1, chords[bar].root + 7, 0.40f);
        bass.play(low, tempo, at + 3, 1, chords[bar].root + 12, 0.35f);
    }
    for (const Note& n : melody) lead.play(top, tempo, n.beat, n.beats, n.pitch, 0.32f);
    circularLowPass(pads, 0.35f);
    circularEcho(top, tempo.at(0.75f), 0.35f, 0.5f);
    Clip c{"music_menu", sum({&pads, &low, &top}), true, 0};
    normalize(c.samples, 0.8f);
    return c;
}

Clip rideMusic() {
    const Tempo tempo{120, 32};
    const std::vector<Chord> chords = {
        {40, {55, 59, 64}}, {48, {55, 60, 64}}, {43, {55, 59, 62}}, {38, {54, 57, 62}},
    };
    // The second time round the lead answers the first phrase.
    const std::vector<Note> melody = {
        {16, 1.5f, 71}, {17.5f, 0.5f, 74}, {18, 2, 76},
        {20, 1, 76}, {21, 1, 74}, {22, 2, 72},
        {24, 1.5f, 74}, {25.5f, 0.5f, 76}, {26, 2, 79},
        {28, 1, 78}, {29, 1, 76}, {30, 2, 74},
    };
    const Instrument pad(padTimbre()), bass(bassTimbre(0.12f, 0.3f));
    const Instrument pluck(Timbre{{1.0f, 0.5f, 0.3f, 0.18f, 0.1f, 0.06f}, 0.003f, 0.16f, 0.0f, 0.12f});
    const Instrument lead(Timbre{{1.0f, 0.3f, 0.12f, 0.05f}, 0.02f, 0.3f, 0.5f, 0.25f, 5.5f, 6.0f});
    Buffer pads(tempo.length()), low(tempo.length()), mid(tempo.length()), top(tempo.length()), drums(tempo.length());
    for (int bar = 0; bar < 8; ++bar) {
        // Four chords serve eight bars: bar 5 takes chords[1] again.
        const Chord& chord = chords[bar % chords.size()];
        const float at = 4.0f * bar;
        for (int n : chord.voicing) pad.play(pads, tempo, at, 4, n, 0.18f);
        // The bass pulses in eighths; the pluck walks up and down the chord above it.
        static constexpr int kBassSteps[8] = {0, 0, 12, 0, 0, 12, 0, 7};
        // Indexes into the voicing, so each chord here needs at least three notes.
        static constexpr int kArpeggio[8] = {0, 1, 2, 1, 0, 1, 2, 1};
        for (int e = 0; e < 8; ++e) {
            bass.play(low, tempo, at + 0.5f * e, 0.4f, chord.root + kBassSteps[e], e % 2 ? 0.35f : 0.5f);
            pluck.play(mid, tempo, at + 0.5f * e, 0.3f, chord.voicing[kArpeggio[e]] + 12, 0.16f);
        }
        for (float k : {0.0f, 1.0f, 2.0f, 3.0f}) addKick(drums, tempo, at + k, k == 0 || k == 2 ? 0.55f : 0.35f);
        // Each hat falls halfway between two beats and has a seed of its own, so no two share the
        // same noise.
        for (int h = 0; h < 4; ++h) addHat(drums, tempo, at + h + 0.5f, 0.12f, 0x4A7u + static_cast<std::uint32_t>(bar * 4 + h));
    }
    for (const Note& n : melody) lead.play(top, tempo, n.beat, n.beats, n.pitch, 0.24f);
    circularLowPass(pads, 0.35f);
    // 0.75 of a beat puts the first echo midway between two plucks, which come every half beat.
    circularEcho(mid, tempo.at(0.75f), 0.3f, 0.4f);
    circularEcho(top, tempo.at(0.75f), 0.35f, 0.5f);
    Clip c{"music_ride", sum({&pads, &low, &mid, &top, &drums}), true, 0};
    normalize(c.samples, 0.8f);
    return c;
}

}  // namespace bc::audio
