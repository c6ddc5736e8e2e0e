// Reads a recipe into voices (one pitch set each) and mixes them into the clip's samples.
#include "engine/audio/ClipRecipe.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace engine {

namespace {

// Bad data must not ask for an hour of samples.
constexpr double kMaxClipSeconds = 60.0;
// The limits here are written out again in the error messages ("Hz from 1 to 20000", "a count from
// 1 to 64"), so change both together.
constexpr double kMinHz = 1.0;
constexpr double kMaxHz = 20000.0;
constexpr int kMaxRepeat = 64;

enum class Wave { Sine, Square, Triangle, Saw, Noise };

struct Envelope {
    double attack = 0.005;
    double decay = 0.0;
    double sustain = 1.0;
    double release = 0.02;

    // Level at t seconds into a sound held for holdSeconds.
    double Level(double t, double holdSeconds) const {
        if (t < 0) return 0;
        if (t < holdSeconds) return Rising(t);
        if (release <= 0) return 0;
        double fade = 1.0 - (t - holdSeconds) / release;
        // Fades from the level the hold ended on, so a short hold does not jump: attack 0.1 with
        // hold 0.05 fades from 0.5, not from 1.
        return fade <= 0 ? 0 : Rising(holdSeconds) * fade;
    }

private:
    double Rising(double t) const {
        // Neither division can be by zero: t is not negative here, so with an attack or decay of 0
        // the test in front of it is false.
        if (t < attack) return t / attack;
        if (t < attack + decay) return 1.0 - (1.0 - sustain) * (t - attack) / decay;
        return sustain;
    }
};

struct Voice {
    double at = 0;
    Wave wave = Wave::Sine;
    std::vector<double> pitches;  // empty for noise
    double slideRatio = 1;        // pitch at the end of the hold over pitch at the start
    double holdSeconds = 0;
    double gain = 1;
    Envelope envelope;
    uint32_t seed = 1;

    // Attack and decay run inside the hold, so only the release adds to the length.
    double endSeconds() const { return at + holdSeconds + envelope.release; }
};

// Names the place in the recipe for messages: "sounds[2].envelope".
class Reader {
public:
    Reader(const std::string& file, std::string item) : m_file(file), m_item(std::move(item)) {}

    Reader Child(const std::string& part) const { return Reader(m_file, m_item.empty() ? part : m_item + "." + part); }
    Reader Element(const std::string& list, size_t index) const {
        return Child(list + "[" + std::to_string(index) + "]");
    }

    [[noreturn]] void Fail(std::string_view field, std::string_view wanted, const Json& found) const {
        std::string line = m_file + ": ";
        if (!m_item.empty()) line += m_item + ", ";
        line += "field \"" + std::string(field) + "\": wanted " + std::string(wanted) + ", found " + Describe(found);
        throw RecipeError(line);
    }

    [[noreturn]] void Missing(std::string_view field, std::string_view wanted) const {
        std::string line = m_file + ": ";
        if (!m_item.empty()) line += m_item + ", ";
        throw RecipeError(line + "field \"" + std::string(field) + "\" is missing: wanted " + std::string(wanted));
    }

    // An absent field returns fallback without a range check, so a caller that computes its
    // fallback must check the result itself, as SynthesiseClip does for the length.
    double Number(const Json& object, const char* field, double fallback, double low, double high,
                  std::string_view wanted) const {
        auto it = object.find(field);
        if (it == object.end()) return fallback;
        if (!it->is_number()) Fail(field, wanted, *it);
        double value = it->get<double>();
        if (!std::isfinite(value) || value < low || value > high) Fail(field, wanted, *it);
        return value;
    }

    // hz stays 0 for whatever is neither a number nor a known note name, so one range test refuses
    // every bad value. Written as a negated range, the test also refuses NaN.
    double Pitch(const Json& value, const char* field) const {
        double hz = 0;
        if (value.is_number()) hz = value.get<double>();
        else if (value.is_string() && !NoteFrequency(value.get<std::string>(), hz)) hz = 0;
        if (!(hz >= kMinHz && hz <= kMaxHz)) Fail(field, "a note name like \"A4\" or Hz from 1 to 20000", value);
        return hz;
    }

    // One pitch or a list of them (a chord).
    std::vector<double> Pitches(const Json& value, const char* field) const {
        if (!value.is_array()) return {Pitch(value, field)};
        if (value.empty()) Fail(field, "at least one pitch", value);
        std::vector<double> out;
        for (auto& p : value) out.push_back(Pitch(p, field));
        return out;
    }

