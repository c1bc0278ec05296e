#pragma once
// Fast decoding of JSON text into records with field tables (json_fields.h), over simdjson
// On-Demand. Use it for the catalogue and every other large or frequent input.
//
// Nesting: values are read only as deep as the record types go, and whatever lies deeper (an
// unknown key's value) is skipped without recursion, so no input can exhaust the stack; a value
// kept as JSON text may nest at most kMaxDepth levels, as for every other reader.
//
// Rules: keys match member names exactly; unknown keys are ignored; a missing key keeps the
// member's constructor default; null keeps the default too, except that it resets an optional
// to nullopt. A value of the wrong kind fails the whole decode with the path of the bad field,
// e.g. "ek.projeJson.units[2].csms[0].questions[1].text: expected string".
#include <array>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <simdjson.h>

#include "engine/json/date_time.h"
#include "engine/json/json_depth.h"
#include "engine/json/json_fields.h"

namespace engine::json {

/// Outcome of a decode: empty `error` on success, otherwise "path: what was expected".
struct Status {
    std::string error;
    bool ok() const { return error.empty(); }
    explicit operator bool() const { return ok(); }
};

namespace detail {

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T>
struct IsStringMap : std::false_type {};
template <class T, class C, class A>
struct IsStringMap<std::map<std::string, T, C, A>> : std::true_type {};

/// Where a decode failed: path segments collected innermost first while unwinding.
struct Failure {
    std::vector<std::string> segments;
    std::string message;
};

std::string formatFailure(std::string_view rootPath, const Failure& f);
bool fail(Failure& f, std::string message);
bool failSimd(Failure& f, simdjson::error_code code);

using Value = simdjson::ondemand::value;

template <class T>
bool readValue(Value v, T& out, Failure& f);

/// A long text is often JSON carried as a string (a payload, the catalogue): room for the
/// parser's padding lets decodeInPlace read it later without a copy.
inline void reserveForDecode(std::string& out, size_t size) {
    if (size >= 4096) out.reserve(size + simdjson::SIMDJSON_PADDING);
}

/// The JSON keys of record `T`, in table order.
template <class T>
struct RecordKeys {
    static constexpr auto fields = T::jsonFields();
    static constexpr size_t count = std::tuple_size_v<decltype(fields)>;
    static constexpr std::array<std::string_view, count> keys = std::apply(
        [](const auto&... fd) { return std::array<std::string_view, count>{fd.key...}; }, fields);
};

/// Reads the value of field number `index` of `T` into its member.
template <class T, size_t... I>
bool readField(size_t index, Value v, T& out, Failure& f, std::index_sequence<I...>) {
    constexpr auto fields = T::jsonFields();
    bool good = true;
    (void)((index == I && (good = readValue(v, out.*(std::get<I>(fields).member), f), true)) ||
           ...);
    return good;
}

template <class T>
bool readRecord(Value v, T& out, Failure& f) {
    simdjson::ondemand::object obj;
    if (auto e = v.get_object().get(obj))
        return e == simdjson::INCORRECT_TYPE ? fail(f, "expected object") : failSimd(f, e);
    using Keys = RecordKeys<T>;
    constexpr size_t count = Keys::count;
    // Writers put the keys in one order, mostly the table's: the search starts after the last
    // key found, so a record in table order costs one comparison a key.
    size_t expected = 0;
    for (auto item : obj) {
        simdjson::ondemand::field fld;
        if (auto e = std::move(item).get(fld)) return failSimd(f, e);
        std::string_view key;
        if (auto e = fld.unescaped_key().get(key)) return failSimd(f, e);
        size_t index = count;
        for (size_t k = 0, j = expected; k < count; ++k, j = j + 1 == count ? 0 : j + 1)
            if (Keys::keys[j] == key) {
                index = j;
                break;
            }
        if (index == count) continue;  // an unknown key: its value is skipped
        expected = index + 1 == count ? 0 : index + 1;
        if (!readField(index, fld.value(), out, f, std::make_index_sequence<count>{})) {
            f.segments.emplace_back(key);
            return false;
        }
    }
    return true;
}

template <class T>
bool readValue(Value v, T& out, Failure& f) {
    using simdjson::ondemand::json_type;
    json_type type;
    if (auto e = v.type().get(type)) return failSimd(f, e);
    if (type == json_type::null) {
        if constexpr (IsOptional<T>::value) out.reset();
        return true;
    }
    if constexpr (std::is_same_v<T, std::optional<std::string>>) {
        // A text is made at its size straight from the parser's buffer: no empty string first.
        std::string_view s;
        if (type != json_type::string) return fail(f, "expected string");
        if (auto e = v.get_string().get(s)) return failSimd(f, e);
        if (out) {
            reserveForDecode(*out, s.size());
            out->assign(s);
        } else if (s.size() >= 4096) {
            reserveForDecode(out.emplace(), s.size());
            out->assign(s);
        } else {
            out.emplace(s);
        }
        return true;
    } else if constexpr (IsOptional<T>::value) {
        if (!out) out.emplace();
        return readValue(v, *out, f);
    } else if constexpr (std::is_same_v<T, std::string>) {
        std::string_view s;
        if (type != json_type::string) return fail(f, "expected string");
        if (auto e = v.get_string().get(s)) return failSimd(f, e);
        reserveForDecode(out, s.size());
        out.assign(s);
        return true;
    } else if constexpr (std::is_same_v<T, bool>) {
        if (type != json_type::boolean) return fail(f, "expected bool");
        if (auto e = v.get_bool().get(out)) return failSimd(f, e);
        return true;
    } else if constexpr (std::is_integral_v<T>) {
        std::int64_t n;
        if (type != json_type::number || v.get_int64().get(n) ||
            n < std::int64_t(std::numeric_limits<T>::min()) ||
            (n > 0 && std::uint64_t(n) > std::uint64_t(std::numeric_limits<T>::max())))
            return fail(f, sizeof(T) >= 8 ? "expected long" : "expected int");
        out = T(n);
        return true;
    } else if constexpr (std::is_floating_point_v<T>) {
        double d;
        if (type != json_type::number || v.get_double().get(d)) return fail(f, "expected number");
        out = T(d);
        return true;
    } else if constexpr (std::is_same_v<T, DateTime>) {
        std::string_view s;
        if (type != json_type::string || v.get_string().get(s))
            return fail(f, "expected date-time");
        auto d = DateTime::parse(s);
        if (!d) return fail(f, "expected date-time");
        out = *d;
        return true;
    } else if constexpr (std::is_same_v<T, JsonText>) {
        std::string_view s;
        simdjson::error_code e;
        out.wasString = type == json_type::string;
        if (type == json_type::string) {
            e = v.get_string().get(s);
        } else if (type == json_type::object) {
            simdjson::ondemand::object obj;
            e = v.get_object().get(obj);
            if (!e) e = obj.raw_json().get(s);
        } else if (type == json_type::array) {
            simdjson::ondemand::array arr;
            e = v.get_array().get(arr);
            if (!e) e = arr.raw_json().get(s);
        } else {
            s = v.raw_json_token();
            e = simdjson::SUCCESS;
        }
        if (e) return failSimd(f, e);
        // Kept text is parsed again later, perhaps by a tree parser: it gets the same limit.
        if (type != json_type::string && !nestingWithin(s, kMaxDepth))
            return fail(f, "nested deeper than " + std::to_string(kMaxDepth) + " levels");
        reserveForDecode(out.text, s.size());
        out.text.assign(s);
        out.present = true;
        return true;
    } else if constexpr (IsVector<T>::value) {
        simdjson::ondemand::array arr;
        if (type != json_type::array) return fail(f, "expected array");
        if (auto e = v.get_array().get(arr)) return failSimd(f, e);
        out.clear();
        size_t index = 0;
        for (auto item : arr) {
            Value elem;
            if (auto e = std::move(item).get(elem)) return failSimd(f, e);
            if (!readValue(elem, out.emplace_back(), f)) {
                f.segments.push_back("[" + std::to_string(index) + "]");
                return false;
            }
            ++index;
        }
        return true;
    } else if constexpr (IsStringMap<T>::value) {
        simdjson::ondemand::object obj;
        if (type != json_type::object) return fail(f, "expected object");
        if (auto e = v.get_object().get(obj)) return failSimd(f, e);
        for (auto item : obj) {
            simdjson::ondemand::field fld;
            if (auto e = std::move(item).get(fld)) return failSimd(f, e);
            std::string_view key;
            if (auto e = fld.unescaped_key().get(key)) return failSimd(f, e);
            std::string k(key);
            if (!readValue(fld.value(), out[k], f)) {
                f.segments.push_back(std::move(k));
                return false;
            }
        }
        return true;
    } else if constexpr (Record<T>) {
        if (type != json_type::object) return fail(f, "expected object");
        return readRecord(v, out, f);
    } else {
        static_assert(sizeof(T) == 0, "member type has no JSON mapping");
    }
}

/// A parser per nesting depth and thread, so buffers are reused across decodes. Defined here,
/// not in the library, because the parser's layout follows the includer's build flags.
inline simdjson::ondemand::parser& parserForDepth(int depth) {
    thread_local std::vector<std::unique_ptr<simdjson::ondemand::parser>> parsers;
    while (int(parsers.size()) <= depth)
        parsers.push_back(std::make_unique<simdjson::ondemand::parser>());
    return *parsers[size_t(depth)];
}

inline int& decodeDepth() {
    thread_local int depth = 0;
    return depth;
}

}  // namespace detail

/// Decodes `json` (padded) into `out`, which keeps its defaults for every missing key.
/// `rootPath` prefixes the path in error texts (e.g. "ek.projeJson"). Any thread; never throws.
template <class T>
Status decodePadded(simdjson::padded_string_view json, T& out, std::string_view rootPath = {}) {
    int& depth = detail::decodeDepth();
    auto& parser = detail::parserForDepth(depth);
    ++depth;
    struct Leave {
        int& d;
        ~Leave() { --d; }
    } leave{depth};
    detail::Failure failure;
    simdjson::ondemand::document doc;
    if (auto e = parser.iterate(json).get(doc)) {
        detail::failSimd(failure, e);
        return {detail::formatFailure(rootPath, failure)};
    }
    detail::Value root;
    if (auto e = doc.get_value().get(root)) {
        detail::failSimd(failure, e);
        return {detail::formatFailure(rootPath, failure)};
    }
    if (!detail::readValue(root, out, failure)) return {detail::formatFailure(rootPath, failure)};
    if (doc.current_location().error() != simdjson::OUT_OF_BOUNDS) {
        detail::fail(failure, "unexpected text after the JSON value");
        return {detail::formatFailure(rootPath, failure)};
    }
    return {};
}

/// Decodes JSON text into `out` (copies it once into a padded buffer). See decodePadded.
template <class T>
Status decode(std::string_view json, T& out, std::string_view rootPath = {}) {
    simdjson::padded_string padded(json);
    return decodePadded(padded, out, rootPath);
}

/// Decodes JSON text held in a string the caller owns without copying it: the parser's padding
/// is appended for the decode and removed afterwards, so `json` ends as it began. A text that
/// the reader kept (a string of 4 KiB or more) already has room for it.
template <class T>
Status decodeInPlace(std::string& json, T& out, std::string_view rootPath = {}) {
    const size_t size = json.size();
    json.append(simdjson::SIMDJSON_PADDING, ' ');  // blanks: nothing the parser could misread
    Status s =
        decodePadded(simdjson::padded_string_view(json.data(), size, json.size()), out, rootPath);
    json.resize(size);
    return s;
}

/// decodeInPlace into a fresh `T`; nullopt and the error text in `error` on failure.
template <class T>
std::optional<T> decodeAsInPlace(std::string& json, std::string* error = nullptr,
                                 std::string_view rootPath = {}) {
    std::optional<T> value(std::in_place);
    Status s = decodeInPlace(json, *value, rootPath);
    if (!s) {
        if (error) *error = std::move(s.error);
        return std::nullopt;
    }
    return value;
}

/// Decodes into a fresh `T` (constructed by its default constructor); nullopt and the error
/// text in `error` (if given) on failure.
template <class T>
std::optional<T> decodeAs(std::string_view json, std::string* error = nullptr,
                          std::string_view rootPath = {}) {
    T value{};
    Status s = decode(json, value, rootPath);
    if (!s) {
        if (error) *error = std::move(s.error);
        return std::nullopt;
    }
    return value;
}

}  // namespace engine::json
