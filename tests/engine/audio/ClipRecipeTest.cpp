// Recipes to samples: the shipped clips, envelope shape, pitch, and messages for bad data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/audio/ClipLibrary.h"
#include "engine/audio/ClipRecipe.h"
#include "engine/core/Json.h"

using engine::AudioClip;
using engine::Json;

namespace {

// Turns recipe text into samples and checks the result by measuring it, not by comparing with
// stored audio. Synth parses and synthesises a recipe in memory, and PeakBetween reads the loudest
// sample in a stretch of time, which is how the tests see envelopes, rests and loop tails. The
// shipped clips are the exception: they are loaded through the ClipLibrary from the asset folder.
constexpr int kRate = AudioClip::kSampleRate;

// Largest absolute sample in [fromSeconds, toSeconds).
int PeakBetween(const AudioClip& clip, double fromSeconds, double toSeconds) {
    size_t from = static_cast<size_t>(fromSeconds * kRate);
    // Capped at the clip's end, so a window may reach past it. A window with no samples in it
    // gives 0, the same as silence.
    size_t to = std::min(clip.samples.size(), static_cast<size_t>(toSeconds * kRate));
    int peak = 0;
    // Widened to int first, because the absolute value of -32768 does not fit in 16 bits.
    for (size_t i = from; i < to; ++i) peak = std::max(peak, std::abs(static_cast<int>(clip.samples[i])));
    return peak;
}

// The file name is only used in error messages, where the bad recipe cases look for it.
AudioClip Synth(const std::string& text) { return engine::SynthesiseClip(Json::parse(text), "test.json"); }

}  // namespace

TEST(ClipRecipe, ShippedClipsHaveTheirLengthsAndSound) {
    struct Case {
        const char* name;
        double minSeconds;
        double maxSeconds;
    };
    // Equal bounds mark the loop clips, whose length must be exact to the millisecond; the others
    // may vary within their range.
    const Case cases[] = {
        {"tick", 0.01, 0.2}, {"chime", 0.3, 2.0}, {"tune", 4.0, 4.0},
        {"alarm", 1.0, 3.0}, {"clock", 1.0, 1.0}, {"music", 3.2, 3.2},
    };
    engine::ClipLibrary library(TIPTOE_ASSET_DIR "/audio");
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        const AudioClip* clip = library.Get(c.name);
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->name, c.name);
        EXPECT_GE(clip->lengthSeconds(), c.minSeconds - 1e-3);
        EXPECT_LE(clip->lengthSeconds(), c.maxSeconds + 1e-3);
        // Loud enough to hear, and the loop clips sound through their whole length.
        EXPECT_GT(PeakBetween(*clip, 0, clip->lengthSeconds()), 8000);
        if (c.minSeconds == c.maxSeconds) {
            // Looks at the second half alone, so a loop that falls silent after a loud beginning
            // fails.
            EXPECT_GT(PeakBetween(*clip, c.maxSeconds / 2, c.maxSeconds), 2000);
        }
    }
}

TEST(ClipRecipe, EnvelopeRisesDecaysHoldsAndReleases) {
    // attack 0.1 s to full, decay 0.1 s to half, hold to 0.4 s, release 0.2 s to nothing.
    AudioClip clip = Synth(R"({"sounds": [{"pitch": 440, "length": 0.4,
        "envelope": {"attack": 0.1, "decay": 0.1, "sustain": 0.5, "release": 0.2}}]})");
    // The release comes on top of the length: 0.4 + 0.2 = 0.6 s.
    EXPECT_NEAR(clip.lengthSeconds(), 0.6, 1e-3);

    struct Window {
        const char* phase;
        double from, to;
        double level;  // peak within the window, as a share of full scale
    };
    // The levels follow from straight ramps. The attack reaches 0.03 / 0.1 = 0.3 at the end of the
    // first window, and the release is halfway down from 0.5 at 0.5 s, which gives 0.25.
    const Window windows[] = {
        {"early attack", 0.02, 0.03, 0.3},   {"attack top", 0.095, 0.105, 1.0}, {"sustain", 0.25, 0.35, 0.5},
        {"half released", 0.49, 0.51, 0.25}, {"released", 0.599, 0.6, 0.0},
    };
    for (auto& w : windows) {
        SCOPED_TRACE(w.phase);
        // A 440 Hz period lasts about 2.3 ms, so a window of 10 ms holds several and its peak lies
        // close to the envelope. The tolerance covers the slope within a window.
        EXPECT_NEAR(PeakBetween(clip, w.from, w.to) / 32767.0, w.level, 0.04);
    }
}

TEST(ClipRecipe, ToneHasItsPitch) {
    AudioClip clip = Synth(R"({"sounds": [{"pitch": "A4", "length": 1.0,
        "envelope": {"attack": 0, "release": 0}}]})");
    int crossings = 0;
    for (size_t i = 1; i < clip.samples.size(); ++i) {
        // A tone changes sign twice in a period, so one second of 440 Hz has about 880 changes,
        // and half of that is the frequency. Attack and release are off to keep the clip exactly
        // one second long.
        if ((clip.samples[i - 1] < 0) != (clip.samples[i] < 0)) ++crossings;
    }
    EXPECT_NEAR(crossings / 2.0, 440.0, 2.0);
}

TEST(ClipRecipe, NoteNames) {
    struct Case {
        const char* note;
        double hz;
    };
    const Case cases[] = {{"A4", 440.0}, {"A5", 880.0}, {"C4", 261.63}, {"C#4", 277.18}, {"Bb3", 233.08}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.note);
        double hz = 0;
        ASSERT_TRUE(engine::NoteFrequency(c.note, hz));
        EXPECT_NEAR(hz, c.hz, 0.01);
    }
    // A letter outside the scale, a missing octave, an octave too high, a lower-case letter, a
    // double sharp and an empty name.
    for (const char* bad : {"H4", "A", "A9", "a4", "C##4", ""}) {
        SCOPED_TRACE(bad);
        double hz = 0;
        EXPECT_FALSE(engine::NoteFrequency(bad, hz));
    }
}

