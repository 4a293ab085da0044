/*
 * Turns recipe text into mono samples in two stages. Parsing flattens everything into one list of
 * layers: a layer line adds one, and each note of a notes line adds a copy of its voice with its
 * own pitch, start and hold. Synthesis then renders the layers one by one, adding them into a
 * common buffer, treats the end according to the loop mode and scales the result to a fixed peak.
 * Range checks sit in the parsing stage, and the rendering divides by some of the values they
 * guard, such as the hold and q.
 */
#include "SoundRecipe.h"

#include "Files.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

namespace assetbuild {

namespace {

constexpr double kPi = 3.14159265358979323846;

struct WaveName {
    const char* name;
    SoundRecipe::Wave wave;
};
// A new wave needs an entry here, a case in render and its name in the error text of setWave.
constexpr WaveName kWaves[] = {
    {"sine", SoundRecipe::Wave::Sine},         {"square", SoundRecipe::Wave::Square}, {"saw", SoundRecipe::Wave::Saw},
    {"triangle", SoundRecipe::Wave::Triangle}, {"noise", SoundRecipe::Wave::Noise},
};

struct FilterName {
    const char* name;
    SoundRecipe::Filter filter;
};
// A filter's name is itself the setting key, and the number after it is the cutoff: "lowpass 800".
constexpr FilterName kFilters[] = {
    {"lowpass", SoundRecipe::Filter::Lowpass},
    {"highpass", SoundRecipe::Filter::Highpass},
    {"bandpass", SoundRecipe::Filter::Bandpass},
};

// Semitones of the note letters above C.
constexpr int kLetterSemitones[] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G

// Hands out the words of one recipe line in order and puts "name:line" in front of every error.
// Because fail never returns, callers can end a branch with it and need no return value.
class LineReader {
public:
    LineReader(const std::string& line, const std::string& where) : in_(line), where_(where) {}

