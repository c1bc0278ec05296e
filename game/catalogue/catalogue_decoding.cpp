// The two decoders of the catalogue: the fast JSON path used at every start, and the decoder from
// key-to-value dictionaries.
#include <cctype>
#include <charconv>

#include "engine/core/log.h"
#include "engine/json/json_depth.h"
#include "engine/json/json_reader.h"
#include "game/catalogue/firebase_controller.h"

namespace game {

using fc = firebaseController;

// Starts as an empty project, not nullopt, so code that runs before any load finds a slot with
// null `units`.
std::optional<fc::projeModel> fc::proje = fc::projeModel{};
std::optional<fc::AppResponseClass> fc::response;

std::optional<fc::projeModel> fc::decodeProje(std::string_view json, std::string* error) {
    return engine::json::decodeAs<projeModel>(json, error, "projeJson");
}

std::optional<fc::CevapModel> fc::decodeCevap(std::string_view json, std::string* error) {
    return engine::json::decodeAs<CevapModel>(json, error, "reply");
}

std::optional<fc::AppResponseClass> fc::decodeResponse(std::string_view json, std::string* error) {
    return engine::json::decodeAs<AppResponseClass>(json, error, "ek");
}

std::optional<fc::projeModel> fc::decodeProjeInPlace(std::string& json, std::string* error) {
    return engine::json::decodeAsInPlace<projeModel>(json, error, "projeJson");
}

std::optional<fc::AppResponseClass> fc::decodeResponseInPlace(std::string& json,
                                                              std::string* error) {
    return engine::json::decodeAsInPlace<AppResponseClass>(json, error, "ek");
}

namespace {

using Json = nlohmann::ordered_json;

// Gives the text the field readers work on: a string yields its content without quotes, true
// yields "True", and numbers, arrays and objects yield their JSON form, so 3 becomes "3". Null
// yields nullopt, which stays distinct from an empty string.
std::optional<std::string> textOf(const Json& v) {
    switch (v.type()) {
        case Json::value_t::null:
        case Json::value_t::discarded:
            return std::nullopt;
        case Json::value_t::string:
            return v.get<std::string>();
        case Json::value_t::boolean:
            // The dictionaries come from a writer that spells its flags this way.
            return v.get<bool>() ? "True" : "False";
        default:
            return v.dump();
    }
}

// Typed access to one dictionary for the parse methods; a refused value becomes a ParseError
// naming `op` and the key. It holds references to the dictionary and to `now`, so it must not
// outlive either.
struct Reader {
    const fc::Dictionary& d;
    const char* op;
    const engine::DateTime& now;

    // Being [[noreturn]], it ends the caller's path: `required` dereferences `v` right after
    // calling it for a null pointer. A message reads: parseCsm: "flag" is missing.
    [[noreturn]] void error(std::string_view key, std::string_view what) const {
        throw fc::ParseError(std::string(op) + ": \"" + std::string(key) + "\" " +
                             std::string(what));
    }

    const Json* find(std::string_view key) const {
        auto it = d.find(key);
        return it == d.end() ? nullptr : &it->second;
    }

    // Only the key has to be there. A null value passes as nullopt, so required texts can still be
    // null in the records, while requiredInt and requiredFlag refuse it.
    std::optional<std::string> required(std::string_view key) const {
        const Json* v = find(key);
        if (!v) error(key, "is missing");
        return textOf(*v);
    }

    // Missing and null both become "", so the result always holds a string; parseQuestion relies
    // on that when it dereferences `image` and `sound`.
    std::string optionalText(std::string_view key) const {
        const Json* v = find(key);
        if (!v) return "";
        return textOf(*v).value_or("");
    }

    int intValue(std::string_view key, const std::optional<std::string>& text) const {
        int n = 0;
        if (!text || text->empty()) error(key, "is not a decimal number");
        auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), n);
        // from_chars stops at the first character it cannot use, so the end is checked too: "12"
        // gives 12, while "12a" and "2.0" are refused, as is a number too large for int.
        if (ec != std::errc() || end != text->data() + text->size())
            error(key, "is not a decimal number: " + *text);
        return n;
    }

