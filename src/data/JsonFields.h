#pragma once
// Reading one member of a designer or saved record. Each reader leaves the field untouched when
// the member is absent, and also when it has the wrong JSON type or does not fit the field: the
// record keeps its value and the caller may note the member as a problem.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Numbers.h"

namespace pellix::json_fields {

using Json = nlohmann::ordered_json;

enum class Read { Absent, Done, WrongType };

inline bool AsInt(const Json& v, int32_t& out) {
    if (v.is_number_unsigned()) {
        auto u = v.get<uint64_t>();
        if (u > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return false;
        out = static_cast<int32_t>(u);
        return true;
    }
    if (v.is_number_integer()) {
        auto i = v.get<int64_t>();
        if (i < std::numeric_limits<int32_t>::min() || i > std::numeric_limits<int32_t>::max())
            return false;
        out = static_cast<int32_t>(i);
        return true;
    }
    return false;
}

inline bool AsFloat(const Json& v, float& out) {
    if (!v.is_number()) return false;
    auto f = static_cast<float>(v.get<double>());
    if (!std::isfinite(f)) return false;
    out = f;
    return true;
}

inline bool AsBool(const Json& v, bool& out) {
    if (!v.is_boolean()) return false;
    out = v.get<bool>();
    return true;
}

inline bool AsString(const Json& v, std::string& out) {
    if (!v.is_string()) return false;
    out = v.get<std::string>();
    return true;
}

template <typename T>
bool AsValue(const Json& v, T& out) {
    if constexpr (std::is_same_v<T, int32_t>)
        return AsInt(v, out);
    else if constexpr (std::is_same_v<T, float>)
        return AsFloat(v, out);
    else if constexpr (std::is_same_v<T, bool>)
        return AsBool(v, out);
    else
        return AsString(v, out);
}

// A list is taken only as a whole: one element of the wrong type skips the member.
template <typename T>
bool AsList(const Json& v, std::vector<T>& out) {
    if (!v.is_array()) return false;
    std::vector<T> items;
    items.reserve(v.size());
    for (const auto& e : v) {
        T item{};
        if (!AsValue(e, item)) return false;
        items.push_back(std::move(item));
    }
    out = std::move(items);
    return true;
}

template <typename T>
Read Member(const Json& object, std::string_view key, T& field) {
    auto it = object.find(key);
    if (it == object.end()) return Read::Absent;
    bool ok;
    if constexpr (requires { field.begin(); } && !std::is_same_v<T, std::string>)
        ok = AsList(*it, field);
    else
        ok = AsValue(*it, field);
    return ok ? Read::Done : Read::WrongType;
}

// Collects the names of skipped members for a caller that reports them.
struct Reader {
    const Json& object;
    std::vector<std::string>* problems;

    template <typename T>
    void operator()(std::string_view key, T& field) {
        if (Member(object, key, field) == Read::WrongType && problems)
            problems->push_back("member \"" + std::string(key) + "\" has the wrong type or range");
    }
};

// A designer number with its accepted range. Absent: the field is untouched. Of the wrong type or
// outside [lowest, highest]: the field takes `fallback` (the built-in default) and a problem
// naming the key, the value read and the range is noted.
template <typename T>
void RangedMember(const Json& object, std::string_view key, T& field, T fallback, T lowest,
                  T highest, std::vector<std::string>* problems) {
    auto it = object.find(key);
    if (it == object.end()) return;
    T value{};
    if (AsValue(*it, value) && value >= lowest && value <= highest) {
        field = value;
        return;
    }
    field = fallback;
    if (problems == nullptr) return;
    auto show = [](T v) {
        if constexpr (std::is_same_v<T, float>)
            return engine::FormatFloat(v);
        else
            return std::to_string(v);
    };
    problems->push_back("\"" + std::string(key) + "\" is " +
                        it->dump(-1, ' ', false, Json::error_handler_t::replace) +
                        "; it must be a number from " + show(lowest) + " to " + show(highest) +
                        ", so the default " + show(fallback) + " is used");
}

inline double FloatValue(float f) {
    return engine::FloatForJson(f);
}

inline Json FloatList(const std::vector<float>& values) {
    Json a = Json::array();
    for (float f : values)
        a.push_back(FloatValue(f));
    return a;
}

template <typename T>
Json List(const std::vector<T>& values) {
    Json a = Json::array();
    for (const auto& v : values)
        a.push_back(static_cast<T>(v));
    return a;
}

}  // namespace pellix::json_fields