TEST(ClipRecipe, SequenceStepsRestsAndRepeats) {
    // Two rounds of: note, rest, two-step note = four steps of 0.1 s each round.
    AudioClip clip = Synth(R"({"sequences": [{"step": 0.1, "hold": 0.5, "repeat": 2,
        "envelope": {"attack": 0, "release": 0},
        "notes": ["C5", "-", {"pitch": "E5", "steps": 2}]}]})");
    EXPECT_NEAR(clip.lengthSeconds(), 0.7, 1e-3);  // the last note ends at 0.6 + 0.1
    // Hold 0.5 sounds half of a note's steps, so C5 lasts from 0 to 0.05 s and the two-step E5
    // from 0.2 to 0.3 s. The windows for silence start 0.01 s after a note ends, clear of the
    // edge.
    EXPECT_GT(PeakBetween(clip, 0.0, 0.05), 20000);
    EXPECT_EQ(PeakBetween(clip, 0.06, 0.2), 0);     // rest
    EXPECT_GT(PeakBetween(clip, 0.2, 0.3), 20000);  // the long note holds for 0.1 s
    EXPECT_EQ(PeakBetween(clip, 0.31, 0.4), 0);
    EXPECT_GT(PeakBetween(clip, 0.4, 0.45), 20000);  // second round
}

TEST(ClipRecipe, FixedLengthWrapsTheTailToTheStart) {
    // The release would run past 0.5 s; in a loop it sounds at the start instead.
    AudioClip clip = Synth(R"({"length": 0.5, "sounds": [{"at": 0.4, "pitch": 440, "length": 0.05,
        "envelope": {"attack": 0, "release": 0.1}}]})");
    EXPECT_NEAR(clip.lengthSeconds(), 0.5, 1e-3);
    // The note ends at 0.45 s and its release at 0.55 s, so the last 0.05 s land at the start. The
    // next check finds silence between that tail and the note at 0.4 s.
    EXPECT_GT(PeakBetween(clip, 0.0, 0.04), 1000);
    EXPECT_EQ(PeakBetween(clip, 0.06, 0.39), 0);
}

TEST(ClipRecipe, LoudMixIsScaledNotClipped) {
    // Three tones at gain 3 under an overall gain of 4 add up far beyond full scale, so the mix
    // has to be turned down as a whole.
    AudioClip clip = Synth(R"({"gain": 4, "sounds": [{"pitch": [220, 330, 440],
        "length": 0.1, "gain": 3}]})");
    int full = 0;
    for (int16_t s : clip.samples) full += std::abs(static_cast<int>(s)) == 32767 ? 1 : 0;
    // A 16-bit sample can exceed this bound in one way, as -32768, so the check keeps the scaling
    // symmetric.
    EXPECT_LE(PeakBetween(clip, 0, 1), 32767);
    // Hard clipping would pin a large share of the samples to full scale.
    EXPECT_LT(full, static_cast<int>(clip.samples.size()) / 10);
}

TEST(ClipRecipe, BadRecipesNameTheFileItemAndField) {
    struct Case {
        const char* name;
        const char* recipe;
        const char* message;
    };
    // Positions count from zero, so sounds[1] is the second sound. The row that is too long takes
    // 30 s x 3 rounds = 90 s, over the limit of 60.
    const Case cases[] = {
        {"not an object", R"([1, 2])", "test.json: wanted an object"},
        {"nothing to play", R"({"gain": 1})", "test.json: field \"sounds\" is missing"},
        {"unknown wave", R"({"sounds": [{"wave": "sinus", "pitch": 440}]})",
         "test.json: sounds[0], field \"wave\": wanted one of"},
        {"bad note", R"({"sounds": [{"pitch": 440}, {"pitch": "Q4"}]})",
         "test.json: sounds[1], field \"pitch\": wanted a note name"},
        {"tone without pitch", R"({"sounds": [{"length": 0.1}]})", "test.json: sounds[0], field \"pitch\" is missing"},
        {"negative attack", R"({"sounds": [{"pitch": 440, "envelope": {"attack": -1}}]})",
         "test.json: sounds[0].envelope, field \"attack\": wanted seconds from 0 to 60, found -1"},
        {"sustain above one", R"({"sounds": [{"pitch": 440, "envelope": {"sustain": 2}}]})",
         "test.json: sounds[0].envelope, field \"sustain\": wanted a level from 0 to 1"},
        {"length as text", R"({"sounds": [{"pitch": 440, "length": "long"}]})",
         "test.json: sounds[0], field \"length\": wanted seconds from 0 to 60, found \"long\""},
        {"bad note in a row", R"({"sequences": [{"notes": ["C4", "C4", "Z9"]}]})",
         "test.json: sequences[0].notes[2], field \"pitch\""},
        {"too long", R"({"sequences": [{"step": 30, "repeat": 3, "notes": ["C4"]}]})",
         "test.json: sequences[0], field \"notes\": wanted a row shorter than 60 seconds"},
        {"clip too long", R"({"length": 600, "sounds": [{"pitch": 440}]})",
         "test.json: field \"length\": wanted seconds from 0.001 to 60, found 600"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            Synth(c.recipe);
            ADD_FAILURE() << "no error";
        } catch (const engine::RecipeError& e) {
            // The expected text may be the start of a longer message, so it is searched for and
            // not compared whole.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}
