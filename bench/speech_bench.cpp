// Speech: the on-device recognition of a 2 s answer with an activity's grammar (goal <= 50 ms),
// beside the same decode with a one-word grammar as the floor of the model itself; and building
// the cloud request of a 7 s recording (conversion, base64 and the JSON body).
#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>

#include "game/speech/speech.h"
#include "game/speech/sphinx_decoder.h"
#include "tools/speech-server/speech_server.h"

namespace {

const std::string kClips = std::string(KELIME_BENCH_BINARY_DIR) + "/speech-clips/";

// A made answer as a 2 s recording: the clip's samples, padded with its own noise floor.
std::vector<std::int16_t> twoSecondAnswer(const std::string& file) {
    std::ifstream in(kClips + file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<std::int16_t> out(2 * 16000);
    const size_t have = bytes.size() > 44 ? (bytes.size() - 44) / 2 : 0;
    for (size_t i = 0; i < out.size() && have; ++i) {
        const size_t k = i < have ? i : i % std::min<size_t>(have, 4000);
        out[i] = std::int16_t(std::uint16_t(std::uint8_t(bytes[44 + 2 * k]) |
                                            (std::uint8_t(bytes[45 + 2 * k]) << 8)));
    }
    return out;
}

void decodeWith(benchmark::State& state, const std::vector<std::string>& grammar) {
    game::SphinxDecoder d;
    if (!d.ok()) {
        state.SkipWithError("no recognizer model");
        return;
    }
    d.setGrammar(grammar);
    const auto answer = twoSecondAnswer("rabbit-hts-noisy.wav");
    std::string heard;
    for (auto _ : state) {
        heard = d.decode(answer.data(), answer.size(), 16000);
        benchmark::DoNotOptimize(heard);
    }
    state.SetLabel("heard \"" + heard + "\"");
}

void BM_SpeechRecognizeTwoSecondAnswer(benchmark::State& state) {
    // Every voice-answer phrase of the demo project with its accepted pronunciations: more than
    // one activity's grammar holds, so the figure is an upper bound.
    std::ifstream in(std::string(KELIME_BUILD_CONTENT_DIR) + "/catalogue.json");
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    std::string error;
    const auto phrases = kelime::tools::phrasesFromCatalogue(text, error);
    if (phrases.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    decodeWith(state, phrases);
}
BENCHMARK(BM_SpeechRecognizeTwoSecondAnswer)->Unit(benchmark::kMillisecond);

void BM_SpeechRecognizeTwoSecondAnswerOneWord(benchmark::State& state) {
    decodeWith(state, {"rabbit"});
}
BENCHMARK(BM_SpeechRecognizeTwoSecondAnswerOneWord)->Unit(benchmark::kMillisecond);

void BM_SpeechEncodeSevenSecondRequest(benchmark::State& state) {
    std::vector<float> clip(7 * 16000);
    for (size_t i = 0; i < clip.size(); ++i) clip[i] = 0.4f * std::sin(float(i) * 0.07f);
    size_t bytes = 0;
    for (auto _ : state) {
        const game::Speech s = game::Speech::fromSamples(clip.data(), clip.size(), 16000);
        const std::string body = s.body();
        bytes = body.size();
        benchmark::DoNotOptimize(body.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(BM_SpeechEncodeSevenSecondRequest)->Unit(benchmark::kMillisecond);

// The floor of the encoding: base64 of the same bytes alone.
void BM_SpeechEncodeSevenSecondBase64Only(benchmark::State& state) {
    const std::string raw(7 * 16000 * 2, '\x5A');
    for (auto _ : state) {
        std::string b = game::base64Encode(raw);
        benchmark::DoNotOptimize(b.data());
    }
}
BENCHMARK(BM_SpeechEncodeSevenSecondBase64Only)->Unit(benchmark::kMillisecond);

}  // namespace
