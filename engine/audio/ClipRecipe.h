// Sound recipes: the small JSON a clip is synthesised from, and the synthesiser.
//
// A recipe (assets/audio/NAME.json) is an object with:
//   "gain"       master gain, default 1; a mix that would clip is scaled down to fit.
//   "length"     seconds. Without it the clip ends where the last release ends; with it,
//                whatever sounds past the end wraps round to the start, so a loop repeats
//                without a click.
//   "sounds"     single sounds: {"at", "wave", "pitch", "length", "gain", "envelope", "slideTo"}
//   "sequences"  rows of notes: {"at", "step", "wave", "gain", "envelope", "hold", "repeat",
//                "notes"}
// "wave" is "sine", "square", "triangle", "saw" or "noise" (default "sine"). A pitch is Hz or
// a note name ("A4" is 440 Hz, "C#5", "Bb3"); a list of pitches is a chord; "slideTo" glides
// the pitch over the sound's length. "envelope" is {"attack", "decay", "sustain", "release"}:
// seconds, except sustain, a level 0..1. A sound rises over attack, falls to sustain over
// decay, holds until its length and fades out over release.
// In a sequence each entry of "notes" takes one step of "step" seconds and sounds for
// step × hold (default 0.9): a pitch, a chord, "-" for a rest, or {"pitch", "steps"} for a
// longer note; in a noise row any entry but "-" is a hit. "repeat" plays the row that many
// times, back to back. Recipes may hold // comments.
#pragma once

#include <stdexcept>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/core/Json.h"

namespace engine {

// A recipe that cannot be played: names the file, the item and the field.
class RecipeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// file names the recipe in messages. Throws RecipeError.
AudioClip SynthesiseClip(const Json& recipe, const std::string& file);

// Hz for a note name ("A4", "C#5", "Bb3"); false when it is not one.
bool NoteFrequency(const std::string& note, double& hz);

}  // namespace engine
