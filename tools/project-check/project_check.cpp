/*
 * Checks a project directory and can also fetch one from a content server into that layout. A
 * single checker object does the work: it reads the dictionary, goes through the archive list,
 * then parses the catalogue, drops unreadable dates, decodes it with the game's own decoder and
 * walks units, activities and questions. Faults are gathered as findings in one shared report
 * instead of stopping at the first, except where the catalogue itself cannot be used. Fetching
 * comes before checking and leaves its results in the same options object, which the check then
 * reads. The report can be rendered as a text table or as JSON.
 */
#include "tools/project-check/project_check.h"

#include <cctype>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <system_error>

#include "engine/audio/audio_clip.h"
#include "engine/media/media_loader.h"
#include "engine/net/web_request.h"
#include "game/activities/kinds.h"
#include "game/cache/cache_names.h"
#include "game/catalogue/firebase_controller.h"
#include "tools/content-server/dates.h"

namespace kelime::tools {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using fc = game::firebaseController;

namespace {

// Null means the file could not be opened; an empty file gives an empty string, which the callers'
// JSON parse then rejects. Binary mode keeps the bytes as they are on disk.
std::optional<std::string> readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Makes an absent field and an empty one look the same, so callers test for both with empty().
std::string text(const std::optional<std::string>& s) {
    return s.value_or("");
}

// The tests run before the index because operator[] on a const JSON object must not be given a key
// it lacks. A value of another type, such as a number, gives the fallback too.
std::string nameOf(const Json& j, const char* field, const std::string& fallback) {
    if (j.is_object() && j.contains(field) && j[field].is_string())
        return j[field].get<std::string>();
    return fallback;
}

// Narrows a view from both ends and copies only what is left, so a text of nothing but blanks
// gives an empty string.
std::string trimmed(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return std::string(s);
}

// The words of a pronunciation as the recognizer's dictionary writes them: lower case, split at
// blanks, with the punctuation the judge ignores taken off.
std::vector<std::string> dictionaryWords(const std::string& pronunciation) {
    std::vector<std::string> words;
    std::string word;
    // The added blank closes the last word, so the loop needs no flush after it. "Ice cream!"
    // gives "ice" and "cream"; "ice-cream" gives "icecream", since a dropped character does not
    // split.
    for (char c : pronunciation + " ") {
        if (c == ' ' || c == '\t') {
            if (!word.empty()) words.push_back(std::move(word));
            // A moved-from string has no promised content, so it is cleared before the next word
            // is collected.
            word.clear();
        } else if (std::isalnum(static_cast<unsigned char>(c)) || c == '\'' ||
                   static_cast<unsigned char>(c) >= 0x80) {
            // The cast matters: passing a negative char to tolower is undefined, and bytes from
            // 0x80 up, the parts of UTF-8 letters, do reach this line.
            word += char(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    return words;
}

// Holds the state of one check. The methods append to report_, and run() moves that report out at
// the end, so an object serves for a single run.
class Checker {
  public:
    Checker(const fs::path& root, const CheckOptions& options) : root_(root), options_(options) {}

    // The archive check comes before the catalogue is read, so archive faults are reported even
    // when an unusable catalogue ends the run early. The dictionary must be loaded before
    // checkProject, which looks words up in it.
    CheckReport run() {
        loadDictionary();
        checkArchives();
        auto raw = readText(root_ / "catalogue.json");
        if (!raw) {
            add("unreadable", "catalogue.json", "the catalogue is missing or cannot be read");
            return std::move(report_);
        }
        // With exceptions turned off, a syntax error comes back as a discarded value, which the
        // next test turns into a finding.
        Json doc = Json::parse(*raw, nullptr, false);
        if (doc.is_discarded() || !doc.is_object()) {
            add("unreadable", "catalogue.json", "the catalogue is not a JSON object");
            return std::move(report_);
        }
        // Dates first: the game's decoder refuses a whole catalogue over one bad date, so each
        // bad one is reported and dropped, and the rest is still checked.
        checkDates(doc, "project");
        std::string error;
        // Decodes the edited document, not the raw text, so the dates dropped above cannot make
        // the decoder refuse it.
        auto proje = fc::decodeProje(doc.dump(), &error);
        if (!proje) {
            add("unreadable", "catalogue.json", "the game cannot decode the catalogue: " + error);
            return std::move(report_);
        }
        checkProject(*proje);
        return std::move(report_);
    }

  private:
    void loadDictionary() {
        // No dictionary is a note, not a finding, so it does not keep a report from being clean. A
        // dictionary that was named but cannot be opened is a finding.
        if (options_.dictionary.empty()) {
            report_.notes.push_back(
                "no recognizer dictionary given (--dictionary): voice answers' words not looked "
                "up");
            return;
        }
        std::ifstream in(options_.dictionary);
        if (!in) {
            add("unreadable", options_.dictionary.string(), "the dictionary cannot be read");
            return;
        }
        // From here on the optional is set, even if no word follows. checkVoiceAnswer looks words
        // up only when it is set.
        dictionary_.emplace();
        for (std::string line; std::getline(in, line);) {
            // Keeps the text before the first blank, then cuts at "(", so "read(2) R EH D" adds
            // "read" and the set merges it with the main entry. A line starting with a blank gives
            // an empty word and is skipped.
            std::string word = line.substr(0, line.find_first_of(" \t"));
            if (auto paren = word.find('('); paren != std::string::npos) word.resize(paren);
            if (!word.empty()) dictionary_->insert(word);
        }
    }

    // A voice answer the pupil can never give: nothing to say, an empty alternative, or a word
    // the on-device recognizer cannot hear because its dictionary lacks it.
    void checkVoiceAnswer(const fc::questionsModel& q, const std::string& where) {
        // The list is never empty, because the trimmed answer text is added last whatever the
        // description holds. That makes back() valid, and it is the answer text itself that is
        // tested here.
        const auto list = acceptedPronunciations(q.text, q.description);
        if (list.back().empty()) {
            add("no-pronunciation", where, "the voice answer has no text to say");
            return;
        }
        // Stops before the last entry, which was tested above. The pieces of the description
        // arrive untrimmed, so a piece of blanks counts as empty: "cat; ;kitty" gives one finding.
        for (size_t i = 0; i + 1 < list.size(); ++i)
            if (trimmed(list[i]).empty())
                add("no-pronunciation", where,
                    "the description holds an empty pronunciation between its \";\"");
        if (!dictionary_) return;
        // A set, so a word that occurs in several alternatives is reported once per question, in
        // sorted order.
        std::set<std::string> missing;
        for (const auto& p : list)
            for (const auto& w : dictionaryWords(p))
                if (!dictionary_->count(w)) missing.insert(w);
        for (const auto& w : missing)
            add("unknown-word", where,
                "the recognizer's dictionary has no \"" + w + "\": it can never be heard");
    }

    // The one place findings are added; they keep the order in which the checks ran.
    void add(std::string kind, std::string where, std::string message) {
        report_.findings.push_back({std::move(kind), std::move(where), std::move(message)});
    }

    // Sets drop only for a value that is not a string or does not parse. A future date is reported
    // but kept, since it still decodes.
    void checkDate(const Json& value, const std::string& where, bool& drop) {
        drop = false;
        std::optional<engine::DateTime> d;
        if (value.is_string()) d = engine::DateTime::parse(value.get<std::string>());
        if (!d) {
            add("bad-date", where, "updateDate does not read: " + value.dump());
            drop = true;
        } else if (*d > options_.now) {
            // Reached only when parsing succeeded, so the value is known to be a string and get
            // cannot throw.
            add("future-date", where, "updateDate is in the future: " + value.get<std::string>());
        }
    }

    // Walks the raw JSON and removes unreadable updateDate fields in place, which is why it takes
    // a mutable reference. It goes down through arrays and the publisher object; values that are
    // neither array nor object end the recursion.
    void checkDates(Json& j, const std::string& where) {
        if (j.is_array()) {
            for (auto& e : j) checkDates(e, where);
            return;
        }
        if (!j.is_object()) return;
        if (auto it = j.find("updateDate"); it != j.end()) {
            bool drop = false;
            checkDate(*it, where, drop);
            // Erasing comes before the loop over the members below. In an ordered object it shifts
            // the later members, so doing it during that loop would invalidate the iteration.
            if (drop) j.erase(it);
        }
        for (auto& [k, v] : j.items()) {
            if (!v.is_array()) continue;
            for (auto& e : v) {
                // Builds the same "unit/activity/question" path the later checks use. The project
                // level adds no prefix: a unit "Animals" with activity "Listen" and question "q1"
                // gives "Animals/Listen/q1". Elements of other arrays are reported under their
                // parent's path.
                std::string child = where == "project" ? "" : where + "/";
                if (k == "units")
                    child += nameOf(e, "name", "?");
                else if (k == "csms")
                    child += nameOf(e, "name", "?");
                else if (k == "questions")
                    child += nameOf(e, "key", "?");
                else
                    child = where;
                checkDates(e, child.empty() ? where : child);
            }
        }
        if (auto it = j.find("publisher"); it != j.end()) checkDates(*it, "publisher");
    }

    // For a fetched project only names are known, so this looks at the name and at repeats, not at
    // files or dates. A refused name is not remembered, so each time it is listed it is reported
    // as refused.
    void checkListedArchives(const std::vector<std::string>& names) {
        std::set<std::string> seen;
        for (const auto& file : names) {
            std::string where = "reply/" + file;
            if (!game::isMediaFileName(file))
                add("refused-name", where, "the game refuses this archive name");
            else if (!seen.insert(file).second)
                add("duplicate-key", where, "the archive is listed twice");
        }
    }

    void checkArchives() {
        // The list being set is what selects this branch, not its having entries: a server that
        // listed no archives must not send the check to archives.json.
        if (options_.listedArchives) return checkListedArchives(*options_.listedArchives);
        auto raw = readText(root_ / "archives.json");
        if (!raw) {
            add("unreadable", "archives.json", "the archive list is missing or cannot be read");
            return;
        }
        Json doc = Json::parse(*raw, nullptr, false);
        if (doc.is_discarded() || !doc.is_object() || !doc.contains("archives") ||
            !doc["archives"].is_array()) {
            add("unreadable", "archives.json", "the archive list has no \"archives\" array");
            return;
        }
        std::set<std::string> seen;
        for (const Json& a : doc["archives"]) {
            std::string file = nameOf(a, "file", "");
            std::string where = "archives.json/" + file;
            if (!game::isMediaFileName(file)) {
                add("refused-name", where, "the game refuses this archive name");
                // Leaves the entry before its name is joined to a path, so the disk is only asked
                // about names the game accepts.
                continue;
            }
            // A repeated archive is still checked for its file and date, unlike a refused one.
            if (!seen.insert(file).second)
                add("duplicate-key", where, "the archive is listed twice");
            std::error_code ec;
            if (!fs::is_regular_file(root_ / "archives" / file, ec))
                add("missing-archive", where, "archives/" + file + " does not exist");
            // The order of the tests matters: the key must be known to exist and to hold a string
            // before it is read. An entry that fails here gets one bad-date finding and skips the
            // future check.
            if (!a.contains("updateDate") || !a["updateDate"].is_string() ||
                !parseIsoDate(a["updateDate"].get<std::string>())) {
                add("bad-date", where, "the archive's updateDate does not read");
            } else {
                // The flag is required by checkDate but unused here, as nothing is removed from
                // the archive list.
                bool drop = false;
                checkDate(a["updateDate"], where, drop);
            }
        }
    }

    // True when the named file is usable by the game: a name it accepts, present, within the
    // download limit, and decoded by the game's own loaders.
    bool checkMedia(const std::optional<std::string>& name, bool picture,
                    const std::string& where) {
        // An absent name gives false without a finding, because whether the question needs that
        // medium is for the activity kind to decide in checkActivity.
        if (!name || name->empty()) return false;
        // The first use of a file settles the result for later ones. If ten questions name the
        // same missing picture, one finding is written, under the first question, while all ten
        // get false.
        if (auto it = media_.find(*name); it != media_.end()) return it->second;
        bool ok = inspectMedia(*name, picture, where);
        media_[*name] = ok;
        return ok;
    }

    // Runs from the cheapest test to the dearest and stops at the first failure, so a file gets at
    // most one finding.
    bool inspectMedia(const std::string& name, bool picture, const std::string& where) {
        if (!game::isMediaFileName(name)) {
            add("refused-name", where, "the game refuses the file name \"" + name + "\"");
            return false;
        }
        // Asked before the disk, so a download that failed is reported with the reason
        // fetchProject recorded and not as a file that does not exist.
        if (auto it = options_.mediaFaults.find(name); it != options_.mediaFaults.end()) {
            add(it->second.first, where, it->second.second);
            return false;
        }
        fs::path path = root_ / "media" / name;
        std::error_code ec;
        if (!fs::is_regular_file(path, ec)) {
            add("missing-media", where, "media/" + name + " does not exist");
            return false;
        }
        auto size = fs::file_size(path, ec);
        // A file of exactly the limit passes. With the default of 32 MiB, 33554432 bytes are
        // accepted and 33554433 are not.
        if (ec || size > options_.maxMediaBytes) {
            add("oversized-media", where,
                "media/" + name + " is larger than the game downloads (" +
                    std::to_string(options_.maxMediaBytes) + " bytes)");
            return false;
        }
        std::string error;
        // Decodes the file in full and keeps only whether it worked; the decoded picture or sound
        // is released at once.
        bool decoded = picture ? bool(engine::MediaLoader::decodePicture(path.string(), error))
                               : bool(engine::AudioClip::loadFile(path.string(), error));
        if (!decoded) {
            add("undecodable-media", where, "media/" + name + ": " + error);
            return false;
        }
        return true;
    }

    static bool hasColon(const std::optional<std::string>& s) {
        return s && s->find(':') != std::string::npos;
    }

    void checkProject(const fc::projeModel& proje) {
        if (!proje.units || proje.units->empty()) {
            add("no-units", "project", "the project has no units");
            return;
        }
        // Names must be unique because they begin the paths in the findings. Two units without a
        // name are reported as missing names and also as duplicates of the empty name.
        std::set<std::string> unitNames;
        for (const auto& unit : *proje.units) {
            std::string u = text(unit.name);
            if (u.empty()) add("missing-name", "project", "a unit has no name");
            if (!unitNames.insert(u).second)
                add("duplicate-key", u, "two units have the name \"" + u + "\"");
            if (hasColon(unit.name)) add("menu-name", u, "a unit name with \":\" breaks the menu");
            if (!unit.csms) continue;
            // Made anew for each unit, so the same activity key may occur in two different units.
            std::set<std::string> activityKeys;
            for (const auto& act : *unit.csms) checkActivity(u, act, activityKeys);
        }
    }

    // Adds one row to the report for each activity, even one with an unknown code. The reason
    // decides canStart: findings about keys, names or single media files do not by themselves stop
    // an activity from starting.
    void checkActivity(const std::string& unit, const fc::csmModel& act,
                       std::set<std::string>& activityKeys) {
        ActivityReport r;
        r.unit = unit;
        r.name = text(act.name);
        r.key = text(act.key);
        r.code = text(act.code);
        r.questions = act.questions ? int(act.questions->size()) : 0;
        std::string where = unit + "/" + r.name;
        if (r.key.empty()) add("missing-key", where, "the activity has no key");
        if (!activityKeys.insert(r.key).second)
            add("duplicate-key", where,
                "two activities of the unit have the key \"" + r.key + "\"");
        if (hasColon(act.name) || hasColon(act.key))
            add("menu-name", where, "an activity name or key with \":\" breaks the menu");

        const game::ActivityKind* kind = game::findActivityKind(r.code);
        std::set<std::string> questionKeys;
        if (act.questions) {
            for (const auto& q : *act.questions) {
                std::string qk = text(q.key);
                std::string qwhere = where + "/" + qk;
                // Questions without a key are left out of the comparison, so several of them do
                // not count as duplicates of each other.
                if (!qk.empty() && !questionKeys.insert(qk).second)
                    add("duplicate-key", qwhere, "two questions of the activity have this key");
                if (r.code == "HSS01") checkVoiceAnswer(q, qwhere);
                // Both media are checked before the kind is asked, so a bad sound is reported even
                // when the picture has already failed or the code is unknown.
                bool picture = checkMedia(q.imageName, true, qwhere);
                bool sound = checkMedia(q.soundName, false, qwhere);
                if (kind && kind->complete(q) && kind->keeps(picture, sound, q.text)) ++r.playable;
            }
        }
        if (!kind) {
            r.reason = "unknown activity code \"" + r.code + "\"";
            add("unknown-code", where, r.reason);
        } else {
            r.minimum = kind->minimumToPlay;
            int counted = kind->countComplete(act);
            // An exact count of 0 means the kind has no such rule. The three tests go from
            // structure to content to media, and only the first to fail gives the reason. With a
            // minimum of 4, 3 complete questions fail the second test; 5 complete ones with 3
            // playable pass it and fail the third.
            if (kind->exactQuestionCount > 0 && r.questions != kind->exactQuestionCount) {
                r.reason = r.code + " needs exactly " + std::to_string(kind->exactQuestionCount) +
                           " questions, it has " + std::to_string(r.questions);
                add("exact-count", where, r.reason);
            } else if (counted < kind->minimumToPlay) {
                r.reason = std::to_string(counted) + " complete questions, " + r.code +
                           " needs at least " + std::to_string(kind->minimumToPlay);
                add("too-few-questions", where, r.reason);
            } else if (r.playable < kind->minimumToPlay) {
                r.reason = std::to_string(r.playable) + " questions with usable media, " + r.code +
                           " needs at least " + std::to_string(kind->minimumToPlay);
                add("too-few-questions", where, r.reason);
            }
        }
        // Derived from the reason alone, so a new rule that should block an activity has to set
        // r.reason and not just add a finding.
        r.canStart = r.reason.empty();
        report_.activities.push_back(std::move(r));
    }

    fs::path root_;
    CheckOptions options_;
    CheckReport report_;
    // Result per media file name, filled by checkMedia.
    std::map<std::string, bool> media_;
    // Null when no dictionary was given or it could not be opened; the word lookup is then
    // skipped.
    std::optional<std::set<std::string>> dictionary_;
};

}  // namespace

std::vector<std::string> acceptedPronunciations(const std::optional<std::string>& text,
                                                const std::optional<std::string>& description) {
    std::vector<std::string> list;
    const std::string d = description.value_or("");
    // Blanks alone count as no description, but a lone ";" does not: it yields two empty pieces,
    // which checkVoiceAnswer reports.
    if (!trimmed(d).empty()) {
        size_t start = 0;
        // Pieces are kept as written, empty ones included, so that the checker can see them.
        // "cat;;kitty" with the text " cat " gives "cat", "", "kitty", "cat".
        for (size_t semi; (semi = d.find(';', start)) != std::string::npos; start = semi + 1)
            list.push_back(d.substr(start, semi - start));
        list.push_back(d.substr(start));
    }
    list.push_back(trimmed(text.value_or("")));
    return list;
}

fs::path defaultDictionary() {
    const fs::path p = "/usr/share/pocketsphinx/model/en-us/cmudict-en-us.dict";
    // The error code keeps a path that cannot be examined from throwing; it counts as absent, and
    // an empty path later leads to the note that words were not looked up.
    std::error_code ec;
    return fs::is_regular_file(p, ec) ? p : fs::path();
}

bool CheckReport::clean() const {
    // Notes are left out on purpose of this rule: a skipped check does not make the result false.
    if (!findings.empty()) return false;
    for (const auto& a : activities)
        if (!a.canStart) return false;
    return true;
}

CheckReport checkProject(const fs::path& root, const CheckOptions& options) {
    return Checker(root, options).run();
}

bool fetchProject(const std::string& baseUrl, const std::string& projectId, const fs::path& into,
                  CheckOptions& options, std::string* error) {
    // Closing slashes are taken off because the request path below starts with its own.
    std::string base = baseUrl;
    while (!base.empty() && base.back() == '/') base.pop_back();
    auto req = engine::WebRequest::post(base + "/api/values/getData?projectId=" + projectId +
                                            "&lastUpdateDate=01.01.0001 00:00:00&firstDownload=1",
                                        "", "application/json");
    // The cast comes before the shift so that it is done in 64 bits. The cap is 64 MiB, 67108864
    // bytes.
    req->setConnectTimeout(10).setTimeout(60).setMaxBodyBytes(std::int64_t(64) << 20);
    if (!req->perform()) {
        *error = "the catalogue request failed: " + req->error();
        return false;
    }
    // The reply is nested: an outer envelope tells whether the request succeeded and carries a
    // text, that text decodes to the payload, and the payload holds the catalogue as a further
    // JSON text.
    auto envelope = fc::decodeCevap(req->body(), error);
    if (!envelope) return false;
    if (!envelope->sonuc || !envelope->ek.present) {
        *error = "the server refused the project";
        return false;
    }
    auto payload = fc::decodeResponse(envelope->ek.text, error);
    if (!payload) return false;
    if (!payload->projeJson) {
        *error = "the reply has no catalogue";
        return false;
    }
    std::error_code ec;
    // Creates the target directory along with its media folder. The error is not read here,
    // because a directory that could not be made shows up as a failure to write the catalogue just
    // below.
    fs::create_directories(into / "media", ec);
    if (std::ofstream out(into / "catalogue.json", std::ios::binary);
        !(out << *payload->projeJson)) {
        *error = "cannot write " + (into / "catalogue.json").string();
        return false;
    }
    // Set even if the payload names no archives, so that the check uses this list; no
    // archives.json is written here.
    options.listedArchives.emplace();
    for (const auto& f : payload->downloadFiles) {
        std::string url = f.url.value_or("");
        // Keeps what follows the last slash: "/files/unit1.zip" gives "unit1.zip". Without a slash
        // the search returns npos, and adding 1 wraps to 0, which keeps the whole text.
        options.listedArchives->push_back(url.substr(url.find_last_of('/') + 1));
    }
    // Every picture and sound once, by the name the game stores it under; a catalogue that does
    // not decode is left for checkProject to report.
    auto proje = fc::decodeProje(*payload->projeJson);
    if (!proje || !proje->units) return true;
    // Keyed by file name, so a picture shared by several questions is fetched once; emplace keeps
    // the first URL seen for a name.
    std::map<std::string, std::string> wanted;
    for (const auto& u : *proje->units)
        for (const auto& a : u.csms.value_or(std::vector<fc::csmModel>{}))
            for (const auto& q : a.questions.value_or(std::vector<fc::questionsModel>{})) {
                if (q.imageName && q.image) wanted.emplace(*q.imageName, *q.image);
                if (q.soundName && q.sound) wanted.emplace(*q.soundName, *q.sound);
            }
    for (const auto& [name, url] : wanted) {
        // The name becomes part of a path below, so a refused one is neither fetched nor written.
        // checkProject reports it when it meets the question.
        if (!game::isMediaFileName(name)) continue;
        auto get = engine::WebRequest::get(url);
        get->setConnectTimeout(10).setTimeout(120).setMaxBodyBytes(
            std::int64_t(options.maxMediaBytes));
        if (!get->perform()) {
            // A failed download does not end the fetch. Its kind and message are stored under the
            // file name, and inspectMedia turns them into a finding at the question that uses the
            // file.
            if (get->tooLarge())
                options.mediaFaults[name] = {"oversized-media",
                                             name + " is larger than the game downloads"};
            else
                options.mediaFaults[name] = {"missing-media",
                                             name + " cannot be fetched: " + get->error()};
            continue;
        }
        std::ofstream out(into / "media" / name, std::ios::binary);
        out << get->body();
    }
    return true;
}

std::string formatTable(const CheckReport& report) {
    std::ostringstream out;
    out << "unit | activity | code | questions | playable | status\n";
    // Rows follow the order of the catalogue, since activities were added while walking it.
    for (const auto& a : report.activities) {
        out << a.unit << " | " << a.name << " | " << a.code << " | " << a.questions << " | "
            << a.playable << " | " << (a.canStart ? "starts" : "does not start: " + a.reason)
            << "\n";
    }
    for (const auto& n : report.notes) out << "note: " << n << "\n";
    if (report.findings.empty()) {
        out << "no faults found\n";
    } else {
        out << report.findings.size() << " fault(s):\n";
        for (const auto& f : report.findings)
            out << "  " << f.kind << "  " << f.where << ": " << f.message << "\n";
    }
    return out.str();
}

nlohmann::json toJson(const CheckReport& report) {
    nlohmann::json j;
    j["clean"] = report.clean();
    // Set to an array first, so a report without activities gives [] and not null. The same goes
    // for the findings below.
    j["activities"] = nlohmann::json::array();
    for (const auto& a : report.activities)
        j["activities"].push_back({{"unit", a.unit},
                                   {"name", a.name},
                                   {"key", a.key},
                                   {"code", a.code},
                                   {"questions", a.questions},
                                   {"playable", a.playable},
                                   {"minimum", a.minimum},
                                   {"canStart", a.canStart},
                                   {"reason", a.reason}});
    j["notes"] = report.notes;
    j["findings"] = nlohmann::json::array();
    for (const auto& f : report.findings)
        j["findings"].push_back({{"kind", f.kind}, {"where", f.where}, {"message", f.message}});
    return j;
}

}  // namespace kelime::tools