    Wave WaveOf(const Json& object) const {
        auto it = object.find("wave");
        if (it == object.end()) return Wave::Sine;
        static const std::pair<const char*, Wave> kWaves[] = {{"sine", Wave::Sine},
                                                              {"square", Wave::Square},
                                                              {"triangle", Wave::Triangle},
                                                              {"saw", Wave::Saw},
                                                              {"noise", Wave::Noise}};
        if (it->is_string()) {
            for (auto& [name, wave] : kWaves) {
                if (*it == name) return wave;
            }
        }
        Fail("wave", "one of \"sine\", \"square\", \"triangle\", \"saw\", \"noise\"", *it);
    }

    Envelope EnvelopeOf(const Json& object) const {
        Envelope e;
        auto it = object.find("envelope");
        if (it == object.end()) return e;
        if (!it->is_object()) Fail("envelope", "an object {attack, decay, sustain, release}", *it);
        Reader inner = Child("envelope");
        e.attack = inner.Number(*it, "attack", e.attack, 0, kMaxClipSeconds, "seconds from 0 to 60");
        e.decay = inner.Number(*it, "decay", e.decay, 0, kMaxClipSeconds, "seconds from 0 to 60");
        e.sustain = inner.Number(*it, "sustain", e.sustain, 0, 1, "a level from 0 to 1");
        e.release = inner.Number(*it, "release", e.release, 0, kMaxClipSeconds, "seconds from 0 to 60");
        return e;
    }

    void RequireObject(const Json& value) const {
        if (value.is_object()) return;
        throw RecipeError(m_file + ": " + m_item + ": wanted an object, found " + Describe(value));
    }

