#pragma once
// Encoding records with field tables (json_fields.h) as JSON, and decoding small documents,
// over nlohmann/json. Members are written in field-table order; a plain std::string is always a
// JSON string (empty, never null); a nullopt optional is written as null; a DateTime as ISO 8601
// UTC text.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/json/date_time.h"
#include "engine/json/json_fields.h"
#include "engine/json/json_reader.h"

namespace engine::json {

using Ordered = nlohmann::ordered_json;

/// The JSON tree of `value`, members in field-table order.
template <class T>
Ordered toJson(const T& value) {
    if constexpr (detail::IsOptional<T>::value) {
        return value ? toJson(*value) : Ordered(nullptr);
    } else if constexpr (std::is_same_v<T, std::string> || std::is_arithmetic_v<T>) {
        return Ordered(value);
    } else if constexpr (std::is_same_v<T, DateTime>) {
        return Ordered(value.toIso());
    } else if constexpr (std::is_same_v<T, JsonText>) {
        if (!value.present) return Ordered(nullptr);
        if (value.wasString) return Ordered(value.text);
        if (!nestingWithin(value.text)) return Ordered(nullptr);
        return Ordered::parse(value.text, nullptr, false);
    } else if constexpr (detail::IsVector<T>::value) {
        Ordered arr = Ordered::array();
        for (const auto& e : value) arr.push_back(toJson(e));
        return arr;
    } else if constexpr (detail::IsStringMap<T>::value) {
        Ordered obj = Ordered::object();
        for (const auto& [k, e] : value) obj[k] = toJson(e);
        return obj;
    } else if constexpr (Record<T>) {
        Ordered obj = Ordered::object();
        std::apply(
            [&](const auto&... fd) {
                ((obj[std::string(fd.key)] = toJson(value.*(fd.member))), ...);
            },
            T::jsonFields());
        return obj;
    } else {
        static_assert(sizeof(T) == 0, "member type has no JSON mapping");
    }
}

/// `value` as compact JSON text (no blanks or line breaks), UTF-8. Any thread.
template <class T>
std::string encode(const T& value) {
    return toJson(value).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

namespace detail {

template <class J, class T>
bool readTree(const J& j, T& out, Failure& f) {
    if (j.is_null()) {
        if constexpr (IsOptional<T>::value) out.reset();
        return true;
    }
    if constexpr (IsOptional<T>::value) {
        if (!out) out.emplace();
        return readTree(j, *out, f);
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!j.is_string()) return fail(f, "expected string");
        out = j.template get_ref<const std::string&>();
        return true;
    } else if constexpr (std::is_same_v<T, bool>) {
        if (!j.is_boolean()) return fail(f, "expected bool");
        out = j.template get<bool>();
        return true;
    } else if constexpr (std::is_integral_v<T>) {
        if (!j.is_number_integer())
            return fail(f, sizeof(T) >= 8 ? "expected long" : "expected int");
        if (j.is_number_unsigned()) {
            auto u = j.template get<std::uint64_t>();
            if (u > std::uint64_t(std::numeric_limits<T>::max()))
                return fail(f, sizeof(T) >= 8 ? "expected long" : "expected int");
            out = T(u);
        } else {
            auto n = j.template get<std::int64_t>();
            if (n < std::int64_t(std::numeric_limits<T>::min()) ||
                (n > 0 && std::uint64_t(n) > std::uint64_t(std::numeric_limits<T>::max())))
                return fail(f, sizeof(T) >= 8 ? "expected long" : "expected int");
            out = T(n);
        }
        return true;
    } else if constexpr (std::is_floating_point_v<T>) {
        if (!j.is_number()) return fail(f, "expected number");
        out = j.template get<T>();
        return true;
    } else if constexpr (std::is_same_v<T, DateTime>) {
        if (!j.is_string()) return fail(f, "expected date-time");
        auto d = DateTime::parse(j.template get_ref<const std::string&>());
        if (!d) return fail(f, "expected date-time");
        out = *d;
        return true;
    } else if constexpr (std::is_same_v<T, JsonText>) {
        out.wasString = j.is_string();
        out.text = j.is_string() ? j.template get<std::string>() : j.dump();
        out.present = true;
        return true;
    } else if constexpr (IsVector<T>::value) {
        if (!j.is_array()) return fail(f, "expected array");
        out.clear();
        for (size_t i = 0; i < j.size(); ++i) {
            if (!readTree(j[i], out.emplace_back(), f)) {
                f.segments.push_back("[" + std::to_string(i) + "]");
                return false;
            }
        }
        return true;
    } else if constexpr (IsStringMap<T>::value) {
        if (!j.is_object()) return fail(f, "expected object");
        for (const auto& [k, e] : j.items()) {
            if (!readTree(e, out[k], f)) {
                f.segments.push_back(k);
                return false;
            }
        }
        return true;
    } else if constexpr (Record<T>) {
        if (!j.is_object()) return fail(f, "expected object");
        bool good = true;
        std::apply(
            [&](const auto&... fd) {
                ((good = good &&
                         [&] {
                             auto it = j.find(fd.key);
                             if (it == j.end()) return true;
                             if (readTree(*it, out.*(fd.member), f)) return true;
                             f.segments.emplace_back(fd.key);
                             return false;
                         }()),
                 ...);
            },
            T::jsonFields());
        return good;
    } else {
        static_assert(sizeof(T) == 0, "member type has no JSON mapping");
    }
}

}  // namespace detail

/// Fills `out` from a parsed tree (nlohmann::json or ordered_json) by the same rules as
/// json::decode. Never throws.
template <class J, class T>
Status fromJson(const J& tree, T& out, std::string_view rootPath = {}) {
    detail::Failure failure;
    if (!detail::readTree(tree, out, failure)) return {detail::formatFailure(rootPath, failure)};
    return {};
}

/// Parses JSON text with nlohmann and fills `out` (for small documents). Never throws.
template <class T>
Status decodeSmall(std::string_view json, T& out, std::string_view rootPath = {}) {
    std::string why;
    nlohmann::json tree = parseLimited(json, &why);
    if (tree.is_discarded()) {
        detail::Failure failure;
        detail::fail(failure, "invalid JSON (" + why + ")");
        return {detail::formatFailure(rootPath, failure)};
    }
    return fromJson(tree, out, rootPath);
}

}  // namespace engine::json