    // Takes fractions and exponents with a decimal point whatever the locale: "1.5e3" gives 1500,
    // while "1,5" is refused.
    double numberValue(std::string_view key, const std::optional<std::string>& text) const {
        double n = 0;
        if (!text || text->empty()) error(key, "is not a decimal number");
        auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), n);
        if (ec != std::errc() || end != text->data() + text->size())
            error(key, "is not a decimal number: " + *text);
        return n;
    }

    bool flagValue(std::string_view key, const std::optional<std::string>& text) const {
        auto lower = [](std::string s) {
            // The cast matters: tolower is undefined for a negative char, which a non-ASCII byte
            // can be.
            for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
            return s;
        };
        if (text) {
            std::string t = lower(*text);
            if (t == "true") return true;
            if (t == "false") return false;
        }
        error(key, "is not True or False");
    }

    int requiredInt(std::string_view key) const { return intValue(key, required(key)); }
    bool requiredFlag(std::string_view key) const { return flagValue(key, required(key)); }

    // Missing and null count as 0, but an empty string is neither, so it reaches numberValue and
    // throws.
    double optionalNumber(std::string_view key) const {
        const Json* v = find(key);
        if (!v || v->is_null()) return 0;
        return numberValue(key, textOf(*v));
    }

    /// `updateDate`: missing, null or empty gives `now`; otherwise the program's exact form.
    engine::DateTime date(bool lenient) const {
        const Json* v = find("updateDate");
        std::optional<std::string> text = v ? textOf(*v) : std::nullopt;
        if (!text || text->empty()) return now;
        if (auto parsed = engine::DateTime::parseProgramForm(*text)) return *parsed;
        // Only parseQuestion asks for leniency; for a project, unit or publisher an unreadable
        // date stops the whole parse.
        if (lenient) return now;
        error("updateDate", "is not in the form dd.MM.yyyy HH:mm:ss: " + *text);
    }

    /// Nested JSON text of `key`, parsed; null when the key is missing, null or empty.
    std::optional<Json> nested(std::string_view key) const {
        const Json* v = find(key);
        if (!v || v->is_null()) return std::nullopt;
        if (!v->is_string()) return *v;
        const std::string& s = v->get_ref<const std::string&>();
        if (s.empty()) return std::nullopt;
        // Depth is checked on the raw text, before a tree is built from it. The parse runs without
        // exceptions, so bad text comes back as a discarded value and is turned into a ParseError
        // here.
        if (!engine::json::nestingWithin(s)) error(key, "is nested too deeply");
        Json parsed = Json::parse(s, nullptr, false);
        if (parsed.is_discarded()) error(key, "is not JSON text");
        return parsed;
    }

    // Copies the members into a map sorted by key. The original order is lost, which does not
    // matter for records, whose fields are looked up by name.
    fc::Dictionary dictionaryOf(std::string_view key, const Json& obj) const {
        if (!obj.is_object()) error(key, "holds something other than an object");
        fc::Dictionary out;
        for (auto it = obj.begin(); it != obj.end(); ++it) out.emplace(it.key(), it.value());
        return out;
    }

    // Calls `fn` in array order and throws at the first element that is not an object. The
    // dictionary passed is a temporary that lives only for that call.
    template <class Fn>
    void eachObject(std::string_view key, const Json& arr, Fn&& fn) const {
        if (!arr.is_array()) error(key, "is not an array");
        for (const auto& e : arr) fn(dictionaryOf(key, e));
    }
};

}  // namespace