    // Null means the list is absent, which leaves it to the caller whether that is a fault. The
    // pointer is into object and lasts no longer than it does.
    const Json* List(const Json& object, const char* field) const {
        auto it = object.find(field);
        if (it == object.end()) return nullptr;
        if (!it->is_array()) Fail(field, "a list", *it);
        return &*it;
    }

private:
    // A reference, passed on to child readers: the file name must outlive them all.
    const std::string& m_file;
    std::string m_item;
};

Voice ReadSound(const Json& sound, const Reader& r, uint32_t seed) {
    r.RequireObject(sound);
    Voice v;
    v.seed = seed;
    v.at = r.Number(sound, "at", 0, 0, kMaxClipSeconds, "seconds from 0 to 60");
    v.wave = r.WaveOf(sound);
    // A pitch or slide given for noise is not read.
    if (v.wave != Wave::Noise) {
        auto pitch = sound.find("pitch");
        if (pitch == sound.end()) r.Missing("pitch", "a pitch for a tone");
        v.pitches = r.Pitches(*pitch, "pitch");
        if (auto slide = sound.find("slideTo"); slide != sound.end()) {
            // The ratio is taken from the first pitch and applied to the whole chord: 440 and 660
            // Hz with slideTo 880 gives 2, so they end at 880 and 1320 Hz.
            v.slideRatio = r.Pitch(*slide, "slideTo") / v.pitches.front();
        }
    }
    v.holdSeconds = r.Number(sound, "length", 0.1, 0, kMaxClipSeconds, "seconds from 0 to 60");
    v.gain = r.Number(sound, "gain", 1, 0, 10, "a gain from 0 to 10");
    v.envelope = r.EnvelopeOf(sound);
    return v;
}

// Walks the notes with a running start time. With step 0.25 and hold 0.9, a note of 2 steps sounds
// for 0.45 s and the next starts 0.5 s after it. seed is a reference so that numbering carries on
// from row to row.
void ReadSequence(const Json& row, const Reader& r, uint32_t& seed, std::vector<Voice>& out) {
    r.RequireObject(row);
    Voice base;
    base.wave = r.WaveOf(row);
    base.gain = r.Number(row, "gain", 1, 0, 10, "a gain from 0 to 10");
    base.envelope = r.EnvelopeOf(row);
    double at = r.Number(row, "at", 0, 0, kMaxClipSeconds, "seconds from 0 to 60");
    double step = r.Number(row, "step", 0.25, 0.001, kMaxClipSeconds, "seconds from 0.001 to 60");
    double hold = r.Number(row, "hold", 0.9, 0.01, 1, "a fraction from 0.01 to 1");
    // The cast drops a fraction: a repeat of 2.7 plays 2 rounds.
    int repeat = static_cast<int>(r.Number(row, "repeat", 1, 1, kMaxRepeat, "a count from 1 to 64"));
    const Json* notes = r.List(row, "notes");
    if (!notes) r.Missing("notes", "a list of notes");

    for (int round = 0; round < repeat; ++round) {
        for (size_t i = 0; i < notes->size(); ++i) {
            const Json& note = (*notes)[i];
            Reader noteReader = r.Element("notes", i);
            double steps = 1;
            // A note is either the pitch itself or an object with "pitch" and an optional "steps";
            // the pointer lets both forms share the code below.
            const Json* pitch = &note;
            if (note.is_object()) {
                steps = noteReader.Number(note, "steps", 1, 0.01, 1024, "a step count from 0.01 to 1024");
                auto p = note.find("pitch");
                if (p == note.end()) noteReader.Missing("pitch", "a pitch");
                pitch = &*p;
            }
            // A rest adds no voice but still moves the start time on. In a noise row an entry
            // other than "-" is a hit, and its pitch is not parsed.
            bool rest = pitch->is_string() && *pitch == "-";
            if (!rest) {
                Voice v = base;
                v.at = at;
                v.holdSeconds = step * steps * hold;
                v.seed = seed++;
                if (v.wave != Wave::Noise) v.pitches = noteReader.Pitches(*pitch, "pitch");
                out.push_back(std::move(v));
            }
            at += step * steps;
            // Checked after each note, so a long list with many repeats stops as soon as it passes
            // the limit instead of piling up voices first.
            if (at > kMaxClipSeconds) r.Fail("notes", "a row shorter than 60 seconds", Json(at));
        }
    }
}

// phase is the position within one cycle, from 0 up to 1, and the result lies between -1 and 1.
// The triangle, for example, gives -1 at 0, 0 at 0.25, 1 at 0.5 and 0 at 0.75. Render makes noise
// itself.
double Oscillator(Wave wave, double phase) {
    switch (wave) {
    case Wave::Sine: return std::sin(2 * std::numbers::pi * phase);
    case Wave::Square: return phase < 0.5 ? 1.0 : -1.0;
    case Wave::Triangle: return phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase;
    case Wave::Saw: return 2 * phase - 1;
    case Wave::Noise: return 0;
    }
    return 0;
}

// Adds one voice into mix; samples past the end wrap to the start when wrap is set.
void Render(const Voice& v, std::vector<float>& mix, bool wrap) {
    const double rate = AudioClip::kSampleRate;
    const size_t start = static_cast<size_t>(std::llround(v.at * rate));
    const size_t count = static_cast<size_t>(std::ceil((v.holdSeconds + v.envelope.release) * rate));
    // Pitches share the gain, so a chord peaks no higher than a single tone: a gain of 0.9 over
    // three pitches is 0.3 each.
    const double perPitch = v.pitches.empty() ? v.gain : v.gain / static_cast<double>(v.pitches.size());
    std::vector<double> phases(v.pitches.size(), 0.0);
    // The generator starts from the voice's seed alone, so a recipe gives the same noise on each
    // run. Unsigned overflow wraps and is intended.
    uint32_t noise = v.seed * 2654435761u + 1;

    for (size_t i = 0; i < count; ++i) {
        size_t index = start + i;
        if (index >= mix.size()) {
            if (!wrap) break;
            // Folds a tail onto the start: in a clip of 44100 samples, index 44150 adds to sample
            // 50. A looping playback then carries the release over the seam instead of cutting it.
            index %= mix.size();
        }
        double t = static_cast<double>(i) / rate;
        double level = v.envelope.Level(t, v.holdSeconds);
        double value = 0;
        if (v.wave == Wave::Noise) {
            noise = noise * 1664525u + 1013904223u;
            // The upper 24 bits, as the low bits of such a generator are the least random. Divided
            // by 2^23, less 1, they run from -1 to just below 1.
            value = static_cast<double>(noise >> 8) / static_cast<double>(1u << 23) - 1.0;
        } else {
            // Stays at 1 after the hold, so the release keeps the final pitch. A hold of 0 starts
            // there, which also avoids dividing by zero.
            double glide = v.holdSeconds > 0 ? std::min(t / v.holdSeconds, 1.0) : 1.0;
            double ratio = 1.0 + (v.slideRatio - 1.0) * glide;
            for (size_t p = 0; p < v.pitches.size(); ++p) {
                value += Oscillator(v.wave, phases[p]);
                // Phase is added up sample by sample, not computed from t, so a sliding pitch
                // changes speed without a jump in the wave. Taking off the whole cycles keeps it
                // in the range Oscillator expects.
                phases[p] += v.pitches[p] * ratio / rate;
                phases[p] -= std::floor(phases[p]);
            }
        }
        mix[index] += static_cast<float>(value * level * perPitch);
    }
}

}  // namespace

