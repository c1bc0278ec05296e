/*
 * Turns recorded samples into one cloud recognize request, posts it and picks the transcript out
 * of the reply. Samples pass from fromClip or fromSamples through linear16Bytes and base64Encode
 * into the audio content, which body() encodes and sendToApi sends. The caller joins the steps:
 * speechBaseUri and recognizeUrl give the address, and readTranscript takes the text that
 * sendToApi filled in. The functions keep no state between calls, so a Speech can be built and
 * sent without any setup.
 */
#include "game/speech/speech.h"

#include <cmath>
#include <cstdint>

#include "engine/audio/microphone.h"
#include "engine/json/json_reader.h"
#include "engine/json/json_writer.h"
#include "engine/net/web_request.h"
#include "engine/platform/settings.h"
#include "game/catalogue/game_config.h"
#include "game/catalogue/settings_keys.h"

namespace game {

namespace {

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The reason phrases a recognize reply may carry; the transport keeps only the code.
const char* reasonPhrase(long status) {
    // Exact codes win over the ranges below: 404 gives "Not Found", while 418 falls through to
    // "Client Error" and 302 to "Redirection". Whatever lies outside 300 to 499 and has no case of
    // its own, such as 501, ends as "Server Error".
    switch (status) {
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 408:
            return "Request Timeout";
        case 413:
            return "Payload Too Large";
        case 429:
            return "Too Many Requests";
        case 500:
            return "Internal Server Error";
        case 502:
            return "Bad Gateway";
        case 503:
            return "Service Unavailable";
        case 504:
            return "Gateway Timeout";
        default:
            break;
    }
    if (status >= 300 && status < 400) return "Redirection";
    if (status >= 400 && status < 500) return "Client Error";
    return "Server Error";
}

// Leaves exactly one slash at the seam: "base/" with "//v1" and "base" with "v1" both give
// "base/v1". An empty base returns the url untouched, its leading slashes included.
std::string joinUri(const std::string& baseUri, const std::string& url) {
    if (baseUri.empty()) return url;
    std::string u = url;
    while (!u.empty() && u.front() == '/') u.erase(u.begin());
    return baseUri.back() == '/' ? baseUri + u : baseUri + "/" + u;
}

}  // namespace

std::string linear16Bytes(const float* samples, size_t count) {
    std::string out(count * 2, '\0');
    for (size_t i = 0; i < count; ++i) {
        // Truncation toward zero, then the low 16 bits: a value past the range wraps as the
        // service's own clients do, it is not clamped.
        const double scaled = double(samples[i]) * 32767.0;
        // NaN and infinity have no integer value, so they are written as 0, which is silence. For
        // 0.5 the product 16383.5 truncates to 16383, or 0x3FFF, and the bytes are FF 3F; -1.0
        // gives -32767, or 0x8001, and the bytes are 01 80.
        const std::int64_t whole = std::isfinite(scaled) ? std::int64_t(std::trunc(scaled)) : 0;
        const auto v = std::uint16_t(std::uint64_t(whole) & 0xFFFFu);
        out[2 * i] = char(v & 0xFF);
        out[2 * i + 1] = char(v >> 8);
    }
    return out;
}

std::string base64Encode(std::string_view bytes) {
    std::string out;
    // Rounds up to whole groups of three, since a partial group also takes four characters: 4
    // bytes reserve 6 / 3 * 4 = 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t i = 0, n = bytes.size();
    for (; i + 3 <= n; i += 3) {
        const std::uint32_t w =
            (std::uint32_t(p[i]) << 16) | (std::uint32_t(p[i + 1]) << 8) | p[i + 2];
        out.push_back(kBase64[(w >> 18) & 63]);
        out.push_back(kBase64[(w >> 12) & 63]);
        out.push_back(kBase64[(w >> 6) & 63]);
        out.push_back(kBase64[w & 63]);
    }
    // One or two bytes are left over. The missing ones count as zero bits and '=' stands for each:
    // "M" (0x4D) gives indices 19 and 16, so "TQ==", and "Ma" gives "TWE=".
    if (i < n) {
        std::uint32_t w = std::uint32_t(p[i]) << 16;
        if (i + 1 < n) w |= std::uint32_t(p[i + 1]) << 8;
        out.push_back(kBase64[(w >> 18) & 63]);
        out.push_back(kBase64[(w >> 12) & 63]);
        out.push_back(i + 1 < n ? kBase64[(w >> 6) & 63] : '=');
        out.push_back('=');
    }
    return out;
}

std::optional<std::string> base64Decode(std::string_view text) {
    // Empty text passes this check and decodes to an empty string, not to nullopt.
    if (text.size() % 4 != 0) return std::nullopt;
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        int v[4];
        int pad = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = text[i + size_t(k)];
            // Padding counts only as the third or fourth character of the last group; elsewhere
            // '=' reaches value(), which gives -1, and the text is refused. The zero stored here
            // just fills the bits that pad drops below.
            if (c == '=' && last && k >= 2) {
                v[k] = 0;
                ++pad;
                continue;
            }
            if (pad > 0) return std::nullopt;  // a character after the padding
            v[k] = value(c);
            if (v[k] < 0) return std::nullopt;
        }
        const std::uint32_t w = (std::uint32_t(v[0]) << 18) | (std::uint32_t(v[1]) << 12) |
                                (std::uint32_t(v[2]) << 6) | std::uint32_t(v[3]);
        out.push_back(char((w >> 16) & 0xFF));
        // Each '=' takes one byte off the group: "TQ==" has pad 2 and yields only "M", "TWE=" has
        // pad 1 and yields "Ma".
        if (pad < 2) out.push_back(char((w >> 8) & 0xFF));
        if (pad < 1) out.push_back(char(w & 0xFF));
    }
    return out;
}

