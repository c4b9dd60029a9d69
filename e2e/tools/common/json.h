// A minimal JSON builder for the tools' one-line answers. Objects and arrays are built by
// appending already-encoded members, which keeps the answers small and the code obvious.
#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>

#include "text.h"

namespace kvtools {

class JsonArray;

class JsonObject {
  public:
    template <std::integral T>
    JsonObject& Add(std::string_view key, T value) {
        if constexpr (std::same_as<T, bool>) {
            return AddRaw(key, value ? "true" : "false");
        } else {
            return AddRaw(key, std::to_string(value));
        }
    }
    JsonObject& Add(std::string_view key, std::u16string_view text) {
        return AddRaw(key, JsonString(text));
    }
    JsonObject& Add(std::string_view key, const char* utf8) {
        return AddRaw(key, JsonString(std::string_view(utf8)));
    }
    JsonObject& Add(std::string_view key, const std::string& utf8) {
        return AddRaw(key, JsonString(std::string_view(utf8)));
    }
    JsonObject& Add(std::string_view key, const JsonObject& object) {
        return AddRaw(key, object.Str());
    }
    JsonObject& Add(std::string_view key, const JsonArray& array);
    JsonObject& AddNull(std::string_view key) { return AddRaw(key, "null"); }
    // Adds a member whose value is already JSON text.
    JsonObject& AddRaw(std::string_view key, std::string_view json) {
        if (!body_.empty()) body_ += ',';
        body_ += JsonString(key);
        body_ += ':';
        body_ += json;
        return *this;
    }
    std::string Str() const { return "{" + body_ + "}"; }

    // Wraps an object that is already JSON text, e.g. an answer that came from another process.
    static JsonObject FromText(std::string_view object) {
        JsonObject json;
        if (object.size() >= 2 && object.front() == '{' && object.back() == '}') {
            json.body_ = object.substr(1, object.size() - 2);
        }
        return json;
    }

  private:
    std::string body_;
};

class JsonArray {
  public:
    template <std::integral T>
    JsonArray& Push(T value) {
        if constexpr (std::same_as<T, bool>) {
            return PushRaw(value ? "true" : "false");
        } else {
            return PushRaw(std::to_string(value));
        }
    }
    JsonArray& Push(std::u16string_view text) { return PushRaw(JsonString(text)); }
    JsonArray& Push(const JsonObject& object) { return PushRaw(object.Str()); }
    JsonArray& Push(const JsonArray& array) { return PushRaw(array.Str()); }
    JsonArray& PushRaw(std::string_view json) {
        if (!body_.empty()) body_ += ',';
        body_ += json;
        return *this;
    }
    std::string Str() const { return "[" + body_ + "]"; }

  private:
    std::string body_;
};

inline JsonObject& JsonObject::Add(std::string_view key, const JsonArray& array) {
    return AddRaw(key, array.Str());
}

// {"error": message} with optional Win32 error code, the answer to every failed command.
inline JsonObject ErrorAnswer(std::string_view message, uint32_t code = 0) {
    JsonObject answer;
    answer.AddRaw("error", JsonString(message));
    if (code != 0) answer.Add("code", code);
    return answer;
}

}  // namespace kvtools