// Counts semitones from A4 at 440 Hz, twelve to a doubling. "C#5" is 12 + 1 - 9 = 4 semitones up,
// about 554.37 Hz. A flat C needs no special case: "Cb4" comes to -10, the same as "B3". On false
// hz is left untouched.
bool NoteFrequency(const std::string& note, double& hz) {
    static const int kSemitones[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
    if (note.size() < 2 || note.size() > 4) return false;
    char letter = note[0];
    if (letter < 'A' || letter > 'G') return false;
    int semitone = kSemitones[letter - 'A'];
    size_t pos = 1;
    if (note[pos] == '#') {
        ++semitone;
        ++pos;
    } else if (note[pos] == 'b') {
        --semitone;
        ++pos;
    }
    std::string octaveText = note.substr(pos);
    if (octaveText.size() != 1 || octaveText[0] < '0' || octaveText[0] > '8') return false;
    int octave = octaveText[0] - '0';
    int fromA4 = (octave - 4) * 12 + semitone - 9;
    hz = 440.0 * std::pow(2.0, fromA4 / 12.0);
    return true;
}

// Reads the whole recipe into voices before making a sample, since the clip's length depends on
// the last one to end. The voices are then summed as floats and scaled to 16 bits at the end.
AudioClip SynthesiseClip(const Json& recipe, const std::string& file) {
    Reader top(file, "");
    if (!recipe.is_object())
        throw RecipeError(file + ": wanted an object with \"sounds\" or \"sequences\", found " + Describe(recipe));

    std::vector<Voice> voices;
    // One counter runs through sounds and then sequences, so noise voices in a clip get different
    // seeds.
    uint32_t seed = 1;
    if (const Json* sounds = top.List(recipe, "sounds")) {
        for (size_t i = 0; i < sounds->size(); ++i)
            voices.push_back(ReadSound((*sounds)[i], top.Element("sounds", i), seed++));
    }
    if (const Json* rows = top.List(recipe, "sequences")) {
        for (size_t i = 0; i < rows->size(); ++i) ReadSequence((*rows)[i], top.Element("sequences", i), seed, voices);
    }
    // Sequences made up of rests alone also end here.
    if (voices.empty()) top.Missing("sounds", "at least one sound or sequence note");

    double gain = top.Number(recipe, "gain", 1, 0, 10, "a gain from 0 to 10");
    // Giving "length" does two things: it fixes the clip's size and makes tails wrap to the start.
    // Without it the clip runs until its last voice has faded.
    bool wrap = recipe.contains("length");
    double length = 0;
    for (auto& v : voices) length = std::max(length, v.endSeconds());
    length = top.Number(recipe, "length", length, 0.001, kMaxClipSeconds, "seconds from 0.001 to 60");
    // Needed because a computed length skips the range check in Number: a sound at 50 s with a
    // length of 20 s passes both field limits but ends past 70 s.
    if (length > kMaxClipSeconds) top.Fail("sounds", "sounds that end within 60 seconds", Json(length));

    std::vector<float> mix(static_cast<size_t>(std::ceil(length * AudioClip::kSampleRate)), 0.0f);
    for (auto& v : voices) Render(v, mix, wrap);

    float peak = 0;
    for (float s : mix) peak = std::max(peak, std::abs(s) * static_cast<float>(gain));
    // Turns the clip down when it would exceed full scale, never up. With gain 4 and a loudest
    // sample of 0.5 the peak is 2, so the scale is 2 and that sample lands on 1.
    float scale = static_cast<float>(gain) * (peak > 1.0f ? 1.0f / peak : 1.0f);

    AudioClip clip;
    clip.samples.resize(mix.size());
    for (size_t i = 0; i < mix.size(); ++i) {
        float s = std::clamp(mix[i] * scale, -1.0f, 1.0f);
        clip.samples[i] = static_cast<int16_t>(std::lround(s * 32767.0f));
    }
    return clip;
}

}  // namespace engine
