#pragma once
// Field tables that map JSON keys to record members, shared by the reader and the writer.
//
// A record lists its members once, inside its own body:
//
//     struct questionsModel {
//         std::optional<std::string> key;   // text: null when the key is missing or null
//         int flag = 0;
//         std::vector<PagesModel> pages;
//         KELIME_JSON_FIELDS(questionsModel, key, flag, pages)
//     };
//
// The JSON key is the member's own name. Where a key differs from the member name, write the
// table by hand: `static constexpr auto jsonFields() { return std::make_tuple(
// engine::json::field(&T::member, "json key"), ...); }`.
//
// Member types understood by the reader and writer: bool, integers, float, double,
// std::string, engine::DateTime, engine::json::JsonText, records with a field table,
// std::vector<X>, std::map<std::string, X>, and std::optional<X> of any of these.
// Texts: std::optional<std::string> models a text that may be null (missing or null keeps or
// makes it nullopt); a plain std::string keeps its default (empty) on a missing or null key.
#include <string>
#include <string_view>
#include <tuple>

namespace engine::json {

/// One entry of a field table: the JSON key and the member it fills.
template <class T, class M>
struct Field {
    std::string_view key;
    M T::*member;
};

/// Makes a field table entry; `key` must outlive the table (a string literal).
template <class T, class M>
constexpr Field<T, M> field(M T::*member, std::string_view key) {
    return Field<T, M>{key, member};
}

/// Any JSON value kept as JSON text, for a payload whose type depends on other members (an
/// envelope's `ek`). When the value is a JSON string, `text` is the string's content (a payload
/// sent as JSON text inside a string); otherwise it is the value's JSON exactly as written.
struct JsonText {
    std::string text;
    /// True when the value was a JSON string; false for objects, arrays, numbers, bools, null.
    bool wasString = false;
    /// True when the key was present and not null.
    bool present = false;
};

/// True for a record type with a field table.
template <class T>
concept Record = requires {
    T::jsonFields();
};

}  // namespace engine::json

#define KELIME_JSON_PARENS_ ()
#define KELIME_JSON_EXPAND_(...) \
    KELIME_JSON_EXPAND4_(KELIME_JSON_EXPAND4_(KELIME_JSON_EXPAND4_(__VA_ARGS__)))
#define KELIME_JSON_EXPAND4_(...) \
    KELIME_JSON_EXPAND3_(KELIME_JSON_EXPAND3_(KELIME_JSON_EXPAND3_(__VA_ARGS__)))
#define KELIME_JSON_EXPAND3_(...) \
    KELIME_JSON_EXPAND2_(KELIME_JSON_EXPAND2_(KELIME_JSON_EXPAND2_(__VA_ARGS__)))
#define KELIME_JSON_EXPAND2_(...) \
    KELIME_JSON_EXPAND1_(KELIME_JSON_EXPAND1_(KELIME_JSON_EXPAND1_(__VA_ARGS__)))
#define KELIME_JSON_EXPAND1_(...) __VA_ARGS__
#define KELIME_JSON_EACH_(T, m, ...) \
    ::engine::json::field(&T::m, #m) \
        __VA_OPT__(, KELIME_JSON_EACH_AGAIN_ KELIME_JSON_PARENS_(T, __VA_ARGS__))
#define KELIME_JSON_EACH_AGAIN_() KELIME_JSON_EACH_

/// Declares the field table of record `T` (use inside T's body): each listed member is read from
/// and written to the JSON key of the same name, in the order listed.
#define KELIME_JSON_FIELDS(T, ...)                                                      \
    static constexpr auto jsonFields() {                                                \
        return std::make_tuple(KELIME_JSON_EXPAND_(KELIME_JSON_EACH_(T, __VA_ARGS__))); \
    }
