// Decoding the catalogue reply into records, next to a bare simdjson walk of the same text.
// The machine is shared: compare figures of one run, with --benchmark_repetitions=20
// --benchmark_enable_random_interleaving=true.
//
// The bare walk is what any decoder must do at least: parse the envelope, unescape the payload
// text, parse it, unescape the catalogue text, parse it and read every value once. The real
// decoder does that and fills the records (texts copied, dates converted); the hand-written
// simdjson code beside it fills the same records without field tables.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>

#include <simdjson.h>
#include <nlohmann/json.hpp>

#include "game/catalogue/firebase_controller.h"

namespace {

using game::firebaseController;

// A catalogue of `units` x `activities` x `questions` questions with the fields and text sizes
// the content server sends (about 780 bytes a question).
std::string generatedCatalogue(int units, int activities, int questions) {
    // ordered_json keeps fields in the order written here, so the generated text has a fixed field
    // order. Braced pairs become objects; the empty lists are spelled as array() because empty
    // braces would not give an array.
    nlohmann::ordered_json p = {{"description", "Oluşturulmuş katalog"},
                                {"flag", 1},
                                {"isEdit", false},
                                {"key", "gen"},
                                {"name", "Büyük Proje"},
                                {"projectLogoUrl", "https://cdn.example.org/media/logo.png"},
                                {"imageFileSize", 12345},
                                {"publisher",
                                 {{"flag", 1},
                                  {"imageUrl", "https://cdn.example.org/p.png"},
                                  {"imageFileSize", 999},
                                  {"isEdit", false},
                                  {"mail", "a@b.c"},
                                  {"name", "Yayınevi"},
                                  {"phone", "0"},
                                  {"web", "https://example.org"},
                                  {"key", "pub"},
                                  {"updateDate", "2025-09-01T09:00:00"}}},
                                {"units", nlohmann::ordered_json::array()},
                                {"updateDate", "2025-09-01T09:00:00"}};
    // Activities take these codes in turn by a % 10, so with ten activities a unit has each code
    // once, and an eleventh would start again at "MGL01".
    const char* codes[] = {"MGL01", "HWL01", "DQQ01", "COW01", "KKW01",
                           "PGG02", "SR01",  "PGG01", "SWR01", "HSS01"};
    // Built from the inside out: push_back copies a finished csm into its unit and a finished unit
    // into the project, so anything added to the local object after its push would be lost.
    for (int u = 0; u < units; ++u) {
        nlohmann::ordered_json unit = {{"csms", nlohmann::ordered_json::array()},
                                       {"name", "Ünite " + std::to_string(u)},
                                       {"updateDate", "2025-09-01T09:00:00.000Z"},
                                       {"description", ""},
                                       {"imageUrl", ""},
                                       {"imageFileSize", 0}};
        for (int a = 0; a < activities; ++a) {
            nlohmann::ordered_json csm = {
                {"code", codes[a % 10]},
                {"description", ""},
                {"flag", 1},
                {"isEdit", false},
                {"key", "csm-" + std::to_string(u) + "-" + std::to_string(a)},
                {"name", "Etkinlik " + std::to_string(a)},
                {"price", "0"},
                {"skill", "okuma"},
                {"questions", nlohmann::ordered_json::array()},
                {"updateDate", "2025-09-01T09:00:00"},
                {"imageUrl", ""},
                {"imageFileSize", 0}};
            for (int q = 0; q < questions; ++q) {
                // The three indexes keep keys distinct across the whole catalogue: question 14 of
                // activity 3 in unit 2 is "q-2-3-14".
                std::string key =
                    "q-" + std::to_string(u) + "-" + std::to_string(a) + "-" + std::to_string(q);
                // The day is 1 + q % 9, which stays a single digit after the fixed "0": q = 8
                // gives 09 and q = 9 goes back to 01. Question dates carry an offset, unit dates
                // end in Z and activity dates have no zone, so date parsing meets three forms.
                csm["questions"].push_back(
                    {{"key", key},
                     {"image",
                      "https://cdn.example.org/projects/gen/media/images/" + key + "-picture.png"},
                     {"imageFileSize", 48213 + q},
                     {"sound",
                      "https://cdn.example.org/projects/gen/media/sounds/" + key + "-spoken.mp3"},
                     {"soundFileSize", 6120 + q},
                     {"text", "The quick brown fox jumps " + std::to_string(q)},
                     {"description",
                      "the quick brown fox;a quick brown fox;quick brown fox jumps;fox"},
                     {"imageName", key + "-picture.png"},
                     {"soundName", key + "-spoken.mp3"},
                     {"videoName", ""},
                     {"videoSize", 0},
                     {"videoUrl", ""},
                     {"updateDate",
                      "2025-09-0" + std::to_string(1 + q % 9) + "T09:00:00.000+03:00"},
                     {"pages", nlohmann::ordered_json::array()},
                     {"sounds", nlohmann::ordered_json::array()}});
            }
            unit["csms"].push_back(csm);
        }
        p["units"].push_back(unit);
    }
    // Without an indent argument dump() writes compact JSON, so no time goes into skipping layout
    // whitespace.
    return p.dump();
}

// Wraps the catalogue twice as text: projeJson is a string inside ek, and ek is itself dumped into
// a string of the envelope. A quote of the catalogue is therefore escaped at both levels, one
// backslash in ek and three in the envelope, and a reader has to unescape and parse twice before
// it reaches the catalogue.
std::string envelopeOf(const std::string& projeJson) {
    nlohmann::ordered_json ek = {
        {"projeJson", projeJson},
        {"downloadFiles", {{{"url", "~/archives/part1.zip"}, {"size", 1000}}}},
        {"totalSize", 1000},
        {"SpeechApiSelect", 1}};
    nlohmann::ordered_json env = {{"sonuc", true}, {"mesaj", "anahtar"}, {"ek", ek.dump()}};
    return env.dump();
}

// A file that cannot be opened yields an empty text here, not an error, so detecting it is left to
// the caller.
std::string demoCatalogue() {
    std::ifstream in(std::string(KELIME_BUILD_CONTENT_DIR) + "/catalogue.json");
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Reads every value of `v` once: what "parsing the text" costs with nothing stored.
size_t walk(simdjson::ondemand::value v) {
    using simdjson::ondemand::json_type;
    // The sum of text lengths, numbers and booleans gives each read a visible result, so the reads
    // cannot be dropped as unused. For example {"ab":[3,true]} gives 2 + 3 + 1 = 6.
    size_t n = 0;
    // type() only looks at how the value starts, so the chosen branch can still read it. On-demand
    // values are read forwards and once; value() throws when a read failed.
    switch (v.type().value()) {
        case json_type::object:
            for (auto field : v.get_object()) {
                // The key has to be taken before the value, since the parser moves only forwards
                // through the text.
                n += field.unescaped_key().value().size();
                n += walk(field.value().value());
            }
            break;
        case json_type::array:
            for (auto e : v.get_array()) n += walk(e.value());
            break;
        case json_type::string:
            n += v.get_string().value().size();
            break;
        case json_type::number:
            // Flags go through the double parser here as well, whereas the hand-written code below
            // reads them as int64.
            n += size_t(v.get_double().value());
            break;
        case json_type::boolean:
            n += v.get_bool().value();
            break;
        case json_type::null:
            // Nothing is read for a null; the loop over the enclosing object or array steps past
            // it.
            break;
    }
    return n;
}

// Makes a padded copy because simdjson may read beyond the end of the text and a plain view
// promises no room there. The copy is part of the measured cost and must live until walk()
// returns, as the document points into it. The root must be an object or array: get_value()
// refuses a bare scalar.
size_t bareCatalogue(simdjson::ondemand::parser& parser, std::string_view text) {
    simdjson::padded_string padded(text);
    auto doc = parser.iterate(padded);
    return walk(doc.get_value().value());
}

// Finds one string member, unescapes it and stores it in keep. The copy is needed because the
// unescaped view lies in the parser's own buffer, which the next iterate() reuses. The returned
// view points into keep and holds only while keep is unchanged; a missing key or a value that is
// no string throws.
std::string_view stringMember(simdjson::ondemand::parser& parser, simdjson::padded_string& text,
                              const char* key, std::string& keep) {
    auto doc = parser.iterate(text);
    keep.assign(doc[key].get_string().value());
    return keep;
}

size_t bareReply(std::string_view envelope) {
    // Static parsers keep their buffers from call to call, so after the first call on a text the
    // timing is mostly free of parser allocation. They are shared state: two threads must not run
    // this function at once.
    static simdjson::ondemand::parser p1, p2, p3;
    simdjson::padded_string env(envelope);
    std::string ekText, projeText;
    stringMember(p1, env, "ek", ekText);
    // Second padded copy of this path, after the envelope's; bareCatalogue makes the third for the
    // catalogue text.
    simdjson::padded_string ek(ekText);
    stringMember(p2, ek, "projeJson", projeText);
    return bareCatalogue(p3, projeText);
}

// The bare walk without the two padded copies: each kept text gets the parser's padding where
// it lies, as the decoder does. The floor for a decoder that reads in place.
std::string_view stringMemberPadded(simdjson::ondemand::parser& parser,
                                    simdjson::padded_string_view text, const char* key,
                                    std::string& keep) {
    auto doc = parser.iterate(text);
    std::string_view s = doc[key].get_string().value();
    // Reserving the padding before the text is stored lets padInPlace append later without a new
    // allocation and a move of the whole text, which would bring back the copy this path avoids.
    keep.reserve(s.size() + simdjson::SIMDJSON_PADDING);
    keep.assign(s);
    return keep;
}

// Appends spaces as padding and returns a view that keeps the old length, so n must be taken
// before the append. A text of 100 bytes gives a view of length 100 with capacity 100 +
// SIMDJSON_PADDING. The string itself is now longer than its JSON, so use the view for parsing and
// leave the string alone while a document reads it.
simdjson::padded_string_view padInPlace(std::string& s) {
    size_t n = s.size();
    s.append(simdjson::SIMDJSON_PADDING, ' ');
    return simdjson::padded_string_view(s.data(), n, s.size());
}

size_t bareReplyInPlace(std::string_view envelope) {
    static simdjson::ondemand::parser p1, p2, p3;
    // The envelope is still copied, because it arrives as a plain view without padding of its own;
    // only the two inner texts are read where they lie.
    simdjson::padded_string env(envelope);
    std::string ekText, projeText;
    stringMemberPadded(p1, env, "ek", ekText);
    stringMemberPadded(p2, padInPlace(ekText), "projeJson", projeText);
    // The document points into projeText, a local that outlives the walk below.
    auto doc = p3.iterate(padInPlace(projeText));
    return walk(doc.get_value().value());
}

// The same records filled by hand-written simdjson code: what the field tables cost on top.
namespace hand {

using simdjson::ondemand::object;
using simdjson::ondemand::value;
using fc = firebaseController;

// Keeps null and empty apart: null leaves the optional unset, while "" sets it to an empty string.
// The characters are copied, so the record does not depend on the parser's buffer.
void text(value v, std::optional<std::string>& out) {
    if (v.is_null())
        out.reset();
    else
        out.emplace(v.get_string().value());
}
// A text that does not parse as a date leaves the field at the value it had; a value that is not a
// string throws.
void date(value v, engine::DateTime& out) {
    if (auto d = engine::DateTime::parse(v.get_string().value())) out = *d;
}

// Fills a record by comparing each key in turn, so the fields may come in any order and an unknown
// key is passed over unread. The tests follow the order the generator writes: "key" matches at the
// first comparison, "sounds" only at the fifteenth.
fc::questionsModel question(object o) {
    fc::questionsModel q;
    for (auto f : o) {
        std::string_view k = f.unescaped_key().value();
        value v = f.value().value();
        if (k == "key")
            text(v, q.key);
        else if (k == "image")
            text(v, q.image);
        else if (k == "imageFileSize")
            q.imageFileSize = v.get_double().value();
        else if (k == "sound")
            text(v, q.sound);
        else if (k == "soundFileSize")
            q.soundFileSize = v.get_double().value();
        else if (k == "text")
            text(v, q.text);
        else if (k == "description")
            text(v, q.description);
        else if (k == "imageName")
            text(v, q.imageName);
        else if (k == "soundName")
            text(v, q.soundName);
        else if (k == "videoName")
            text(v, q.videoName);
        else if (k == "videoSize")
            q.videoSize = v.get_double().value();
        else if (k == "videoUrl")
            text(v, q.videoUrl);
        else if (k == "updateDate")
            date(v, q.updateDate);
        else if (k == "pages")
            for (auto e : v.get_array()) {
                (void)e;
                // Adds one default element per entry, so the count is right but the entry's
                // content is not read. The generated questions have empty lists and never get
                // here.
                q.pages.emplace_back();
            }
        else if (k == "sounds")
            for (auto e : v.get_array()) {
                (void)e;
                // As with pages, only the number of entries is kept.
                q.sounds.emplace_back();
            }
    }
    return q;
}

// Same key chain as question(), one level up. Flags are read as int64 and narrowed to int, sizes
// as double.
fc::csmModel csm(object o) {
    fc::csmModel c;
    for (auto f : o) {
        std::string_view k = f.unescaped_key().value();
        value v = f.value().value();
        if (k == "code")
            text(v, c.code);
        else if (k == "description")
            text(v, c.description);
        else if (k == "flag")
            c.flag = int(v.get_int64().value());
        else if (k == "isEdit")
            c.isEdit = v.get_bool().value();
        else if (k == "key")
            text(v, c.key);
        else if (k == "name")
            text(v, c.name);
        else if (k == "price")
            text(v, c.price);
        else if (k == "skill")
            text(v, c.skill);
        else if (k == "questions") {
            // Created before the loop, so an empty array gives a present but empty list, while a
            // missing key leaves the optional unset. Each question is read to its end before the
            // next, as the forward-only parser requires.
            c.questions.emplace();
            for (auto e : v.get_array()) c.questions->push_back(question(e.get_object().value()));
        } else if (k == "updateDate")
            date(v, c.updateDate);
        else if (k == "imageUrl")
            text(v, c.imageUrl);
        else if (k == "imageFileSize")
            c.imageFileSize = v.get_double().value();
    }
    return c;
}

// Reads a unit and, through csm() and question(), everything below it, so a single pass over the
// text builds the nested records.
fc::unitsModel unit(object o) {
    fc::unitsModel u;
    for (auto f : o) {
        std::string_view k = f.unescaped_key().value();
        value v = f.value().value();
        if (k == "csms") {
            // As for questions: present but empty for an empty array, unset when the key is
            // missing.
            u.csms.emplace();
            for (auto e : v.get_array()) u.csms->push_back(csm(e.get_object().value()));
        } else if (k == "name")
            text(v, u.name);
        else if (k == "updateDate")
            date(v, u.updateDate);
        else if (k == "description")
            text(v, u.description);
        else if (k == "imageUrl")
            text(v, u.imageUrl);
        else if (k == "imageFileSize")
            u.imageFileSize = v.get_double().value();
    }
    return u;
}

// The flat case of the same pattern: it has no lists, so nothing further is called than text() and
// date().
fc::publisherModel publisher(object o) {
    fc::publisherModel p;
    for (auto f : o) {
        std::string_view k = f.unescaped_key().value();
        value v = f.value().value();
        if (k == "flag")
            p.flag = int(v.get_int64().value());
        else if (k == "imageUrl")
            text(v, p.imageUrl);
        else if (k == "imageFileSize")
            p.imageFileSize = v.get_double().value();
        else if (k == "isEdit")
            p.isEdit = v.get_bool().value();
        else if (k == "mail")
            text(v, p.mail);
        else if (k == "name")
            text(v, p.name);
        else if (k == "phone")
            text(v, p.phone);
        else if (k == "web")
            text(v, p.web);
        else if (k == "key")
            text(v, p.key);
        else if (k == "updateDate")
            date(v, p.updateDate);
    }
    return p;
}

// Top of the hand-written decoder. It pads a copy as bareCatalogue does, so the two differ by the
// work of filling records. The result may outlive both the copy and the parser, because text() and
// date() store their own values.
fc::projeModel proje(simdjson::ondemand::parser& parser, std::string_view json) {
    simdjson::padded_string padded(json);
    auto doc = parser.iterate(padded);
    fc::projeModel p;
    for (auto f : doc.get_object()) {
        std::string_view k = f.unescaped_key().value();
        value v = f.value().value();
        if (k == "description")
            text(v, p.description);
        else if (k == "flag")
            p.flag = int(v.get_int64().value());
        else if (k == "isEdit")
            p.isEdit = v.get_bool().value();
        else if (k == "key")
            text(v, p.key);
        else if (k == "name")
            text(v, p.name);
        else if (k == "projectLogoUrl")
            text(v, p.projectLogoUrl);
        else if (k == "imageFileSize")
            p.imageFileSize = v.get_double().value();
        else if (k == "publisher")
            p.publisher = publisher(v.get_object().value());
        else if (k == "units") {
            // reply() reads the size through this optional, so it has to be set even when the
            // array is empty.
            p.units.emplace();
            for (auto e : v.get_array()) p.units->push_back(unit(e.get_object().value()));
        } else if (k == "updateDate")
            date(v, p.updateDate);
    }
    return p;
}

// Takes the same steps and padded copies as bareReply and ends in proje() where that one ends in a
// walk; the gap between their times is the price of building the records. Returns the number of
// units, 10 for the generated reply.
size_t reply(std::string_view envelope) {
    static simdjson::ondemand::parser p1, p2, p3;
    simdjson::padded_string env(envelope);
    std::string ekText, projeText;
    stringMember(p1, env, "ek", ekText);
    simdjson::padded_string ek(ekText);
    stringMember(p2, ek, "projeJson", projeText);
    return proje(p3, projeText).units->size();
}

}  // namespace hand

// As start-up decodes a reply: the envelope from the received body, the payload and the
// catalogue in place from the texts the previous step kept.
size_t realReply(std::string_view envelope) {
    // Each step reads a text held by the result before it, so cevap and payload must stay alive
    // until the catalogue is decoded. Every call starts again from the envelope, so the in-place
    // steps work on texts made in this call and the iterations do not affect one another.
    auto cevap = firebaseController::decodeCevap(envelope);
    auto payload = firebaseController::decodeResponseInPlace(cevap->ek.text);
    auto proje = firebaseController::decodeProjeInPlace(*payload->projeJson);
    return proje->units->size();
}

// The same decodes through the copying entry points (each text copied into a padded buffer
// first), for callers that hold only a view: what reading in place saves.
size_t copyingReply(std::string_view envelope) {
    // Keeps the step order of realReply so that only the entry points differ.
    auto cevap = firebaseController::decodeCevap(envelope);
    auto payload = firebaseController::decodeResponse(cevap->ek.text);
    auto proje = firebaseController::decodeProje(*payload->projeJson);
    return proje->units->size();
}

// Call it after the timed loop, when iterations() has its final count. Widening both factors first
// keeps the product in 64 bits: 1000 rounds over 4,700,000 bytes make 4.7 billion, beyond 32 bits.
void setBytes(benchmark::State& state, size_t bytes) {
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

void BM_Catalogue_Demo_Decoder(benchmark::State& state) {
    const std::string text = demoCatalogue();
    // One untimed decode first, so a missing or broken catalogue ends in a message and not in a
    // meaningless figure.
    if (!firebaseController::decodeProje(text)) {
        state.SkipWithError("demo catalogue missing or broken (build the sample_content target)");
        return;
    }
    // The decoded records are temporaries, so freeing them is timed along with building them.
    for (auto _ : state) benchmark::DoNotOptimize(firebaseController::decodeProje(text));
    setBytes(state, text.size());
}

void BM_Catalogue_Demo_BareSimdjson(benchmark::State& state) {
    const std::string text = demoCatalogue();
    // Created outside the loop so its buffers are reused; the padded copy inside bareCatalogue is
    // still made, and timed, in each round.
    simdjson::ondemand::parser parser;
    for (auto _ : state) benchmark::DoNotOptimize(bareCatalogue(parser, text));
    setBytes(state, text.size());
}

// Decodes the catalogue text alone, without an envelope, like the other demo benchmarks, so their
// figures can be set side by side.
void BM_Catalogue_Demo_HandWritten(benchmark::State& state) {
    const std::string text = demoCatalogue();
    simdjson::ondemand::parser parser;
    for (auto _ : state) benchmark::DoNotOptimize(hand::proje(parser, text));
    setBytes(state, text.size());
}

// Built on the first call and then shared by the reply benchmarks, which fetch it before their
// loops so that generating it is not timed. 10 units x 10 activities x 60 questions make the 6000
// in their names.
const std::string& largeReply() {
    static const std::string text = envelopeOf(generatedCatalogue(10, 10, 60));
    return text;
}

void BM_Reply_6000Questions_Decoder(benchmark::State& state) {
    const std::string& text = largeReply();
    // The generated catalogue has 10 units, so another count means the reply was not decoded as
    // written.
    if (realReply(text) != 10) {
        state.SkipWithError("generated reply does not decode");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(realReply(text));
    // Bytes are those of the whole envelope with its escapes, so throughput here counts more than
    // the bare catalogue text.
    setBytes(state, text.size());
}

// Set against the decoder above, on the same text, this shows what the extra padded copies cost.
void BM_Reply_6000Questions_DecoderCopying(benchmark::State& state) {
    const std::string& text = largeReply();
    for (auto _ : state) benchmark::DoNotOptimize(copyingReply(text));
    setBytes(state, text.size());
}

// Floor for a reader that copies each inner text into a padded buffer.
void BM_Reply_6000Questions_BareSimdjson(benchmark::State& state) {
    const std::string& text = largeReply();
    for (auto _ : state) benchmark::DoNotOptimize(bareReply(text));
    setBytes(state, text.size());
}

// Floor for the in-place decoder; compare it with BM_Reply_6000Questions_Decoder.
void BM_Reply_6000Questions_BareSimdjsonInPlace(benchmark::State& state) {
    const std::string& text = largeReply();
    for (auto _ : state) benchmark::DoNotOptimize(bareReplyInPlace(text));
    setBytes(state, text.size());
}

// Copies like the bare walk, so BM_Reply_6000Questions_BareSimdjson is its nearest floor.
void BM_Reply_6000Questions_HandWritten(benchmark::State& state) {
    const std::string& text = largeReply();
    for (auto _ : state) benchmark::DoNotOptimize(hand::reply(text));
    setBytes(state, text.size());
}

}  // namespace

// The unit affects only how times are printed: microseconds for the demo catalogue, milliseconds
// for the 6000-question replies.
BENCHMARK(BM_Catalogue_Demo_Decoder)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Catalogue_Demo_BareSimdjson)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Catalogue_Demo_HandWritten)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Reply_6000Questions_Decoder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reply_6000Questions_DecoderCopying)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reply_6000Questions_BareSimdjson)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reply_6000Questions_BareSimdjsonInPlace)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reply_6000Questions_HandWritten)->Unit(benchmark::kMillisecond);