// Builds the tree from the top down. A ParseError from a nested unit, activity or question passes
// through here, so the caller gets the complete project or none.
fc::projeModel fc::parseProje(const Dictionary& d) const {
    Reader r{d, "parseProje", now};
    projeModel p;
    p.name = r.required("name");
    p.key = r.required("key");
    p.isEdit = r.requiredFlag("isEdit");
    p.flag = r.requiredInt("flag");
    p.projectLogoUrl = r.optionalText("projectLogoUrl");
    p.description = r.optionalText("description");
    p.imageFileSize = r.optionalNumber("imageFileSize");
    engine::log::info("tarih1");
    p.updateDate = r.date(false);
    if (auto units = r.nested("units")) {
        // Created before the loop so that an empty array gives an empty list, while a missing key
        // leaves `units` null.
        p.units.emplace();
        r.eachObject("units", *units,
                     [&](const Dictionary& u) { p.units->push_back(parseUnit(u)); });
    }
    if (auto pub = r.nested("publisher"))
        p.publisher = parsePublisher(r.dictionaryOf("publisher", *pub));
    else
        p.publisher = publisherModel{};
    return p;
}

fc::unitsModel fc::parseUnit(const Dictionary& d) const {
    Reader r{d, "parseUnit", now};
    unitsModel u;
    u.name = r.required("name");
    u.imageUrl = r.optionalText("imageUrl");
    u.description = r.optionalText("description");
    u.imageFileSize = r.optionalNumber("imageFileSize");
    u.updateDate = r.date(false);
    if (auto csms = r.nested("csms")) {
        u.csms.emplace();
        r.eachObject("csms", *csms, [&](const Dictionary& c) { u.csms->push_back(parseCsm(c)); });
    }
    return u;
}

fc::publisherModel fc::parsePublisher(const Dictionary& d) const {
    Reader r{d, "parsePublisher", now};
    publisherModel p;
    p.flag = r.requiredInt("flag");
    p.isEdit = r.requiredFlag("isEdit");
    p.mail = r.required("mail");
    p.name = r.required("name");
    p.phone = r.required("phone");
    p.web = r.required("web");
    p.key = r.optionalText("key");
    p.imageUrl = r.optionalText("imageUrl");
    p.updateDate = r.date(false);
    return p;
}

fc::csmModel fc::parseCsm(const Dictionary& d) const {
    Reader r{d, "parseCsm", now};
    csmModel c;
    c.code = r.required("code");
    c.flag = r.requiredInt("flag");
    c.isEdit = r.requiredFlag("isEdit");
    c.key = r.required("key");
    c.name = r.required("name");
    c.price = r.required("price");
    c.skill = r.required("skill");
    c.description = r.optionalText("description");
    c.imageUrl = r.optionalText("imageUrl");
    if (auto qs = r.nested("questions")) {
        // Questions come as an object keyed by question key, so eachObject does not fit. Without
        // this check an array would fail in key() with the library's own exception instead of a
        // ParseError.
        if (!qs->is_object()) r.error("questions", "is not an object of questions");
        c.questions.emplace();
        // Walks the ordered JSON object directly, so questions keep the order of the text; through
        // a Dictionary they would come out sorted by key.
        for (auto it = qs->begin(); it != qs->end(); ++it)
            c.questions->push_back(
                parseQuestion(r.dictionaryOf("questions", it.value()), it.key()));
    }
    return c;
}

// The key is the member name in the enclosing object; a "key" entry inside `d` is not read.
fc::questionsModel fc::parseQuestion(const Dictionary& d, const std::string& questionKey) const {
    Reader r{d, "parseQuestion", now};
    questionsModel q;
    q.key = questionKey;
    q.text = r.required("text");
    q.sound = r.optionalText("sound");
    q.image = r.optionalText("image");
    q.soundFileSize = r.optionalNumber("soundFileSize");
    q.imageFileSize = r.optionalNumber("imageFileSize");
    q.updateDate = r.date(true);
    q.description = r.optionalText("description");
    // A cached name is the key written twice plus a fixed ending: key "q7" gives "q7q7.png" and
    // "q7q7.mp3". When `image` or `sound` is empty, its name stays null.
    if (!q.image->empty()) q.imageName = questionKey + questionKey + ".png";
    if (!q.sound->empty()) q.soundName = questionKey + questionKey + ".mp3";
    return q;
}

}  // namespace game