std::string Speech::body() const {
    return engine::json::encode(*this);
}

bool Speech::sendToApi(const std::string& baseUri, const std::string& url,
                       std::string& apiResponse) const {
    // libcurl sends a body given whole with its Content-Length, never chunked.
    auto req =
        engine::WebRequest::post(joinUri(baseUri, url), body(), "application/json; charset=utf-8");
    req->setHeader("Accept", "application/json");
    req->perform();
    // Checked before the status, because without an exchange there is no reply to judge, only the
    // transport's message.
    if (!req->transportOk()) {
        apiResponse = req->error();
        return false;
    }
    if (req->ok()) {
        apiResponse = req->takeBody();
        return true;
    }
    // A refused request still returns true, so callers can't take true for a recognition. The text
    // holds the status and headers but not the reply's body, and as it is not JSON, readTranscript
    // finds no transcript in it.
    std::string text = "ERROR  :: StatusCode: " + std::to_string(req->status()) +
                       ", ReasonPhrase: '" + reasonPhrase(req->status()) + "', Headers:\n{\n";
    for (const auto& [name, value] : req->responseHeaders())
        text += "  " + name + ": " + value + "\n";
    text += "}";
    apiResponse = std::move(text);
    return true;
}

Speech Speech::fromSamples(const float* samples, size_t count, int rateHz) {
    Speech s;
    s.config.encoding = "LINEAR16";
    s.config.sampleRateHertz = rateHz;
    s.config.languageCode = "en-US";
    // The text grows with the clip: 7 s at 44100 Hz are 308700 samples, 617400 bytes and 823200
    // base64 characters, all held in memory.
    s.audio.content = base64Encode(linear16Bytes(samples, count));
    return s;
}

Speech Speech::fromClip(const engine::MicrophoneClip& clip) {
    // The local vector keeps the samples alive while fromSamples reads them through a bare
    // pointer.
    const std::vector<float> samples = clip.samples();
    return fromSamples(samples.data(), samples.size(), clip.frequency());
}

std::optional<std::string> readTranscript(std::string_view reply, std::string* error) {
    auto decoded = engine::json::decodeAs<SpeechResponseClass>(reply, error);
    // The order matters: each test makes the next access valid, as front() on an empty vector is
    // undefined. A reply that decodes but holds no result also ends here.
    if (!decoded || decoded->results.empty() || decoded->results.front().alternatives.empty())
        return std::nullopt;
    return decoded->results.front().alternatives.front().transcript;
}

std::string recognizeUrl(const std::string& apiKey) {
    // The key comes from the content server: escaped, so it can only ever be the key's value.
    std::string escaped;
    static constexpr char hex[] = "0123456789ABCDEF";
    // The unsigned type keeps c >> 4 within 0 to 15 for bytes above 127, so the index stays inside
    // hex. A '+' (0x2B) becomes "%2B"; left as it is, a query parser could read it as a space.
    for (unsigned char c : apiKey) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '_' || c == '.' || c == '~') {
            escaped.push_back(char(c));
        } else {
            escaped.push_back('%');
            escaped.push_back(hex[c >> 4]);
            escaped.push_back(hex[c & 15]);
        }
    }
    return "v1/speech:recognize?key=" + escaped;
}

std::string speechBaseUri() {
    if (!gameConfig().speechUrl.empty()) return gameConfig().speechUrl;
    return engine::Settings::instance().getString(settingsKey::speechBaseUri,
                                                  settingsKey::speechBaseUriDefault);
}

}  // namespace game