    bool next(std::string& word) { return bool(in_ >> word); }
    double number(const std::string& key)
    {
        std::string word;
        if (!(in_ >> word))
            fail("\"" + key + "\" needs a number");
        try {
            size_t used = 0;
            const double value = std::stod(word, &used);
            // The whole word must be used up: "0.5s" stops after three of four characters, and the
            // exception thrown here lands in the handler below, which reports the setting by name.
            if (used != word.size())
                throw std::invalid_argument(word);
            return value;
        } catch (const std::exception&) {
            fail("\"" + key + "\" needs a number, not \"" + word + "\"");
        }
    }
    [[noreturn]] void fail(const std::string& message) const { throw BuildError(where_ + ": " + message); }

private:
    std::istringstream in_;
    std::string where_;
};

double noteFrequency(const std::string& name, const LineReader& reader);

// A frequency in Hz or as a note name (A4 = 440 Hz).
double pitch(LineReader& reader, const std::string& key)
{
    std::string word;
    if (!reader.next(word))
        reader.fail("\"" + key + "\" needs a frequency or a note");
    // Only a capital A to G selects a note, so a plain number can never be taken for one.
    if (word[0] >= 'A' && word[0] <= 'G')
        return noteFrequency(word, reader);
    // A word that does not convert, or only in part like "440Hz", falls through to the common
    // error at the end.
    try {
        size_t used = 0;
        const double value = std::stod(word, &used);
        if (used == word.size())
            return value;
    } catch (const std::exception&) {
    }
    reader.fail("\"" + key + "\" needs a frequency or a note, not \"" + word + "\"");
}

void setWave(SoundRecipe::Layer& layer, const std::string& word, const LineReader& reader)
{
    for (const auto& entry : kWaves)
        if (word == entry.name) {
            layer.wave = entry.wave;
            return;
        }
    reader.fail("unknown wave \"" + word + "\" (sine, square, saw, triangle, noise)");
}

// Reads "key value..." pairs into a layer until the line ends.
void readSettings(SoundRecipe::Layer& layer, LineReader& reader, bool allowTiming, double* legato)
{
    std::string key;
    while (reader.next(key)) {
        // Filter names are tried before the other keys, since they come from a table and set two
        // fields at once.
        bool isFilter = false;
        for (const auto& entry : kFilters)
            if (key == entry.name) {
                layer.filter = entry.filter;
                layer.cutoff = reader.number(key);
                isFilter = true;
            }
        if (isFilter)
            continue;
        // Voice lines pass allowTiming as false, because their notes supply start, hold and pitch;
        // there, "hold" is reported as unknown. The legato pointer works the other way round and
        // is null for layer lines.
        if (allowTiming && key == "start")
            layer.start = reader.number(key);
        else if (allowTiming && key == "hold")
            layer.hold = reader.number(key);
        else if (allowTiming && key == "freq")
            layer.freq = pitch(reader, key);
        else if (allowTiming && key == "to")
            layer.to = pitch(reader, key);
        else if (key == "attack")
            layer.attack = reader.number(key);
        else if (key == "decay")
            layer.decay = reader.number(key);
        else if (key == "sustain")
            layer.sustain = reader.number(key);
        else if (key == "release")
            layer.release = reader.number(key);
        else if (key == "gain")
            layer.gain = reader.number(key);
        else if (key == "sweep")
            layer.cutoffTo = reader.number(key);
        else if (key == "q")
            layer.q = reader.number(key);
        else if (key == "duty")
            layer.duty = reader.number(key);
        else if (key == "seed")
            layer.seed = unsigned(reader.number(key));
        else if (key == "vibrato") {
            // Two numbers follow, rate before depth: "vibrato 5 0.01" swings the pitch by 1 % five
            // times a second.
            layer.vibratoRate = reader.number(key);
            layer.vibratoDepth = reader.number(key);
        } else if (key == "tremolo") {
            layer.tremoloRate = reader.number(key);
            layer.tremoloDepth = reader.number(key);
        } else if (legato && key == "legato")
            *legato = reader.number(key);
        else
            reader.fail("unknown setting \"" + key + "\"");
    }
    // Checked after the whole line, so settings may come in any order. Attack, decay and release
    // may be zero, but hold and q may not, as render and the filter divide by them. A voice passes
    // with the default hold and frequency.
    if (layer.hold <= 0 || layer.freq <= 0 || layer.attack < 0 || layer.decay < 0 || layer.release < 0 ||
        layer.sustain < 0 || layer.sustain > 1 || layer.gain < 0 || layer.start < 0 || layer.q <= 0)
        reader.fail("a length, frequency or level is out of range");
}

// "C5", "F#4", "Bb3" -> Hz (A4 = 440).
double noteFrequency(const std::string& name, const LineReader& reader)
{
    // At least two characters are needed, so the look at the second one below stays inside the
    // name.
    if (name.size() < 2 || name[0] < 'A' || name[0] > 'G')
        reader.fail("\"" + name + "\" is not a note (C4, F#5, Bb3, or r for a rest)");
    int semitone = kLetterSemitones[name[0] - 'A'];
    size_t pos = 1;
    if (name[pos] == '#') {
        ++semitone;
        ++pos;
    } else if (name[pos] == 'b') {
        --semitone;
        ++pos;
    }
    if (pos >= name.size() || !std::isdigit(static_cast<unsigned char>(name[pos])))
        reader.fail("\"" + name + "\" has no octave");
    // The accidental is added after the octave is counted from C, so it may cross into the
    // neighbour: Cb4 gives 59, the same as B3. C4 gives 12 * 5 + 0 = 60, nine semitones below A4,
    // or about 261.6 Hz.
    const int octave = std::stoi(name.substr(pos));
    const int midi = 12 * (octave + 1) + semitone;
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// A declared voice: the layer is the template each note copies, legato the share of a note's
// length its gate stays open, and cursor the place of the next note, kept from one notes line to
// the next.
struct Voice {
    SoundRecipe::Layer layer;
    double legato = 0.9;
    double cursor = 0; // in beats
};

// Correction that rounds off a waveform's jump to reduce aliasing. t is the phase from 0 to 1 and
// dt the phase step per sample; the result is non-zero only within one step of the jump, running
// up to +1 just before it and starting at -1 just after.
double polyBlep(double t, double dt)
{
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

// One RBJ biquad, coefficients recomputed as the cutoff sweeps.
class Biquad {
public:
    // Replaces the coefficients but leaves the stored past samples alone, so a sweep can call it
    // in mid-sound without restarting the filter.
    void set(SoundRecipe::Filter type, double cutoff, double q)
    {
        // Keeps the cutoff between 10 Hz and 19845 Hz, below half the sample rate, however far a
        // recipe sweeps it.
        cutoff = std::clamp(cutoff, 10.0, SoundRecipe::kSampleRate * 0.45);
        const double w = 2 * kPi * cutoff / SoundRecipe::kSampleRate;
        const double alpha = std::sin(w) / (2 * q), c = std::cos(w);
        double b0, b1, b2;
        switch (type) {
        case SoundRecipe::Filter::Highpass:
            b0 = (1 + c) / 2;
            b1 = -(1 + c);
            b2 = b0;
            break;
        case SoundRecipe::Filter::Bandpass:
            b0 = alpha;
            b1 = 0;
            b2 = -alpha;
            break;
        default:
            b0 = (1 - c) / 2;
            b1 = 1 - c;
            b2 = b0;
            break;
        }
        // Dividing by a0 here saves process from having to do it for each sample.
        const double a0 = 1 + alpha;
        b0_ = b0 / a0;
        b1_ = b1 / a0;
        b2_ = b2 / a0;
        a1_ = -2 * c / a0;
        a2_ = (1 - alpha) / a0;
    }
    double process(double x)
    {
        // The output depends on the last two inputs and outputs; below, the older value has to be
        // overwritten before the newer one.
        const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
        x2_ = x1_;
        x1_ = x;
        y2_ = y1_;
        y1_ = y;
        return y;
    }

private:
    double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

double envelope(const SoundRecipe::Layer& layer, double t)
{
    // Level while the gate is open: a linear rise to 1, a linear fall to sustain, then flat. With
    // an attack or decay of zero its comparison is false, so the division is never reached.
    auto gated = [&](double u) {
        if (u < layer.attack)
            return u / layer.attack;
        u -= layer.attack;
        if (u < layer.decay)
            return 1.0 - (1.0 - layer.sustain) * (u / layer.decay);
        return layer.sustain;
    };
    if (t < layer.hold)
        return gated(t);
    // Release starts from the level reached when the gate closed, not from sustain, so a short
    // note does not jump. With attack 0.1 and hold 0.05 the level is 0.5, and halfway through the
    // release 0.25.
    const double level = gated(layer.hold);
    if (layer.release <= 0)
        return 0;
    const double u = (t - layer.hold) / layer.release;
    return u >= 1 ? 0.0 : level * (1.0 - u);
}

// Adds one layer to the mix without clearing it, so the order of layers does not matter beyond
// rounding. Samples past the end of the buffer are dropped; the caller sizes it for whatever
// should ring on.
void render(const SoundRecipe::Layer& layer, std::vector<double>& mix)
{
    const double rate = SoundRecipe::kSampleRate;
    const size_t first = size_t(layer.start * rate);
    const size_t count = size_t((layer.hold + layer.release) * rate);
    Biquad filter;
    // The start state depends on the seed alone, so a recipe gives the same noise on every run,
    // and two noise layers with equal seeds get the same sequence.
    uint32_t noise = layer.seed * 2654435761u + 12345u;
    double phase = 0;
    for (size_t i = 0; i < count && first + i < mix.size(); ++i) {
        const double t = i / rate;
        // Sweeps run over the gate and hold their end value through the release.
        const double sweep = std::min(t / layer.hold, 1.0);
        // The sweep is even in pitch rather than in Hz: from 200 to 800 Hz it passes 400 at the
        // halfway point.
        double freq = layer.to > 0 ? layer.freq * std::pow(layer.to / layer.freq, sweep) : layer.freq;
        if (layer.vibratoDepth > 0)
            freq *= 1.0 + layer.vibratoDepth * std::sin(2 * kPi * layer.vibratoRate * t);
        const double dt = freq / rate;
        double value = 0;
        switch (layer.wave) {
        case SoundRecipe::Wave::Sine:
            value = std::sin(2 * kPi * phase);
            break;
        // The ramp jumps from 1 to -1 where the phase wraps; subtracting the correction draws both
        // sides of the jump towards 0.
        case SoundRecipe::Wave::Saw:
            value = 2 * phase - 1 - polyBlep(phase, dt);
            break;
        // Two jumps need two corrections: upwards at phase 0 and downwards at the duty point. The
        // shifted phase is 0 exactly at duty, so the same function serves there with the opposite
        // sign.
        case SoundRecipe::Wave::Square: {
            value = (phase < layer.duty ? 1.0 : -1.0) + polyBlep(phase, dt) -
                    polyBlep(std::fmod(phase + 1 - layer.duty, 1.0), dt);
            break;
        }
        // Runs from -1 at phase 0 to 1 at 0.5 and back. It has corners but no jumps, so it gets no
        // correction.
        case SoundRecipe::Wave::Triangle:
            value = 1 - 4 * std::abs(phase - 0.5);
            break;
        // An xorshift step on 32 bits, scaled to -1..1. The layer's frequency has no effect on it.
        case SoundRecipe::Wave::Noise:
            noise ^= noise << 13;
            noise ^= noise >> 17;
            noise ^= noise << 5;
            value = (noise / 4294967295.0) * 2 - 1;
            break;
        }
        // The phase is summed step by step instead of computed from t, so the wave stays
        // continuous while sweep and vibrato change the frequency.
        phase += dt;
        phase -= std::floor(phase);
        if (layer.filter != SoundRecipe::Filter::None) {
            // New coefficients every 16 samples, about 0.36 ms, spare the sine and cosine on each
            // sample. Index 0 is included, so the filter is set before its first use.
            if (i % 16 == 0) {
                const double cutoff =
                    layer.cutoffTo > 0 ? layer.cutoff * std::pow(layer.cutoffTo / layer.cutoff, sweep) : layer.cutoff;
                filter.set(layer.filter, cutoff, layer.q);
            }
            value = filter.process(value);
        }
        double amp = layer.gain * envelope(layer, t);
        // Tremolo only lowers the level, starting from full: a depth of 0.4 moves the factor
        // between 1 and 0.6.
        if (layer.tremoloDepth > 0)
            amp *= 1.0 - layer.tremoloDepth * (0.5 - 0.5 * std::cos(2 * kPi * layer.tremoloRate * t));
        mix[first + i] += value * amp;
    }
}

} // namespace

SoundRecipe SoundRecipe::parse(const std::string& text, const std::string& name)
{
    SoundRecipe recipe;
    std::map<std::string, Voice> voices;
    double tempo = 120;
    bool lengthGiven = false;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Counted before blank and comment lines are skipped, so errors name the line as an editor
        // shows it.
        ++number;
        // A comment starts at a '#' that begins a word (F#4 is a note).
        for (size_t i = 0; i < line.size(); ++i)
            if (line[i] == '#' && (i == 0 || std::isspace(static_cast<unsigned char>(line[i - 1])))) {
                line.erase(i);
                break;
            }
        LineReader reader(line, name + ":" + std::to_string(number));
        std::string word;
        if (!reader.next(word))
            continue;
        if (word == "length") {
            recipe.length_ = reader.number(word);
            lengthGiven = true;
        } else if (word == "loop") {
            recipe.loop_ = true;
        } else if (word == "wrap") {
            recipe.wrap_ = true;
        } else if (word == "crossfade") {
            recipe.crossfade_ = reader.number(word);
        } else if (word == "tempo") {
            tempo = reader.number(word);
        } else if (word == "layer") {
            Layer layer;
            if (!reader.next(word))
                reader.fail("\"layer\" needs a wave");
            setWave(layer, word, reader);
            readSettings(layer, reader, true, nullptr);
            recipe.layers_.push_back(layer);
        } else if (word == "voice") {
            std::string voiceName, wave;
            if (!reader.next(voiceName) || !reader.next(wave))
                reader.fail("\"voice\" needs a name and a wave");
            Voice voice;
            setWave(voice.layer, wave, reader);
            readSettings(voice.layer, reader, false, &voice.legato);
            // Declaring a name again replaces the voice and puts its cursor back to 0; notes
            // already read keep their own copies of the old settings.
            voices[voiceName] = voice;
        } else if (word == "notes") {
            std::string voiceName;
            reader.next(voiceName);
            const auto found = voices.find(voiceName);
            if (found == voices.end())
                reader.fail("no voice \"" + voiceName + "\" (declare it with a voice line first)");
            // A reference, not a copy: the cursor must survive this line so that the next notes
            // line of the voice continues where it stopped.
            Voice& voice = found->second;
            // Uses the tempo read so far, so a tempo line has to stand above the notes it is meant
            // for. At 120 a beat lasts 0.5 s.
            const double beat = 60.0 / tempo;
            while (reader.next(word)) {
                if (word == "at") {
                    // An absolute place in beats from the start of the piece, not a step from the
                    // current one.
                    voice.cursor = reader.number(word);
                    continue;
                }
                const auto colon = word.find(':');
                if (colon == std::string::npos)
                    reader.fail("\"" + word + "\" needs a length in beats, as in C5:1");
                double beats = 0;
                try {
                    beats = std::stod(word.substr(colon + 1));
                } catch (const std::exception&) {
                    reader.fail("\"" + word + "\" has no length in beats");
                }
                const std::string pitches = word.substr(0, colon);
                // A rest adds no layer and only moves the cursor.
                if (pitches != "r") {
                    std::istringstream chord(pitches);
                    std::string pitch;
                    // Notes joined by '+' share start and length: "C4+E4:2" adds two layers. At
                    // tempo 120 and legato 0.9 a one-beat note is held for 0.45 s.
                    while (std::getline(chord, pitch, '+')) {
                        Layer layer = voice.layer;
                        layer.freq = noteFrequency(pitch, reader);
                        layer.start = voice.cursor * beat;
                        layer.hold = beats * beat * voice.legato;
                        recipe.layers_.push_back(layer);
                    }
                }
                // Moves on by the full length whatever the legato, and once per chord, so the beat
                // stays regular.
                voice.cursor += beats;
            }
        } else {
            reader.fail("unknown line \"" + word + "\"");
        }
    }
    if (recipe.layers_.empty())
        throw BuildError(name + ": the recipe has no layer or note");
    // Without a length line the sound lasts until its last release ends: start 0.2, hold 0.1 and
    // release 0.05 give 0.35 s.
    if (!lengthGiven)
        for (const auto& layer : recipe.layers_)
            recipe.length_ = std::max(recipe.length_, layer.start + layer.hold + layer.release);
    if (recipe.length_ <= 0 || recipe.length_ > 120)
        throw BuildError(name + ": length must be between 0 and 120 s");
    if (recipe.loop_ && recipe.wrap_)
        throw BuildError(name + ": a recipe loops either by \"loop\" or by \"wrap\", not both");
    // The default crossfade of 0.05 s therefore needs a loop of at least 0.1 s.
    if (recipe.loop_ && (recipe.crossfade_ <= 0 || recipe.crossfade_ > recipe.length_ / 2))
        throw BuildError(name + ": crossfade must be positive and at most half the length");
    return recipe;
}

std::vector<float> SoundRecipe::synthesise() const
{
    const size_t frames = size_t(std::lround(length_ * kSampleRate));
    size_t extra = loop_ ? size_t(crossfade_ * kSampleRate) : 0;
    if (wrap_) {
        double end = 0;
        for (const auto& layer : layers_)
            end = std::max(end, layer.start + layer.hold + layer.release);
        // Room for what rings past the end: a piece of 8 s whose last note ends at 8.3 s gets
        // about 13230 extra frames. The cap at one full length keeps the folding below inside the
        // buffer, and anything ringing longer is cut.
        extra = std::min(frames, size_t(std::max(0.0, end - length_) * kSampleRate) + 1);
    }
    std::vector<double> mix(frames + extra, 0.0);
    for (const auto& layer : layers_)
        render(layer, mix);

    if (wrap_) {
        // As if the piece played round and round: notes ringing over the end sound on at the start.
        for (size_t i = 0; i < extra; ++i)
            mix[i] += mix[frames + i];
    } else if (loop_) {
        // What runs past the end is blended into the start, so the last sample leads into the first.
        for (size_t i = 0; i < extra; ++i) {
            // The first sample is wholly the one that would have followed the last, and the weight
            // then moves evenly to the original start. The default 0.05 s covers 2205 frames.
            const double w = double(i) / extra;
            mix[i] = mix[i] * w + mix[frames + i] * (1 - w);
        }
    } else {
        // A few milliseconds of fade, so a cut-off tail does not click.
        const size_t tail = std::min<size_t>(frames, kSampleRate / 200);
        for (size_t i = 0; i < tail; ++i)
            mix[frames - 1 - i] *= double(i) / tail;
    }
    // The extra frames can go only now, after the folding above has read them.
    mix.resize(frames);

    // Measured after folding and fading, as both can change the highest peak.
    double peak = 0;
    for (double v : mix)
        peak = std::max(peak, std::abs(v));
    if (peak <= 1e-9)
        throw BuildError("the recipe makes no sound");
    // Peaks at half scale; the loudness step sets the level.
    std::vector<float> samples(frames);
    for (size_t i = 0; i < frames; ++i)
        samples[i] = float(mix[i] * 0.5 / peak);
    return samples;
}

} // namespace assetbuild
