/*
 * Reads a JSON word list, checks it and builds the catalogue JSON from it, with media addresses
 * and file sizes. readWordList expands word references into self-contained questions and gives up
 * at the first broken rule, so a returned list has passed its checks and the later steps do not
 * repeat them. pictures and sounds map media file names to what each file is made from, and
 * buildCatalogue uses the same name helpers, so both sides agree on the names. An empty string
 * stands for a medium that a question does not have.
 */
#include "tools/sample-content/word_list.h"

#include <fstream>
#include <set>

#include <cctype>
#include <cstdio>

namespace kelime::tools {

namespace {

using json = nlohmann::ordered_json;

// Complete questions each code needs before the menu lets it start, plus the margin its game
// wants (four cards a board, a full drone quiz).
struct CodeRule {
    bool picture;
    bool sound;
    // Compared with the number of questions that have the media the two flags ask for, not with
    // the number of questions.
    std::size_t minimum;
};
const std::map<std::string, CodeRule>& codeRules() {
    // Built once, on the first call, so iterators into it stay valid between calls. The COW01
    // entry, for example, asks for two questions with sound and ignores whether they have
    // pictures.
    static const std::map<std::string, CodeRule> rules = {
        {"MGL01", {true, false, 4}}, {"HWL01", {true, true, 8}}, {"DQQ01", {true, true, 8}},
        {"COW01", {false, true, 2}}, {"KKW01", {true, true, 4}}, {"PGG02", {true, true, 6}},
        {"SR01", {true, true, 4}},   {"PGG01", {true, true, 4}}, {"SWR01", {false, true, 4}},
        {"HSS01", {true, true, 4}},  {"VL01", {true, false, 9}},
    };
    return rules;
}

// A missing key and a value that is not a string both give the fallback. A string that is present
// but empty is returned as it is, so "say": "" keeps a question silent instead of falling back to
// its text.
std::string str(const json& j, const char* key, const std::string& fallback = "") {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : fallback;
}

}  // namespace

// Anything std::isalnum refuses acts as a separator, so an accented letter in UTF-8 breaks a word
// under the default "C" locale. The loop takes unsigned char because the cctype functions are
// undefined for negative values.
std::string slug(const std::string& text) {
    std::string out;
    bool dash = false;
    for (unsigned char c : text) {
        if (std::isalnum(c)) {
            // A separator is only remembered and is written just before the next letter or digit.
            // Runs therefore shrink to one dash and none is left at either end: " It's 3!" gives
            // "it-s-3".
            if (dash && !out.empty()) out += '-';
            out += char(std::tolower(c));
            dash = false;
        } else {
            dash = true;
        }
    }
    return out;
}

// Texts with the same slug share one file: "Cat!" and "cat" both give "cat.mp3".
std::string DemoQuestion::soundName() const {
    return say.empty() ? "" : slug(say) + ".mp3";
}

std::map<std::string, std::string> WordList::pictures() const {
    std::map<std::string, std::string> all;
    for (const auto& u : units)
        for (const auto& a : u.activities)
            for (const auto& q : a.questions)
                if (!q.picture.empty()) all.emplace(q.imageName(), q.picture);
    // The logo's file name comes from the project key, so it does not change when other art is
    // chosen.
    if (!str(project, "logo").empty()) all.emplace(logoImageName(), str(project, "logo"));
    if (!str(publisher, "picture").empty())
        all.emplace(publisherImageName(), str(publisher, "picture"));
    return all;
}

std::map<std::string, std::string> WordList::sounds() const {
    std::map<std::string, std::string> all;
    for (const auto& u : units)
        for (const auto& a : u.activities)
            for (const auto& q : a.questions)
                if (!q.say.empty()) all.emplace(q.soundName(), q.say);
    // emplace keeps the first entry for a name, so where two texts share a file name the earlier
    // one in the list decides what is spoken.
    return all;
}

std::string WordList::publisherImageName() const {
    // The name is used verbatim, not as a slug, which is why readWordList insists that it makes a
    // plain file name.
    return str(publisher, "name") + ".png";
}
std::string WordList::logoImageName() const {
    return slug(str(project, "key")) + "-logo.png";
}

std::string WordList::unitArchiveName(std::size_t index) {
    char buf[32];
    // Index 0 gives "unit-01.zip". Two digits are a minimum, so index 99 gives "unit-100.zip".
    std::snprintf(buf, sizeof buf, "unit-%02zu.zip", index + 1);
    return buf;
}

std::optional<WordList> readWordList(const std::filesystem::path& path, std::string* error) {
    // Lets each check end the read in one statement. The caller may pass a null error when it does
    // not want the reason.
    auto fail = [&](std::string message) -> std::optional<WordList> {
        if (error) *error = path.string() + ": " + message;
        return std::nullopt;
    };
    std::ifstream in(path);
    if (!in) return fail("cannot read");
    json doc;
    try {
        doc = json::parse(in);
    } catch (const json::exception& e) {
        return fail(e.what());
    }
    WordList list;
    // A missing section becomes an empty object, so it is reported by the key and name checks
    // below.
    list.project = doc.value("project", json::object());
    list.publisher = doc.value("publisher", json::object());
    if (str(list.project, "key").empty()) return fail("project.key is missing");
    if (str(list.publisher, "name").empty()) return fail("publisher.name is missing");
    if (!isPlainName(list.publisherImageName()))
        return fail("publisher.name must be a plain file name");
    std::set<std::string> unitNames;
    for (const auto& u : doc.value("units", json::array())) {
        DemoUnit unit;
        unit.name = str(u, "name");
        // A unit without a date of its own takes the project's.
        unit.updateDate = str(u, "updateDate", str(list.project, "updateDate"));
        if (unit.name.empty() || unit.name.find(':') != std::string::npos)
            return fail("a unit name is empty or has \":\"");
        if (!unitNames.insert(unit.name).second) return fail("unit " + unit.name + " twice");
        // Words a unit teaches, looked up by text from its activities.
        std::map<std::string, json> words;
        // If two words have the same text, the later one replaces the earlier.
        for (const auto& w : u.value("words", json::array())) words[str(w, "text")] = w;
        for (const auto& a : u.value("activities", json::array())) {
            DemoActivity act;
            act.key = str(a, "key");
            act.name = str(a, "name");
            act.code = str(a, "code");
            std::string where = unit.name + "/" + act.name;
            if (act.key.empty() || act.name.empty() || act.key.find(':') != std::string::npos ||
                act.name.find(':') != std::string::npos)
                return fail(where + ": key and name must be set and free of \":\"");
            auto rule = codeRules().find(act.code);
            if (rule == codeRules().end()) return fail(where + ": unknown code " + act.code);
            // Referenced words come first, in the order the activity names them, followed by its
            // own questions. This order sets the numbers in the question keys.
            std::vector<json> items;
            if (a.contains("words")) {
                for (const auto& ref : a["words"]) {
                    auto it = words.find(ref.get<std::string>());
                    if (it == words.end()) return fail(where + ": unknown word " + ref.dump());
                    items.push_back(it->second);
                }
            }
            for (const auto& q : a.value("questions", json::array())) items.push_back(q);
            std::size_t complete = 0;
            for (std::size_t i = 0; i < items.size(); ++i) {
                const json& item = items[i];
                DemoQuestion q;
                char key[32];
                // Keys count from 1: the first item of activity "a1" becomes "a1-01". Inserting or
                // moving an item therefore changes the keys of those after it.
                std::snprintf(key, sizeof key, "-%02zu", i + 1);
                q.key = act.key + key;
                q.text = str(item, "text");
                q.picture = str(item, "picture");
                bool hasSound = item.value("sound", true);
                // A question speaks its own text unless "say" gives another one or "sound" is
                // false.
                q.say = hasSound ? str(item, "say", q.text) : "";
                // For HSS01 the description carries the accepted pronunciations, which the speech
                // server later splits at ";".
                q.description = act.code == "HSS01"
                                    ? str(item, "pronunciations", str(item, "description"))
                                    : str(item, "description");
                if (q.text.empty()) return fail(where + ": a question has no text");
                if (!q.picture.empty() && !isPlainName(q.picture))
                    return fail(where + ": bad picture name " + q.picture);
                // Text without a single letter or digit, such as "?!", has an empty slug and would
                // end up as a file called ".mp3".
                if (!q.say.empty() && slug(q.say).empty())
                    return fail(where + ": nothing to say for " + q.text);
                // A medium the rule does not ask for cannot make a question incomplete: a silent
                // question still counts for MGL01.
                bool ok = (!rule->second.picture || !q.picture.empty()) &&
                          (!rule->second.sound || !q.say.empty());
                complete += ok ? 1 : 0;
                // Incomplete questions are kept too; they just do not count towards the minimum.
                act.questions.push_back(std::move(q));
            }
            // Together with the minimum of 9 complete questions below, this means that each VL01
            // question must have a picture.
            if (act.code == "VL01" && act.questions.size() != 9)
                return fail(where + ": VL01 needs exactly 9 questions");
            // Ten HWL01 questions of which three lack sound leave 7 complete, below its 8, so the
            // list is refused.
            if (complete < rule->second.minimum)
                return fail(where + ": " + std::to_string(complete) + " complete questions, " +
                            act.code + " wants " + std::to_string(rule->second.minimum));
            unit.activities.push_back(std::move(act));
        }
        list.units.push_back(std::move(unit));
    }
    if (list.units.empty()) return fail("no units");
    return list;
}

bool isPlainName(const std::string& name) {
    // Both slashes are refused whatever the platform, so a list is accepted or refused alike on
    // each.
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\") == std::string::npos;
}

// sizeOf is called for the logo and the publisher image even if the list names no art for them, so
// it has to cope with those names. For questions it is called only when the medium exists.
json buildCatalogue(const WordList& list, const std::string& baseUrl,
                    const std::function<std::uint64_t(const std::string&)>& sizeOf) {
    auto media = [&](const std::string& name) {
        return name.empty() ? "" : baseUrl + "/media/" + name;
    };
    // Dates the project and publisher records; units, activities and questions carry their unit's
    // date.
    const std::string projectDate = str(list.project, "updateDate");
    json publisher = {
        {"flag", 1},
        {"imageUrl", media(list.publisherImageName())},
        {"imageFileSize", sizeOf(list.publisherImageName())},
        {"isEdit", false},
        {"mail", str(list.publisher, "mail")},
        {"name", str(list.publisher, "name")},
        {"phone", str(list.publisher, "phone")},
        {"web", str(list.publisher, "web")},
        {"key", str(list.publisher, "key")},
        {"updateDate", projectDate},
    };
    json units = json::array();
    for (const auto& u : list.units) {
        json csms = json::array();
        for (const auto& a : u.activities) {
            json questions = json::array();
            for (const auto& q : a.questions) {
                std::string image = q.imageName(), sound = q.soundName();
                // A missing medium shows up as an empty address, size 0 and a null name. The
                // explicit json(nullptr) gives both branches of the conditional the same type.
                questions.push_back({
                    {"key", q.key},
                    {"image", media(image)},
                    {"imageFileSize", image.empty() ? 0 : sizeOf(image)},
                    {"sound", media(sound)},
                    {"soundFileSize", sound.empty() ? 0 : sizeOf(sound)},
                    {"text", q.text},
                    {"description", q.description},
                    {"imageName", image.empty() ? json(nullptr) : json(image)},
                    {"soundName", sound.empty() ? json(nullptr) : json(sound)},
                    {"videoName", ""},
                    {"videoSize", 0},
                    {"videoUrl", ""},
                    {"updateDate", u.updateDate},
                    {"pages", json::array()},
                    {"sounds", json::array()},
                });
            }
            csms.push_back({
                {"code", a.code},
                {"description", ""},
                {"flag", 1},
                {"isEdit", false},
                {"key", a.key},
                {"name", a.name},
                {"price", "0"},
                {"skill", ""},
                {"questions", questions},
                {"updateDate", u.updateDate},
                {"imageUrl", ""},
                {"imageFileSize", 0},
            });
        }
        units.push_back({
            {"csms", csms},
            {"name", u.name},
            {"updateDate", u.updateDate},
            {"description", ""},
            {"imageUrl", ""},
            {"imageFileSize", 0},
        });
    }
    return {
        {"description", str(list.project, "description")},
        {"flag", 1},
        {"isEdit", false},
        {"key", str(list.project, "key")},
        {"name", str(list.project, "name")},
        {"projectLogoUrl", media(list.logoImageName())},
        {"imageFileSize", sizeOf(list.logoImageName())},
        {"publisher", publisher},
        {"units", units},
        {"updateDate", projectDate},
    };
}

}  // namespace kelime::tools
