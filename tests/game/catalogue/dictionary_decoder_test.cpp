/*
 * Checks how the catalogue decoder turns a dictionary into project, unit, publisher, activity and
 * question records, and which inputs it refuses. Each test builds a dictionary, by hand or with
 * the JSON helper, and hands it to the parse methods of a bare controller whose current time the
 * fixture has pinned. Project parsing descends through nested JSON texts down to the questions, so
 * a single call covers the whole chain. The remaining tests feed in faulty values or missing keys
 * and expect either a parse error or the fallback to the pinned time.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "game/catalogue/firebase_controller.h"

using game::firebaseController;
using fc = firebaseController;
using Json = nlohmann::ordered_json;

namespace {

// Splits only the outermost object into entries. Data meant to arrive as nested JSON text must
// therefore be written as an escaped string, as the broken `units` rows further down do.
fc::Dictionary dict(const char* json) {
    fc::Dictionary d;
    Json j = Json::parse(json);
    for (auto it = j.begin(); it != j.end(); ++it) d.emplace(it.key(), it.value());
    return d;
}

// The decoder runs on a plain object: no scene is needed for it.
struct DictionaryDecoder : ::testing::Test {
    firebaseController fb;
    // No input in these tests uses this date, so a field that equals it can only have been filled
    // by the fallback.
    void SetUp() override { fb.now = engine::DateTime::fromLocal(2026, 1, 2, 3, 4, 5); }
};

}  // namespace

TEST_F(DictionaryDecoder, ProjectWithNestedUnitsActivitiesAndQuestions) {
    // Nested data arrives as JSON text, values as text; question order is the member order.
    Json question2 = {
        {"text", "dog"}, {"sound", "http://h/dog.mp3"}, {"updateDate", "31.12.2025 23:59:58"}};
    Json questions = Json::object();
    // The first key sorts after the second, so a decoder that ordered questions by key would
    // return them swapped and fail the index checks at the end.
    questions["zq1"] = {{"text", "cat"}, {"image", "http://h/cat.png"}, {"imageFileSize", "2048"}};
    questions["aq2"] = question2;
    Json csm = {
        {"code", "MGL01"}, {"flag", "1"},  {"isEdit", "False"}, {"key", "a1"},
        {"name", "Kart"},  {"price", "0"}, {"skill", ""},       {"questions", questions.dump()}};
    // Each level is dumped to text before it enters the next one, so the quotes of the questions
    // text are escaped twice by the time it sits in the project's `units` entry.
    Json unit = {{"name", "Hayvanlar"}, {"csms", Json::array({csm}).dump()}};
    Json publisher = {{"flag", "2"},     {"isEdit", "True"}, {"mail", "m"},
                      {"name", "Yayın"}, {"phone", ""},      {"web", "w"}};
    fc::Dictionary d;
    d["name"] = "Proje";
    d["key"] = "p1";
    d["isEdit"] = "True";
    d["flag"] = "7";
    d["imageFileSize"] = "123.5";
    d["updateDate"] = "05.06.2025 07:08:09";
    d["units"] = Json::array({unit}).dump();
    d["publisher"] = publisher.dump();

    engine::log::startCapture();
    auto p = fb.parseProje(d);
    EXPECT_TRUE(engine::log::captured("tarih1"));
    engine::log::stopCapture();

    EXPECT_EQ(p.name, "Proje");
    EXPECT_TRUE(p.isEdit);
    EXPECT_EQ(p.flag, 7);
    EXPECT_DOUBLE_EQ(p.imageFileSize, 123.5);
    // Neither of these two keys is in the dictionary: optional texts come back empty instead of
    // failing the parse.
    EXPECT_EQ(p.projectLogoUrl, "");
    EXPECT_EQ(p.description, "");
    EXPECT_EQ(p.updateDate, engine::DateTime::fromLocal(2025, 6, 5, 7, 8, 9));
    ASSERT_TRUE(p.publisher);
    EXPECT_EQ(p.publisher->flag, 2);
    EXPECT_TRUE(p.publisher->isEdit);
    // The publisher text holds no key and no date, which gives an empty key and the pinned time.
    EXPECT_EQ(p.publisher->key, "");
    EXPECT_EQ(p.publisher->updateDate, fb.now);

    ASSERT_TRUE(p.units);
    ASSERT_EQ(p.units->size(), 1u);
    const auto& u = (*p.units)[0];
    EXPECT_EQ(u.name, "Hayvanlar");
    EXPECT_EQ(u.updateDate, fb.now);
    ASSERT_TRUE(u.csms);
    const auto& c = (*u.csms)[0];
    EXPECT_EQ(c.code, "MGL01");
    EXPECT_FALSE(c.isEdit);
    EXPECT_EQ(c.skill, "");
    ASSERT_TRUE(c.questions);
    ASSERT_EQ(c.questions->size(), 2u);
    const auto& q1 = (*c.questions)[0];
    const auto& q2 = (*c.questions)[1];
    EXPECT_EQ(q1.key, "zq1");
    // The local file name is the question key written twice plus the extension. The address ends
    // in cat.png, so its base name plays no part.
    EXPECT_EQ(q1.imageName, "zq1zq1.png");
    EXPECT_FALSE(q1.soundName);  // no sound address: no sound file
    EXPECT_DOUBLE_EQ(q1.imageFileSize, 2048);
    EXPECT_EQ(q1.sound, "");
    EXPECT_EQ(q1.updateDate, fb.now);
    EXPECT_EQ(q2.key, "aq2");
    EXPECT_FALSE(q2.imageName);
    EXPECT_EQ(q2.soundName, "aq2aq2.mp3");
    EXPECT_EQ(q2.updateDate, engine::DateTime::fromLocal(2025, 12, 31, 23, 59, 58));
    EXPECT_EQ(q2.description, "");
}

TEST_F(DictionaryDecoder, MissingRequiredKeysFail) {
    // Each row leaves out one required key, named in `missing`. The publisher row shows that an
    // empty string satisfies the rule and only absence fails.
    struct Case {
        const char* op;
        const char* json;
        const char* missing;
    } cases[] = {
        {"proje", R"({"key": "k", "isEdit": "True", "flag": "1"})", "name"},
        {"proje", R"({"name": "n", "isEdit": "True", "flag": "1"})", "key"},
        {"proje", R"({"name": "n", "key": "k", "flag": "1"})", "isEdit"},
        {"proje", R"({"name": "n", "key": "k", "isEdit": "True"})", "flag"},
        {"unit", R"({"description": "d"})", "name"},
        {"publisher", R"({"flag": "1", "isEdit": "True", "mail": "", "name": "", "phone": ""})",
         "web"},
        {"csm",
         R"({"code": "c", "flag": "1", "isEdit": "True", "key": "k", "name": "n", "price": "0"})",
         "skill"},
        {"question", R"({"sound": "s"})", "text"},
    };
    for (const auto& c : cases) {
        auto d = dict(c.json);
        std::string op = c.op;
        try {
            if (op == "proje") fb.parseProje(d);
            if (op == "unit") fb.parseUnit(d);
            if (op == "publisher") fb.parsePublisher(d);
            if (op == "csm") fb.parseCsm(d);
            if (op == "question") fb.parseQuestion(d, "q");
            ADD_FAILURE() << op << " accepted a dictionary without " << c.missing;
        } catch (const fc::ParseError& e) {
            // The error text must contain the missing key, so an error about something else does
            // not pass.
            EXPECT_NE(std::string(e.what()).find(c.missing), std::string::npos) << e.what();
        }
    }
}

TEST_F(DictionaryDecoder, DateRules) {
    // Missing, null and empty give `now` everywhere.
    for (const char* json : {R"({"name": "u"})", R"({"name": "u", "updateDate": null})",
                             R"({"name": "u", "updateDate": ""})"}) {
        EXPECT_EQ(fb.parseUnit(dict(json)).updateDate, fb.now) << json;
        auto qd = dict(json);
        // Adding `text`, the key a question cannot do without, lets the unit dictionary serve for
        // a question too.
        qd["text"] = "t";
        EXPECT_EQ(fb.parseQuestion(qd, "q").updateDate, fb.now) << json;
    }
    // Any other form is an error except in a question, where it gives `now`.
    for (const char* bad : {"2025-06-05T07:08:09", "5.6.2025 07:08:09", "05.06.2025 07:08", "x"}) {
        // Holds the required keys of all four record types at once, so the date is the only thing
        // left that can make a parser throw.
        fc::Dictionary d = dict(R"({"name": "u", "text": "t", "flag": "1", "isEdit": "True",
                                    "mail": "", "phone": "", "web": "", "key": "k"})");
        d["updateDate"] = bad;
        EXPECT_THROW(fb.parseUnit(d), fc::ParseError) << bad;
        EXPECT_THROW(fb.parsePublisher(d), fc::ParseError) << bad;
        EXPECT_THROW(fb.parseProje(d), fc::ParseError) << bad;
        EXPECT_EQ(fb.parseQuestion(d, "q").updateDate, fb.now) << bad;
    }
}

TEST_F(DictionaryDecoder, ValuesThatDoNotReadFail) {
    // In order: a flag word that is neither True nor False, a number with trailing text, a size
    // that is no number, a `units` text cut short, and a unit without a name. The last two show
    // that a fault in the nested text fails the whole project parse.
    const char* cases[] = {
        R"({"name": "n", "key": "k", "isEdit": "yes", "flag": "1"})",
        R"({"name": "n", "key": "k", "isEdit": "True", "flag": "1x"})",
        R"({"name": "n", "key": "k", "isEdit": "True", "flag": "1", "imageFileSize": "big"})",
        R"({"name": "n", "key": "k", "isEdit": "True", "flag": "1", "units": "[{\"name\": "})",
        R"({"name": "n", "key": "k", "isEdit": "True", "flag": "1", "units": "[{\"description\": \"no name\"}]"})",
    };
    for (const char* json : cases) EXPECT_THROW(fb.parseProje(dict(json)), fc::ParseError) << json;
    // Native JSON values are turned into text first, so a bool and a number read as well.
    auto p = fb.parseProje(dict(R"({"name": "n", "key": "k", "isEdit": false, "flag": 4})"));
    EXPECT_FALSE(p.isEdit);
    EXPECT_EQ(p.flag, 4);
    EXPECT_FALSE(p.units);
    ASSERT_TRUE(p.publisher);  // no publisher: an empty one
    EXPECT_FALSE(p.publisher->name);
}
