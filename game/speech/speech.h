#pragma once
// The cloud speech client: the recognize request and reply records, a recording turned into
// base64 LINEAR16 audio, one blocking POST of the request, and the transcript of a reply.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json/json_fields.h"

namespace engine {
class MicrophoneClip;
}

namespace game {

struct RecognitionConfig {
    std::string encoding = "LINEAR16";
    int sampleRateHertz = 0;
    std::string languageCode = "en-US";
    KELIME_JSON_FIELDS(RecognitionConfig, encoding, sampleRateHertz, languageCode)
};

struct RecognitionAudio {
    /// The audio bytes in standard base64 with '=' padding and no line breaks.
    std::string content;
    KELIME_JSON_FIELDS(RecognitionAudio, content)
};

struct SpeechAlternatives {
    std::string transcript;
    double confidence = 0;
    KELIME_JSON_FIELDS(SpeechAlternatives, transcript, confidence)
};

struct SpeechResult {
    std::vector<SpeechAlternatives> alternatives;
    KELIME_JSON_FIELDS(SpeechResult, alternatives)
};

struct SpeechResponseClass {
    std::vector<SpeechResult> results;
    KELIME_JSON_FIELDS(SpeechResponseClass, results)
};

/// One recognize request, built for one recording.
class Speech {
  public:
    RecognitionConfig config;
    RecognitionAudio audio;
    KELIME_JSON_FIELDS(Speech, config, audio)

    /// The request body: compact JSON, members in the order above.
    std::string body() const;

    /// POSTs the body to `url` relative to `baseUri` and blocks until the reply has been read.
    /// True when an HTTP exchange took place: `apiResponse` is the body of a 2xx reply, else
    /// "ERROR  :: " and the reply's status line and headers. False when none took place:
    /// `apiResponse` is the failure's message. Any thread.
    bool sendToApi(const std::string& baseUri, const std::string& url,
                   std::string& apiResponse) const;

    /// The request for the whole of `samples` (one channel, -1..1) recorded at `rateHz`.
    static Speech fromSamples(const float* samples, size_t count, int rateHz);
    /// The request for the whole clip, also the part after the recording stopped.
    static Speech fromClip(const engine::MicrophoneClip& clip);
};

/// Each sample times 32767, truncated toward zero, its low 16 bits written low byte first.
std::string linear16Bytes(const float* samples, size_t count);
/// Standard base64 (RFC 4648 alphabet, '=' padding, no line breaks).
std::string base64Encode(std::string_view bytes);
/// The inverse of base64Encode; nullopt for text that is not standard padded base64.
std::optional<std::string> base64Decode(std::string_view text);

/// The first alternative's transcript of the first result; nullopt when the reply does not
/// decode as a recognize reply (then `error`, if given, says why) or holds no result or no
/// alternative.
std::optional<std::string> readTranscript(std::string_view reply, std::string* error = nullptr);

/// The path and query of a recognize request with `apiKey` ("v1/speech:recognize?key=...").
std::string recognizeUrl(const std::string& apiKey);
/// The cloud service's base address: the program's option, else the settings value, else the
/// loopback stand-in. Game thread.
std::string speechBaseUri();

}  // namespace game
