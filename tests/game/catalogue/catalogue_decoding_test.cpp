/*
 * Checks how a server reply becomes a catalogue tree of units, activities and questions. Decoding
 * goes inwards: decodeCevap opens the envelope, decodeResponse reads the payload text in it, and
 * decodeProje reads the catalogue text inside that. Absent and null values turn into null, empty
 * or default members, while a value of the wrong kind fails the whole decode and reports where it
 * was. The last test decodes the demo catalogue when the build directory has one.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "game/catalogue/firebase_controller.h"

using game::firebaseController;
using fc = firebaseController;

namespace {

// Holds the awkward inputs together: unknown keys at two levels, null and empty texts, dates with
// Z, with an offset and with no zone, and two activities sharing code and name.
const char* kCatalogue = R"({
  "description": "d", "flag": 3, "isEdit": true, "key": "p1", "name": "Proje",
  "projectLogoUrl": "http://h/logo.png", "imageFileSize": 12.5, "somethingNew": {"a": [1, 2]},
  "publisher": {"name": "Yayın", "imageUrl": "http://h/pub.png", "imageFileSize": 99,
                "updateDate": "2025-09-01T09:00:00Z"},
  "units": [
    {"name": "Hayvanlar", "updateDate": "2025-09-01T09:00:00", "csms": [
      {"code": "MGL01", "key": "a1", "name": "Kart", "questions": [
        {"key": "q1", "text": "cat", "image": "http://h/cat.png", "imageName": "cat.png",
         "sound": "", "imageFileSize": 100, "updateDate": "2025-09-02T10:30:00.250+03:00"},
        {"key": "q2", "text": "dog", "image": "", "imageName": null,
         "pages": [{"imageName": "p.png", "imageSize": 5}], "sounds": [], "extra": 1}
      ]},
      {"code": "MGL01", "key": "a2", "name": "Kart"}
    ]},
    {"name": "Boş"}
  ],
  "updateDate": "2025-09-03T00:00:00Z"
})";

}  // namespace

TEST(CatalogueDecoding, FillsTheTreeIgnoringUnknownKeysAndKeepingDefaults) {
    std::string err;
    auto p = fc::decodeProje(kCatalogue, &err);
    ASSERT_TRUE(p) << err;
    EXPECT_EQ(p->name, "Proje");
    EXPECT_EQ(p->flag, 3);
    EXPECT_TRUE(p->isEdit);
    EXPECT_DOUBLE_EQ(p->imageFileSize, 12.5);
    EXPECT_EQ(p->updateDate, engine::DateTime::fromUtc(2025, 9, 3));
    ASSERT_TRUE(p->publisher);
    EXPECT_EQ(p->publisher->name, "Yayın");
    EXPECT_FALSE(p->publisher->mail);  // missing text stays null
    EXPECT_EQ(p->publisher->flag, 0);
    EXPECT_EQ(p->publisher->updateDate, engine::DateTime::fromUtc(2025, 9, 1, 9));

    // ASSERT rather than EXPECT, because the lines below dereference the list.
    ASSERT_TRUE(p->units);
    ASSERT_EQ(p->units->size(), 2u);
    const auto& u = (*p->units)[0];
    EXPECT_EQ(u.updateDate, engine::DateTime::fromLocal(2025, 9, 1, 9));  // no zone: local time
    ASSERT_TRUE(u.csms);
    ASSERT_EQ(u.csms->size(), 2u);
    // Same name, different key: two activities.
    EXPECT_EQ((*u.csms)[0].name, (*u.csms)[1].name);
    EXPECT_NE((*u.csms)[0].key, (*u.csms)[1].key);
    EXPECT_FALSE((*u.csms)[1].questions);  // no key: null list
    EXPECT_FALSE((*p->units)[1].csms);

    // Refers into the tree owned by `p`, which has to stay alive while it is used.
    const auto& qs = *(*u.csms)[0].questions;
    ASSERT_EQ(qs.size(), 2u);
    EXPECT_EQ(qs[0].imageName, "cat.png");
    // An empty text is kept as a value; only a missing or null one gives a null member, as with
    // soundName below.
    EXPECT_EQ(qs[0].sound, "");
    EXPECT_FALSE(qs[0].soundName);
    // 10:30 at +03:00 is 07:30 UTC, and the fraction .250 becomes 250 ms.
    EXPECT_EQ(qs[0].updateDate, engine::DateTime::fromUtc(2025, 9, 2, 7, 30, 0, 250));
    EXPECT_TRUE(qs[0].pages.empty());  // missing lists of a question are empty, not null
    EXPECT_TRUE(qs[0].sounds.empty());
    // A default date sorts before a real one, so a record without a date compares as older.
    EXPECT_EQ(qs[0].updateDate > engine::DateTime(), true);
    EXPECT_EQ(qs[1].image, "");
    EXPECT_FALSE(qs[1].imageName);  // null: no picture
    ASSERT_EQ(qs[1].pages.size(), 1u);
    EXPECT_EQ(qs[1].pages[0].imageName, "p.png");
    EXPECT_EQ(qs[1].updateDate, engine::DateTime());  // missing date: the record's default
}

// A missing list is null here, unlike "units": [], which gives a list that is present and empty.
TEST(CatalogueDecoding, ProjectWithoutUnitsLeavesTheListNull) {
    auto p = fc::decodeProje(R"({"name": "x"})");
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->units);
    EXPECT_FALSE(p->publisher);
}

// Nothing is converted: the text "3" is refused for an int. The path names each list index on the
// way down, so the bad value can be found in a large catalogue.
TEST(CatalogueDecoding, WrongKindsAndBrokenTextFailWithThePath) {
    struct Case {
        const char* json;
        const char* errorPart;
    } cases[] = {
        {R"({"units": [{"csms": [{"questions": [{"text": 5}]}]}]})",
         "projeJson.units[0].csms[0].questions[0].text: expected string"},
        {R"({"flag": "3"})", "flag: expected int"},
        {R"({"updateDate": "yesterday"})", "updateDate"},
        {R"({"name": "x")", "invalid JSON"},
        {R"([1, 2])", "expected object"},
    };
    for (const auto& c : cases) {
        std::string err;
        EXPECT_FALSE(fc::decodeProje(c.json, &err)) << c.json;
        // Looks for a part of the message only, so the wording around it may change.
        EXPECT_NE(err.find(c.errorPart), std::string::npos) << c.json << " -> " << err;
    }
}

TEST(CatalogueDecoding, EnvelopeCarriesThePayloadAsObjectOrAsText) {
    // The catalogue is itself a JSON string inside the payload, hence the escaped quotes. The
    // total of 5000000000 is above 4294967295, so it fits only a 64-bit member.
    const std::string payload =
        R"({"projeJson": "{\"name\":\"P\",\"units\":[]}", "downloadFiles": [{"url": "~/a.zip", "size": 10}],
            "totalSize": 5000000000, "SpeechApiSelect": 2, "unknown": true})";
    // Assigning a std::string makes a JSON string value and does not parse it; dump() below then
    // adds the quotes and escapes.
    nlohmann::json asText = payload;  // the payload sent as a JSON string
    // The second form also puts "sonuc" after "ek", so the decoder may not rely on member order.
    const std::string envelopes[] = {
        R"({"sonuc": true, "mesaj": "k", "ek": )" + payload + "}",
        R"({"mesaj": "k", "ek": )" + asText.dump() + R"(, "sonuc": true})",
    };
    for (const auto& env : envelopes) {
        std::string err;
        auto c = fc::decodeCevap(env, &err);
        ASSERT_TRUE(c) << err;
        EXPECT_TRUE(c->sonuc);
        EXPECT_EQ(c->mesaj, "k");
        // Both forms arrive as text in `ek`, so one call decodes either.
        auto r = fc::decodeResponse(c->ek.text, &err);
        ASSERT_TRUE(r) << err;
        EXPECT_EQ(r->projeJson, R"({"name":"P","units":[]})");
        ASSERT_EQ(r->downloadFiles.size(), 1u);
        EXPECT_EQ(r->downloadFiles[0].url, "~/a.zip");
        EXPECT_EQ(r->totalSize, 5000000000LL);
        EXPECT_EQ(r->SpeechApiSelect, 2);
        auto p = fc::decodeProje(*r->projeJson, &err);
        ASSERT_TRUE(p) << err;
        EXPECT_TRUE(p->units && p->units->empty());
    }
    // A refusal is a valid envelope and decodes without error. Callers have to look at `sonuc` and
    // `ek.present` before decoding the payload.
    auto refused = fc::decodeCevap(R"({"sonuc": false, "mesaj": null, "ek": null})");
    ASSERT_TRUE(refused);
    EXPECT_FALSE(refused->sonuc);
    EXPECT_FALSE(refused->mesaj);
    EXPECT_FALSE(refused->ek.present);
}

TEST(CatalogueDecoding, DemoCatalogueDecodes) {
    std::ifstream in(std::string(KELIME_BINARY_DIR) + "/content/catalogue.json");
    // The catalogue comes from building the demo project, so its absence skips the test instead of
    // failing it.
    if (!in) GTEST_SKIP() << "demo project not built in this build directory";
    std::stringstream ss;
    ss << in.rdbuf();
    std::string err;
    auto p = fc::decodeProje(ss.str(), &err);
    ASSERT_TRUE(p) << err;
    ASSERT_TRUE(p->units);
    EXPECT_GE(p->units->size(), 4u);
    for (const auto& u : *p->units) {
        ASSERT_TRUE(u.csms);
        for (const auto& c : *u.csms) {
            ASSERT_TRUE(c.questions) << *c.name;
            // A question without a date decodes to the default without any error, so only this
            // comparison would reveal one in the demo content.
            for (const auto& q : *c.questions) EXPECT_NE(q.updateDate, engine::DateTime());
        }
    }
}
