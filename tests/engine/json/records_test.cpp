/*
 * Checks the JSON record layer, where each struct lists its fields and decode, decodeSmall and
 * encode work from that list. The records nest from Project down to Page, which gives error paths
 * and round trips several levels to cross, while Envelope and Payload cover JSON carried as text
 * inside other JSON. The two readers get the same documents and must report the same field errors,
 * but they part ways on deep nesting under an unknown key.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/json/json_depth.h"
#include "engine/json/json_reader.h"
#include "engine/json/json_writer.h"

using namespace engine;

namespace {

struct Page {
    std::optional<std::string> imageName;
    double imageSize = 0;
    KELIME_JSON_FIELDS(Page, imageName, imageSize)
};

struct Question {
    // An optional text keeps null apart from an empty string; a plain one, such as image, reads as
    // empty after a null.
    std::optional<std::string> key;
    std::optional<std::string> text;
    std::string image;
    double imageFileSize = 0;
    DateTime updateDate;
    std::vector<Page> pages;
    KELIME_JSON_FIELDS(Question, key, text, image, imageFileSize, updateDate, pages)
};

struct Activity {
    std::optional<std::string> code;
    // A default other than 0 shows that a missing key leaves the field alone and does not zero it.
    int flag = 7;
    bool isEdit = false;
    std::vector<Question> questions;
    KELIME_JSON_FIELDS(Activity, code, flag, isEdit, questions)
};

struct Unit {
    std::optional<std::string> name;
    std::vector<Activity> csms;
    KELIME_JSON_FIELDS(Unit, name, csms)
};

struct Project {
    std::optional<std::string> name;
    // 64 bits wide, since the encode test stores 5,000,000,000, more than a 32-bit int holds.
    std::int64_t size = -1;
    // No value means the key was missing or null, which stays distinct from an empty list.
    std::optional<std::vector<Unit>> units;
    // Keys are free here, and an error names the key in its path, as in extra.k.
    std::map<std::string, int> extra;
    KELIME_JSON_FIELDS(Project, name, size, units, extra)
};

struct Payload {
    // Holds a whole document as text, to be decoded in a further step as a Project.
    std::string projeJson;
    int SpeechApiSelect = 0;
    KELIME_JSON_FIELDS(Payload, projeJson, SpeechApiSelect)
};

struct Envelope {
    bool sonuc = false;
    std::optional<std::string> mesaj;
    // Kept as text and not matched to a record yet, so the envelope can be read before its content
    // is. present is false after a null.
    json::JsonText ek;
    KELIME_JSON_FIELDS(Envelope, sonuc, mesaj, ek)
};

// Lists its field by hand to give it a key that differs from the member's name and, with its
// space, could not be an identifier.
struct Renamed {
    int count = 0;
    static constexpr auto jsonFields() {
        return std::make_tuple(json::field(&Renamed::count, "Count Of"));
    }
};

}  // namespace

TEST(JsonDecode, MapsKnownKeysIgnoresUnknownAndKeepsDefaults) {
    const char* text = R"({"name":"Kitap","surprise":{"deep":[1,2,{"x":null}]},
      "units":[{"name":"U1","csms":[{"code":"MGL01","isEdit":true,"questions":[
        {"key":"q1","text":null,"image":"http://h/a.png","imageFileSize":12.5,
         "updateDate":"2024-03-05T10:20:30Z","unknown":"x"},
        {"key":"q2","image":null,"pages":[{"imageName":"p","imageSize":3}]}]}]},
        {"name":"U2"}],
      "extra":{"a":1,"b":2}})";
    Project p;
    // The second decode runs only when the assertion fails, to fetch the error text for the
    // message.
    ASSERT_TRUE(json::decode(text, p)) << json::decode(text, p).error;
    EXPECT_EQ(p.name, "Kitap");
    EXPECT_EQ(p.size, -1);
    ASSERT_TRUE(p.units);
    ASSERT_EQ(p.units->size(), 2u);
    const Activity& a = (*p.units)[0].csms[0];
    EXPECT_EQ(a.code, "MGL01");
    EXPECT_EQ(a.flag, 7);
    EXPECT_TRUE(a.isEdit);
    ASSERT_EQ(a.questions.size(), 2u);
    EXPECT_EQ(a.questions[0].text, std::nullopt);
    EXPECT_EQ(a.questions[0].image, "http://h/a.png");
    EXPECT_DOUBLE_EQ(a.questions[0].imageFileSize, 12.5);
    EXPECT_EQ(a.questions[0].updateDate, DateTime::fromUtc(2024, 3, 5, 10, 20, 30));
    EXPECT_TRUE(a.questions[0].pages.empty());
    EXPECT_EQ(a.questions[1].image, "");
    // The second question has no date at all, so the field stays at its default.
    EXPECT_EQ(a.questions[1].updateDate, DateTime());
    ASSERT_EQ(a.questions[1].pages.size(), 1u);
    EXPECT_EQ(a.questions[1].pages[0].imageName, "p");
    EXPECT_TRUE((*p.units)[1].csms.empty());
    EXPECT_EQ(p.extra, (std::map<std::string, int>{{"a", 1}, {"b", 2}}));

    Project bare;
    ASSERT_TRUE(json::decode(R"({"name":"x"})", bare));
    EXPECT_FALSE(bare.units.has_value());
    // The same record now reads a null where the key was missing before; both leave units without
    // a value.
    ASSERT_TRUE(json::decode(R"({"units":null})", bare));
    EXPECT_FALSE(bare.units.has_value());
}

// Keys are found whatever their order; a repeated key's last value holds; an escaped key is the
// key it spells; a text over a filled one replaces it.
TEST(JsonDecode, KeysInAnyOrderRepeatedOrEscaped) {
    const std::string longText(5000, 'w');
    // The key field comes twice with different values, so only a reader that lets the last one win
    // gets k.
    const std::string repeated =
        std::string(R"({"key":"first","text":"t","key":"k","image":"i","imageFileSize":2,)") +
        R"("image":"i","pages":[{"imageSize":1}]})";
    const std::string texts[] = {
        R"({"key":"k","text":"t","image":"i","imageFileSize":2,"pages":[{"imageSize":1}]})",
        R"({"pages":[{"imageSize":1}],"imageFileSize":2,"image":"i","text":"t","key":"k"})",
        R"({"image":"i","x":1,"key":"k","pages":[{"imageSize":1}],"text":"t","imageFileSize":2})",
        repeated,
        R"({"\u006bey":"k","te\u0078t":"t","image":"i","imageFileSize":2,"pages":[{"imageSize":1}]})",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        Question q;
        // Filled beforehand so that text left over from, or appended to, the old value would show
        // in the comparison.
        q.text = "an older, longer text that the reply replaces";
        ASSERT_TRUE(json::decode(text, q)) << json::decode(text, q).error;
        EXPECT_EQ(q.key, "k");
        EXPECT_EQ(q.text, "t");
        EXPECT_EQ(q.image, "i");
        EXPECT_DOUBLE_EQ(q.imageFileSize, 2);
        ASSERT_EQ(q.pages.size(), 1u);
        EXPECT_DOUBLE_EQ(q.pages[0].imageSize, 1);
    }
    Question big;
    ASSERT_TRUE(json::decode(R"({"text":")" + longText + R"("})", big));
    EXPECT_EQ(big.text, longText);
}

TEST(JsonDecode, ErrorsNameThePathOfTheBadField) {
    // Each path starts with the root name passed to decode, then adds .name for a field or map key
    // and [i] for a list element, counted from 0. Values are not converted: the text "1" is no
    // int, 1 is no bool, and 3000000000 is an error because it exceeds the int limit of
    // 2147483647.
    struct Case {
        const char* json;
        const char* error;
    } cases[] = {
        {R"({"units":[{},{},{"csms":[{"questions":[{},{"text":5}]}]}]})",
         "ek.projeJson.units[2].csms[0].questions[1].text: expected string"},
        {R"({"units":[{"csms":[{"flag":"1"}]}]})",
         "ek.projeJson.units[0].csms[0].flag: expected int"},
        {R"({"units":[{"csms":[{"flag":3000000000}]}]})",
         "ek.projeJson.units[0].csms[0].flag: expected int"},
        {R"({"units":[{"csms":[{"isEdit":1}]}]})",
         "ek.projeJson.units[0].csms[0].isEdit: expected bool"},
        {R"({"units":{}})", "ek.projeJson.units: expected array"},
        {R"({"units":[3]})", "ek.projeJson.units[0]: expected object"},
        {R"({"size":"big"})", "ek.projeJson.size: expected long"},
        {R"({"extra":{"k":"v"}})", "ek.projeJson.extra.k: expected int"},
        {R"({"units":[{"csms":[{"questions":[{"updateDate":"someday"}]}]}]})",
         "ek.projeJson.units[0].csms[0].questions[0].updateDate: expected date-time"},
        {R"([1])", "ek.projeJson: expected object"},
    };
    for (const auto& c : cases) {
        Project p;
        json::Status s = json::decode(c.json, p, "ek.projeJson");
        EXPECT_EQ(s.error, c.error) << c.json;
        Project q;
        // The second reader must give the same message word for word, and fills a record of its
        // own so that nothing from the first carries over.
        EXPECT_EQ(json::decodeSmall(c.json, q, "ek.projeJson").error, c.error) << c.json;
    }
    // These break the JSON itself, so only failure is checked, not a path. A complete object
    // followed by more text fails as well.
    for (const char* broken : {"", "{", R"({"name":"x"} trailing)", R"({"name":})"}) {
        Project p;
        EXPECT_FALSE(json::decode(broken, p)) << broken;
        EXPECT_FALSE(json::decodeSmall(broken, p)) << broken;
    }
}

TEST(JsonDecode, DeepNestingIsAnErrorOrSkippedNeverACrash) {
    // The brackets balance, so depth is the only thing wrong with this value.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    // One level short of the limit, because the object it is placed in below takes the last one.
    const std::string justDeepEnough =
        std::string(json::kMaxDepth - 1, '[') + std::string(json::kMaxDepth - 1, ']');
    // Kept as text, or read as a record: an error in both readers.
    for (const std::string& text :
         {R"({"sonuc": true, "ek": )" + deep + "}", R"({"sonuc": true, "mesaj": )" + deep + "}"}) {
        Envelope e, small;
        EXPECT_FALSE(json::decode(text, e));
        EXPECT_FALSE(json::decodeSmall(text, small));
    }
    // Under an unknown key the fast reader skips it; the tree reader refuses the document.
    Envelope e;
    const std::string unknown = R"({"sonuc": true, "other": )" + deep + "}";
    EXPECT_TRUE(json::decode(unknown, e));
    EXPECT_TRUE(e.sonuc);
    EXPECT_FALSE(json::decodeSmall(unknown, e));
    EXPECT_TRUE(json::decode(R"({"ek": )" + justDeepEnough + "}", e));
    EXPECT_EQ(e.ek.text, justDeepEnough);
    EXPECT_TRUE(json::decodeSmall(R"({"ek": )" + justDeepEnough + "}", e));
    // The list and the object inside it make depth 2; the brackets in the string do not count, not
    // even those after the escaped quote.
    EXPECT_TRUE(json::nestingWithin(R"(["[[[[\"[[[{{", {}])", 2));  // brackets in a string
}

TEST(JsonDecode, EnvelopePayloadAsObjectOrAsJsonString) {
    const std::string inner = R"({"name":"P","units":[{"name":"Ünite \"1\""}]})";
    // projeJson is itself a string, so the quotes of inner are escaped once in asObject and once
    // more in asString. Reading has to take off just as many layers to get inner back unchanged.
    json::Ordered payload = {{"projeJson", inner}, {"SpeechApiSelect", 2}};
    json::Ordered asObject = {{"sonuc", true}, {"mesaj", "KEY"}, {"ek", payload}};
    json::Ordered asString = {{"sonuc", true}, {"mesaj", "KEY"}, {"ek", payload.dump()}};
    for (const auto& env : {asObject, asString}) {
        Envelope e;
        ASSERT_TRUE(json::decode(env.dump(), e));
        EXPECT_EQ(e.mesaj, "KEY");
        EXPECT_TRUE(e.ek.present);
        Payload p;
        // Each step decodes the text the step before left, and passes the path so far so that an
        // error would name its place in the whole reply.
        ASSERT_TRUE(json::decode(e.ek.text, p, "ek"));
        EXPECT_EQ(p.projeJson, inner);
        EXPECT_EQ(p.SpeechApiSelect, 2);
        Project proje;
        ASSERT_TRUE(json::decode(p.projeJson, proje, "ek.projeJson"));
        EXPECT_EQ((*proje.units)[0].name, "Ünite \"1\"");
    }
    Envelope failed;
    ASSERT_TRUE(json::decode(R"({"sonuc":false,"mesaj":null,"ek":null})", failed));
    EXPECT_FALSE(failed.ek.present);
    EXPECT_EQ(failed.mesaj, std::nullopt);
    Payload p;
    // The envelope accepts any string here because it does not look inside; the failure comes when
    // that text is read as a Payload.
    EXPECT_EQ(json::decode(R"({"sonuc":true,"ek":"not json"})", failed).error, "");
    EXPECT_FALSE(json::decode(failed.ek.text, p, "ek"));
}

TEST(JsonEncode, WritesInTableOrderAndReadsBackTheSame) {
    Project p;
    p.name = "N";
    p.size = 5'000'000'000;
    p.units.emplace();
    Unit u;
    Activity a;
    a.code = std::nullopt;
    Question q;
    q.key = "k";
    q.updateDate = DateTime::fromUtc(2023, 12, 31, 23, 59, 58, 250);
    a.questions.push_back(q);
    u.csms.push_back(a);
    p.units->push_back(u);
    std::string text = json::encode(p);
    EXPECT_EQ(text.find('\n'), std::string::npos);
    // rfind from position 0 can match only at the start, so this is a prefix test. It fixes the
    // field order and shows that an empty optional is written as null, not left out.
    EXPECT_EQ(
        text.rfind(R"({"name":"N","size":5000000000,"units":[{"name":null,"csms":[{"code":null,)",
                   0),
        0u)
        << text;
    EXPECT_NE(text.find(R"("image":"")"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("updateDate":"2023-12-31T23:59:58.250Z")"), std::string::npos);

    Project back;
    ASSERT_TRUE(json::decode(text, back));
    // Encoding the copy again compares all the written fields in one go.
    EXPECT_EQ(json::encode(back), text);

    Renamed r;
    // The member's own name counts as an unknown key here, so the 9 is ignored.
    ASSERT_TRUE(json::decode(R"({"Count Of":4,"count":9})", r));
    EXPECT_EQ(r.count, 4);
    EXPECT_EQ(json::encode(r), R"({"Count Of":4})");
}
