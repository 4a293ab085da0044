// A sound recipe (assets/Sounds/*.recipe, format in assets/Sounds/README.md): layers of oscillators
// with sweeps, envelopes and filters, and note sequences for music; synthesised to float samples.
#pragma once

#include <string>
#include <vector>

namespace assetbuild {

class SoundRecipe {
public:
    static constexpr int kSampleRate = 44100;

    // Parses recipe text; throws BuildError "name:line: ..." on a bad line.
    static SoundRecipe parse(const std::string& text, const std::string& name);

    // Mono samples at kSampleRate, peaking at half scale; a looping recipe's end joins its start.
    std::vector<float> synthesise() const;

    double length() const { return length_; }
    bool loops() const { return loop_ || wrap_; }

    enum class Wave { Sine, Square, Saw, Triangle, Noise };
    enum class Filter { None, Lowpass, Highpass, Bandpass };
    struct Layer {
        Wave wave = Wave::Sine;
        double start = 0, hold = 0.1; // when it starts and how long its gate is open (s)
        double freq = 440, to = -1;   // frequency sweep from freq to `to` over the gate (-1: none)
        double attack = 0.005, decay = 0.05, sustain = 0.7, release = 0.05;
        double gain = 1;
        Filter filter = Filter::None;
        double cutoff = 1000, cutoffTo = -1, q = 0.707;
        double vibratoRate = 0, vibratoDepth = 0; // Hz, fraction of the frequency
        double tremoloRate = 0, tremoloDepth = 0; // Hz, 0..1
        double duty = 0.5;                        // square waves
        unsigned seed = 1;                        // noise
    };

    const std::vector<Layer>& layers() const { return layers_; }

private:
    double length_ = 0;
    bool loop_ = false;
    bool wrap_ = false; // loops by adding what rings past the end into the start
    double crossfade_ = 0.05;
    std::vector<Layer> layers_;
};

} // namespace assetbuild
