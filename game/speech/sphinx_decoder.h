#pragma once
// The on-device recognizer's decoder: the English acoustic model and dictionary, searched with a
// grammar of the phrases an activity accepts. One decoder is used by one thread at a time.
#include <cstdint>
#include <string>
#include <vector>

struct ps_decoder_s;
struct cmd_ln_s;

namespace game {

struct SphinxLibrary;

class SphinxDecoder {
  public:
    /// The rate the model was trained at; other rates are resampled to it.
    static constexpr int kModelRateHz = 16000;
    /// A recording whose samples all lie this close to 0 (of 32767) is silence.
    static constexpr std::int16_t kSilenceLevel = 2;
    /// The amplitude of the noise floor added before decoding.
    static constexpr int kNoiseFloor = 24;

    /// Loads the model from `modelDir` (holding "en-us/" and "cmudict-en-us.dict"; empty: the
    /// system's). Check ok() afterwards: a missing model is logged and every decode is empty.
    explicit SphinxDecoder(const std::string& modelDir = {});
    /// Same with the recognizer's functions from `library` (nullptr: the library is missing, and
    /// the decoder is never ok()).
    SphinxDecoder(const SphinxLibrary* library, const std::string& modelDir);
    ~SphinxDecoder();
    SphinxDecoder(const SphinxDecoder&) = delete;
    SphinxDecoder& operator=(const SphinxDecoder&) = delete;

    bool ok() const { return ps_ != nullptr; }
    /// The model folder used when none is given: KELIME_SPEECH_MODEL_DIR, else the system's.
    static std::string defaultModelDir();

    /// A phrase as the grammar holds it: lower-case words split at blanks, with the punctuation
    /// around each word removed.
    static std::vector<std::string> tokens(const std::string& phrase);
    /// The JSGF text of one public rule that matches any of `phrases` (each a word sequence).
    static std::string jsgf(const std::vector<std::vector<std::string>>& phrases);

    /// Makes the next decodes return one of `phrases` (or nothing). A phrase with a word the
    /// dictionary lacks is left out, with a log line naming the word. Returns the phrases kept,
    /// in the grammar's form.
    std::vector<std::string> setGrammar(const std::vector<std::string>& phrases);
    /// The phrases of the grammar now in force.
    const std::vector<std::string>& grammar() const { return grammar_; }

    /// Decodes a whole recording at once (16-bit samples at `rateHz`); "" when nothing was
    /// recognised, there is no grammar or the model is missing.
    std::string decode(const std::int16_t* samples, size_t count, int rateHz);
    /// The posterior probability (0..1) of the last decode's hypothesis.
    double lastConfidence() const { return confidence_; }
    /// Same for float samples in -1..1 (a microphone clip).
    std::string decode(const float* samples, size_t count, int rateHz);

  private:
    const SphinxLibrary* lib_ = nullptr;
    ::ps_decoder_s* ps_ = nullptr;
    ::cmd_ln_s* config_ = nullptr;
    std::vector<std::string> grammar_;
    bool searchReady_ = false;
    double confidence_ = 0;
};

}  // namespace game
