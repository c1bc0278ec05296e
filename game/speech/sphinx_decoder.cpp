#include "game/speech/sphinx_decoder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "engine/core/log.h"
#include "game/speech/speech_libraries.h"

namespace game {

namespace {

// The library writes its progress to stderr by default; the program's log has the lines it needs.
void quietLibraryLog(const SphinxLibrary& lib) {
    static std::once_flag once;
    std::call_once(once, [&] { lib.err_set_logfp(nullptr); });
}

bool wordChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '\'';
}

}  // namespace

std::string SphinxDecoder::defaultModelDir() {
    if (const char* env = std::getenv("KELIME_SPEECH_MODEL_DIR"); env && *env) return env;
    return "/usr/share/pocketsphinx/model";
}

SphinxDecoder::SphinxDecoder(const std::string& modelDir)
    : SphinxDecoder(SphinxLibrary::system(), modelDir) {}

SphinxDecoder::SphinxDecoder(const SphinxLibrary* library, const std::string& modelDir)
    : lib_(library) {
    if (!lib_) return;  // the library's loader said why
    quietLibraryLog(*lib_);
    const std::string dir = modelDir.empty() ? defaultModelDir() : modelDir;
    const std::string hmm = dir + "/en-us/en-us";
    const std::string dict = dir + "/en-us/cmudict-en-us.dict";
    std::error_code ec;
    if (!std::filesystem::is_directory(hmm, ec) || !std::filesystem::is_regular_file(dict, ec)) {
        engine::log::error("speech: no English recognizer model in " + dir);
        return;
    }
    config_ = lib_->cmd_ln_init(nullptr, lib_->ps_args(), TRUE, "-hmm", hmm.c_str(), "-dict",
                                dict.c_str(), "-samprate", "16000", "-logfn", "/dev/null", nullptr);
    if (!config_) {
        engine::log::error("speech: the recognizer's settings were refused");
        return;
    }
    ps_ = lib_->ps_init(config_);
    if (!ps_) engine::log::error("speech: the recognizer model in " + dir + " did not load");
}

SphinxDecoder::~SphinxDecoder() {
    if (ps_) lib_->ps_free(ps_);
    if (config_) lib_->cmd_ln_free_r(config_);
}

std::vector<std::string> SphinxDecoder::tokens(const std::string& phrase) {
    std::vector<std::string> out;
    std::string word;
    auto flush = [&] {
        // Punctuation around a word ("Elma.", "(cat)") is not part of it.
        size_t b = 0, e = word.size();
        auto punct = [](char c) { return static_cast<unsigned char>(c) < 0x80 && !wordChar(c); };
        while (b < e && punct(word[b])) ++b;
        while (e > b && punct(word[e - 1])) --e;
        if (e > b) out.push_back(word.substr(b, e - b));
        word.clear();
    };
    for (char c : phrase) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            flush();
        } else {
            word.push_back(c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c);
        }
    }
    flush();
    return out;
}

std::string SphinxDecoder::jsgf(const std::vector<std::vector<std::string>>& phrases) {
    std::string g = "#JSGF V1.0; grammar g; public <w> = ";
    for (size_t i = 0; i < phrases.size(); ++i) {
        if (i) g += " | ";
        for (size_t k = 0; k < phrases[i].size(); ++k) {
            if (k) g += ' ';
            g += phrases[i][k];
        }
    }
    g += " ;";
    return g;
}

