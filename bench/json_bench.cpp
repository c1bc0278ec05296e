// Decoding the catalogue reply: an envelope whose payload carries the 6,000-question catalogue
// as JSON text inside a string, into the catalogue's record shapes; simdjson path vs nlohmann.
#include <benchmark/benchmark.h>

#include "engine/json/json_reader.h"
#include "engine/json/json_writer.h"

using engine::DateTime;
namespace json = engine::json;

namespace {

using Text = std::optional<std::string>;

// Times how two decoders read one large catalogue reply, and how fast 200 small records are
// encoded. The record types mirror the nesting of that reply, and each lists its members through
// KELIME_JSON_FIELDS for the json functions. envelopeText builds the reply once. Both catalogue
// benchmarks then open it in the same order: Envelope, Payload from ek.text, Project from
// projeJson, since each text comes out of the record before it. checkDecoded compares the result
// with the counts that were built.
struct Pages {
    Text imageName;
    double imageSize = 0;
    Text imageUrl;
    KELIME_JSON_FIELDS(Pages, imageName, imageSize, imageUrl)
};
struct Sounds {
    Text soundName;
    double soundSize = 0;
    Text soundUrl;
    KELIME_JSON_FIELDS(Sounds, soundName, soundSize, soundUrl)
};
struct Question {
    Text key, image;
    double imageFileSize = 0;
    Text sound;
    double soundFileSize = 0;
    Text text, description, imageName, soundName, videoName;
    double videoSize = 0;
    Text videoUrl;
    DateTime updateDate;
    std::vector<Pages> pages;
    std::vector<Sounds> sounds;
    KELIME_JSON_FIELDS(Question, key, image, imageFileSize, sound, soundFileSize, text, description,
                       imageName, soundName, videoName, videoSize, videoUrl, updateDate, pages,
                       sounds)
};
struct Activity {
    Text code, description;
    int flag = 0;
    bool isEdit = false;
    Text key, name, price, skill;
    std::vector<Question> questions;
    DateTime updateDate;
    Text imageUrl;
    double imageFileSize = 0;
    KELIME_JSON_FIELDS(Activity, code, description, flag, isEdit, key, name, price, skill,
                       questions, updateDate, imageUrl, imageFileSize)
};
struct Unit {
    std::vector<Activity> csms;
    Text name;
    DateTime updateDate;
    Text description, imageUrl;
    double imageFileSize = 0;
    KELIME_JSON_FIELDS(Unit, csms, name, updateDate, description, imageUrl, imageFileSize)
};
struct Publisher {
    int flag = 0;
    Text imageUrl;
    double imageFileSize = 0;
    bool isEdit = false;
    Text mail, name, phone, web, key;
    DateTime updateDate;
    KELIME_JSON_FIELDS(Publisher, flag, imageUrl, imageFileSize, isEdit, mail, name, phone, web,
                       key, updateDate)
};
struct Project {
    Text description;
    int flag = 0;
    bool isEdit = false;
    Text key, name, projectLogoUrl;
    double imageFileSize = 0;
    Publisher publisher;
    // Optional, so a catalogue without units can be told from one with an empty list; checkDecoded
    // tests for presence before it looks inside.
    std::optional<std::vector<Unit>> units;
    DateTime updateDate;
    KELIME_JSON_FIELDS(Project, description, flag, isEdit, key, name, projectLogoUrl, imageFileSize,
                       publisher, units, updateDate)
};
struct File {
    Text url;
    std::int64_t size = 0;
    KELIME_JSON_FIELDS(File, url, size)
};
struct Payload {
    // The whole catalogue as JSON text within a string. Decoding Payload only yields that text,
    // and Project needs a further decode of its own.
    std::string projeJson;
    std::vector<File> downloadFiles;
    std::int64_t totalSize = 0;
    int SpeechApiSelect = 0;
    KELIME_JSON_FIELDS(Payload, projeJson, downloadFiles, totalSize, SpeechApiSelect)
};
struct Envelope {
    bool sonuc = false;
    Text mesaj;
    // Holds the nested value as text, which the benchmarks pass on to decode as a Payload.
    json::JsonText ek;
    KELIME_JSON_FIELDS(Envelope, sonuc, mesaj, ek)
};

// 10 units x 20 activities x 30 questions, texts of the lengths the content server sends.
const std::string& envelopeText() {
    // Built on the first call and kept, so both decoders read identical bytes. The benchmarks call
    // this before their loops, which keeps the building out of the measured time.
    static const std::string text = [] {
        json::Ordered units = json::Ordered::array();
        for (int u = 0; u < 10; ++u) {
            json::Ordered csms = json::Ordered::array();
            for (int a = 0; a < 20; ++a) {
                json::Ordered questions = json::Ordered::array();
                for (int q = 0; q < 30; ++q) {
                    // The letters between the numbers keep keys distinct: unit 1, activity 12
                    // gives "-Nq1x12y...", while unit 11, activity 2 gives "-Nq11x2y...".
                    std::string key = "-Nq" + std::to_string(u) + "x" + std::to_string(a) + "y" +
                                      std::to_string(q) + "AbCdEfGhIj";
                    // The date varies with q but stays valid: q % 9 keeps the month within 1 to 9,
                    // so the fixed leading zero fits, and q % 10 keeps the minute within 20 to 29.
                    // For q = 12 the result is 2024-04-15T10:22:30.123. The null videoName and the
                    // empty lists give the decoders those cases as well.
                    questions.push_back({
                        {"key", key},
                        {"image", "https://content.example/files/images/" + key +
                                      ".png?alt=media&token=0f3c2b1a-9d8e-4f7a-b6c5-d4e3f2a1b0c9"},
                        {"imageFileSize", 48213.0 + q},
                        {"sound", "https://content.example/files/sounds/" + key +
                                      ".mp3?alt=media&token=1a2b3c4d-5e6f-7a8b-9c0d-e1f2a3b4c5d6"},
                        {"soundFileSize", 17342.0 + q},
                        {"text", "The quick brown fox number " + std::to_string(q)},
                        {"description", "the quick brown fox;quick brown fox;a quick brown fox"},
                        {"imageName", key + key + ".png"},
                        {"soundName", key + key + ".mp3"},
                        {"videoName", nullptr},
                        {"videoSize", 0},
                        {"videoUrl", ""},
                        {"updateDate", "2024-0" + std::to_string(1 + q % 9) + "-15T10:2" +
                                           std::to_string(q % 10) + ":30.123"},
                        {"pages", json::Ordered::array()},
                        {"sounds", json::Ordered::array()},
                    });
                }
                // u * 100 + a is unique as long as a stays below 100: unit 3, activity 7 gives
                // "-Act307".
                csms.push_back({{"code", "MGL01"},
                                {"description", "Kartları eşleştir"},
                                {"flag", 1},
                                {"isEdit", false},
                                {"key", "-Act" + std::to_string(u * 100 + a)},
                                {"name", "Etkinlik " + std::to_string(a)},
                                {"price", "0"},
                                {"skill", "reading"},
                                {"questions", questions},
                                {"updateDate", "2024-05-01T08:00:00"},
                                {"imageUrl", ""},
                                {"imageFileSize", 0}});
            }
            units.push_back({{"csms", csms},
                             {"name", "Ünite " + std::to_string(u + 1)},
                             {"updateDate", "2024-05-01T08:00:00Z"},
                             {"description", ""},
                             {"imageUrl", ""},
                             {"imageFileSize", 0}});
        }
        // The publisher carries only three of its ten fields, so the decoders also meet missing
        // keys.
        json::Ordered proje = {
            {"description", "Demo"},
            {"flag", 1},
            {"isEdit", false},
            {"key", "-Proj"},
            {"name", "Kitap"},
            {"projectLogoUrl", ""},
            {"imageFileSize", 0},
            {"publisher", {{"flag", 1}, {"name", "Yayınevi"}, {"mail", "a@b.example"}}},
            {"units", units},
            {"updateDate", "2024-05-01T08:00:00"}};
        // dump() turns the catalogue into a string value, so its quotes are escaped when the
        // envelope is written. The payload itself goes in as a plain nested object.
        json::Ordered payload = {{"projeJson", proje.dump()},
                                 {"downloadFiles", {{{"url", "~/files/a.zip"}, {"size", 1000}}}},
                                 {"totalSize", 1000},
                                 {"SpeechApiSelect", 1}};
        json::Ordered envelope = {{"sonuc", true}, {"mesaj", "KEY"}, {"ek", payload}};
        return envelope.dump();
    }();
    return text;
}

// Expects the sizes built by envelopeText and looks at the last activity of the last unit. The
// unit count is tested first, because || then stops before index 9 is read.
void checkDecoded(benchmark::State& state, const Project& p) {
    if (!p.units || p.units->size() != 10 || (*p.units)[9].csms[19].questions.size() != 30)
        state.SkipWithError("catalogue did not decode whole");
}

void BM_CatalogueSimdjson(benchmark::State& state) {
    const std::string& text = envelopeText();
    for (auto _ : state) {
        // Fresh records on each pass, so nothing is left over from the previous decode; creating
        // and freeing them is part of the measured time.
        Envelope env;
        Payload payload;
        Project proje;
        json::Status s = json::decode(text, env);
        // Each step runs only if the one before succeeded, so s keeps the first failure and its
        // message.
        if (s) s = json::decode(env.ek.text, payload, "ek");
        if (s) s = json::decode(payload.projeJson, proje, "ek.projeJson");
        if (!s) {
            state.SkipWithError(s.error.c_str());
            break;
        }
        checkDecoded(state, proje);
        benchmark::DoNotOptimize(proje);
    }
    // Counts the envelope once per pass, although the catalogue inside it is gone through again at
    // the inner levels. The rate is therefore per byte of reply received.
    state.SetBytesProcessed(std::int64_t(state.iterations() * text.size()));
    state.counters["envelope_MB"] = double(text.size()) / 1e6;
}
BENCHMARK(BM_CatalogueSimdjson)->Unit(benchmark::kMillisecond);

void BM_CatalogueNlohmann(benchmark::State& state) {
    const std::string& text = envelopeText();
    for (auto _ : state) {
        Envelope env;
        Payload payload;
        Project proje;
        // The same three steps through decodeSmall; || ends the chain at the first failure.
        if (!json::decodeSmall(text, env) || !json::decodeSmall(env.ek.text, payload, "ek") ||
            !json::decodeSmall(payload.projeJson, proje, "ek.projeJson")) {
            state.SkipWithError("decode failed");
            break;
        }
        checkDecoded(state, proje);
        benchmark::DoNotOptimize(proje);
    }
    // The same byte count as in the simdjson benchmark, so the two rates compare directly.
    state.SetBytesProcessed(std::int64_t(state.iterations() * text.size()));
}
BENCHMARK(BM_CatalogueNlohmann)->Unit(benchmark::kMillisecond);

struct QuestionStamp {
    std::string key, imageName, imageUpdateDate, soundName, soundUpdateDate, questionLastUpdateDate;
    KELIME_JSON_FIELDS(QuestionStamp, key, imageName, imageUpdateDate, soundName, soundUpdateDate,
                       questionLastUpdateDate)
};

// The records are filled before the loop, so only the encoding and the release of its result are
// timed.
void BM_WriteUpdateRecords200(benchmark::State& state) {
    std::vector<QuestionStamp> stamps(200);
    for (size_t i = 0; i < stamps.size(); ++i)
        stamps[i] = {"-Nq" + std::to_string(i), "a.png", "05.03.2024 13:20:30", "a.mp3",
                     "05.03.2024 13:20:30",     ""};
    for (auto _ : state) benchmark::DoNotOptimize(json::encode(stamps));
}
BENCHMARK(BM_WriteUpdateRecords200)->Unit(benchmark::kMicrosecond);

}  // namespace