std::vector<std::string> SphinxDecoder::setGrammar(const std::vector<std::string>& phrases) {
    grammar_.clear();
    searchReady_ = false;
    // Without a model no word can be looked up; why was logged when it failed to load.
    if (!ps_) return grammar_;
    std::vector<std::vector<std::string>> kept;
    for (const auto& phrase : phrases) {
        std::vector<std::string> words = tokens(phrase);
        if (words.empty()) continue;
        bool known = true;
        for (const auto& w : words) {
            // Only words of plain letters can be looked up; anything else (a Turkish letter)
            // is missing from the English dictionary too.
            bool plain = std::all_of(w.begin(), w.end(), wordChar);
            char* pron = plain ? lib_->ps_lookup_word(ps_, w.c_str()) : nullptr;
            if (!pron) {
                engine::log::info("speech: \"" + w + "\" is not in the dictionary; \"" + phrase +
                                  "\" is left out of the grammar");
                known = false;
                break;
            }
            lib_->ckd_free(pron);
        }
        if (!known) continue;
        std::string joined;
        for (const auto& w : words) joined += (joined.empty() ? "" : " ") + w;
        if (std::find(grammar_.begin(), grammar_.end(), joined) != grammar_.end()) continue;
        grammar_.push_back(joined);
        kept.push_back(std::move(words));
    }
    if (kept.empty()) return grammar_;
    const std::string text = jsgf(kept);
    // Parsed here rather than by ps_set_jsgf_string, which keeps the parsed grammar for ever.
    jsgf_t* parsed = lib_->jsgf_parse_string(text.c_str(), nullptr);
    jsgf_rule_t* rule = parsed ? lib_->jsgf_get_public_rule(parsed) : nullptr;
    fsg_model_t* fsg = rule ? lib_->jsgf_build_fsg(parsed, rule, lib_->ps_get_logmath(ps_),
                                                   float(lib_->cmd_ln_float_r(config_, "-lw")))
                            : nullptr;
    const bool set = fsg && lib_->ps_set_fsg(ps_, "g", fsg) == 0;
    if (fsg) lib_->fsg_model_free(fsg);  // the decoder holds its own reference
    if (parsed) lib_->jsgf_grammar_free(parsed);
    if (!set || lib_->ps_set_search(ps_, "g") != 0) {
        engine::log::error("speech: the recognizer refused the grammar");
        grammar_.clear();
        return grammar_;
    }
    searchReady_ = true;
    return grammar_;
}

std::string SphinxDecoder::decode(const std::int16_t* samples, size_t count, int rateHz) {
    confidence_ = 0;
    if (!ps_ || !searchReady_ || count == 0 || rateHz <= 0) return {};
    std::vector<std::int16_t> resampled;
    if (rateHz != kModelRateHz) {
        // Linear interpolation is enough for speech between 8 and 48 kHz.
        const double step = double(rateHz) / kModelRateHz;
        const size_t n = size_t(double(count) / step);
        resampled.resize(n);
        for (size_t i = 0; i < n; ++i) {
            const double at = double(i) * step;
            const size_t k = size_t(at);
            const double f = at - double(k);
            const double a = samples[std::min(k, count - 1)];
            const double b = samples[std::min(k + 1, count - 1)];
            resampled[i] = std::int16_t(std::lround(a + (b - a) * f));
        }
        samples = resampled.data();
        count = resampled.size();
    }
    // Digital silence (a file-fed or dummy microphone, a clip longer than what was said) throws
    // the model's normalisation off: it hears a faint, fixed noise floor instead, as a real
    // microphone would give. A recording of nothing but silence is no result.
    if (std::all_of(samples, samples + count,
                    [](std::int16_t v) { return v >= -kSilenceLevel && v <= kSilenceLevel; }))
        return {};
    std::vector<std::int16_t> floored(samples, samples + count);
    std::uint32_t seed = 12345;
    for (auto& v : floored) {
        seed = seed * 1664525u + 1013904223u;
        const int noise = int((seed >> 16) % (2 * kNoiseFloor + 1)) - kNoiseFloor;
        v = std::int16_t(std::clamp(int(v) + noise, -32768, 32767));
    }
    samples = floored.data();
    if (lib_->ps_start_utt(ps_) < 0) return {};
    // The whole recording at once: fed in pieces, the result depended on the pieces.
    lib_->ps_process_raw(ps_, samples, count, FALSE, TRUE);
    lib_->ps_end_utt(ps_);
    std::int32_t score = 0;
    const char* hyp = lib_->ps_get_hyp(ps_, &score);
    if (!hyp || !*hyp) return {};
    confidence_ = std::clamp(
        double(lib_->logmath_exp(lib_->ps_get_logmath(ps_), lib_->ps_get_prob(ps_))), 0.0, 1.0);
    return hyp;
}

std::string SphinxDecoder::decode(const float* samples, size_t count, int rateHz) {
    std::vector<std::int16_t> pcm(count);
    for (size_t i = 0; i < count; ++i) {
        const float v = std::clamp(samples[i], -1.0f, 1.0f);
        pcm[i] = std::int16_t(std::lround(v * 32767.0f));
    }
    return decode(pcm.data(), pcm.size(), rateHz);
}

}  // namespace game
