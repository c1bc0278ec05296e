/*
 * Answers speech recognition requests over HTTP by decoding the posted audio on this machine
 * against a fixed set of phrases. bind() has to come first: it loads the decoder, sets the
 * grammar, registers the route and takes the port. listen() then blocks and serves until stop().
 * Each request to the route passes through handle(), which checks key, JSON, audio settings and
 * base64 before it touches the decoder. decoderMutex_ guards the decoder and the request counter,
 * while runMutex_ settles the order of listen() and stop().
 */
#include "tools/speech-server/speech_server.h"

#include <httplib.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/json/json_reader.h"
#include "game/speech/speech.h"
#include "game/speech/sphinx_decoder.h"

namespace kelime::tools {

namespace {

using Json = nlohmann::ordered_json;

std::string errorBody(int code, const std::string& message, const std::string& status) {
    return Json{{"error", {{"code", code}, {"message", message}, {"status", status}}}}.dump();
}

std::string trimmed(std::string s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
    size_t i = 0;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    return s.substr(i);
}

// Compares without stopping at the first difference, so the time taken tells nothing of the key.
bool sameKey(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    // XOR gives zero only for equal bytes, and OR keeps any bit once set, so one difference
    // anywhere leaves diff non-zero.
    for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

}  // namespace

std::vector<std::string> phrasesFromCatalogue(const std::string& catalogueJson,
                                              std::string& error) {
    std::vector<std::string> out;
    // With exceptions turned off, bad input comes back as a discarded value, which the next test
    // catches.
    Json doc = Json::parse(catalogueJson, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        error = "the catalogue is not JSON";
        return out;
    }
    auto add = [&](std::string p) {
        p = trimmed(std::move(p));
        // The linear search drops repeats while keeping the order of first appearance.
        if (!p.empty() && std::find(out.begin(), out.end(), p) == out.end()) out.push_back(p);
    };
    for (const auto& unit : doc.value("units", Json::array())) {
        for (const auto& csm : unit.value("csms", Json::array())) {
            // HSS01 is the code for which readWordList puts the pronunciations into the
            // description.
            if (!csm.is_object() || csm.value("code", "") != "HSS01") continue;
            for (const auto& q : csm.value("questions", Json::array())) {
                if (!q.is_object()) continue;
                if (q.contains("text") && q["text"].is_string()) add(q["text"].get<std::string>());
                if (q.contains("description") && q["description"].is_string()) {
                    // Text "cat" with description "cat; kat;;" yields "cat" and "kat": the repeat
                    // and the empty piece are dropped in add, and the space is trimmed.
                    std::stringstream parts(q["description"].get<std::string>());
                    std::string part;
                    while (std::getline(parts, part, ';')) add(part);
                }
            }
        }
    }
    if (out.empty()) error = "the catalogue has no voice-answer questions";
    return out;
}

SpeechServer::SpeechServer(SpeechServerOptions options) : options_(std::move(options)) {}

SpeechServer::~SpeechServer() {
    // Returns at once if listen() was never entered, so a server whose bind() failed can be
    // destroyed too.
    stop();
}

int SpeechServer::handle(const std::string& key, const std::string& body, std::string& reply) {
    // A request without a key parameter arrives here with an empty key and gets the same reply as
    // a wrong one.
    if (key.empty() || !sameKey(key, options_.apiKey)) {
        reply =
            errorBody(400, "API key not valid. Please pass a valid API key.", "INVALID_ARGUMENT");
        return 400;
    }
    std::string why;
    auto speech = engine::json::decodeAs<game::Speech>(body, &why);
    if (!speech) {
        reply = errorBody(400, "Invalid JSON payload received. " + why, "INVALID_ARGUMENT");
        return 400;
    }
    const auto& c = speech->config;
    if (c.encoding != "LINEAR16") {
        reply = errorBody(400, "Invalid recognition 'config': unsupported encoding.",
                          "INVALID_ARGUMENT");
        return 400;
    }
    // The lower bound also keeps the rate from being zero in the division that gives the length in
    // seconds.
    if (c.sampleRateHertz < 8000 || c.sampleRateHertz > 48000) {
        reply =
            errorBody(400, "Invalid recognition 'config': sample rate must be 8000 to 48000 Hz.",
                      "INVALID_ARGUMENT");
        return 400;
    }
    auto bytes = game::base64Decode(speech->audio.content);
    if (!bytes) {
        reply = errorBody(400, "Invalid value at 'audio.content': not base64.", "INVALID_ARGUMENT");
        return 400;
    }
    // Two bytes make one sample, so an odd last byte is ignored: 5 bytes give 2 samples.
    std::vector<std::int16_t> samples(bytes->size() / 2);
    for (size_t i = 0; i < samples.size(); ++i) {
        const auto lo = static_cast<unsigned char>((*bytes)[2 * i]);
        const auto hi = static_cast<unsigned char>((*bytes)[2 * i + 1]);
        // The low byte comes first: 0x34 0x12 becomes 0x1234, and 0xFF 0xFF becomes -1. The
        // unsigned char casts above stop a high byte value from being sign-extended into the other
        // half.
        samples[i] = static_cast<std::int16_t>(std::uint16_t(lo | (hi << 8)));
    }
    std::string transcript;
    double confidence = 0;
    unsigned long id = 0;
    {
        // The confidence is read under the same lock as the decode it belongs to; otherwise
        // another request could decode in between and replace it.
        std::lock_guard lock(decoderMutex_);
        id = ++requests_;
        transcript = decoder_->decode(samples.data(), samples.size(), c.sampleRateHertz);
        confidence = decoder_->lastConfidence();
    }
    const double seconds = double(samples.size()) / c.sampleRateHertz;
    Json out = Json::object();
    // When nothing was recognized the reply has no "results" at all, but is still a 200.
    if (!transcript.empty()) {
        Json alt = {{"transcript", transcript},
                    {"confidence", std::round(confidence * 1000) / 1000}};
        out["results"] = Json::array({Json{{"alternatives", Json::array({alt})}}});
    }
    // Rounded up to whole seconds with a minimum of one: 24000 samples at 16000 Hz last 1.5 s and
    // give "2s", and empty audio gives "1s".
    out["totalBilledTime"] = std::to_string(std::max(1, int(std::ceil(seconds)))) + "s";
    out["requestId"] = std::to_string(id);
    reply = out.dump();
    return 200;
}

bool SpeechServer::bind() {
    if (options_.apiKey.empty()) {
        engine::log::error("speech server: no API key set");
        return false;
    }
    // The decoder and its grammar are ready before the port is taken, so handle() never meets a
    // null decoder through the route.
    decoder_ = std::make_unique<game::SphinxDecoder>(options_.modelDir);
    if (!decoder_->ok()) return false;
    const auto kept = decoder_->setGrammar(options_.phrases);
    // Some phrases may be dropped; the server starts as long as one is kept.
    if (kept.empty()) {
        engine::log::error("speech server: no phrase of the grammar is in the dictionary");
        return false;
    }
    engine::log::info("speech server: grammar of " + std::to_string(kept.size()) + " phrases");
    http_ = std::make_unique<httplib::Server>();
    // 32 shifted left by 20 is 33554432 bytes, or 32 MiB, for the whole body, base64 included.
    http_->set_payload_max_length(32u << 20);
    http_->Post("/v1/speech:recognize",
                [this](const httplib::Request& req, httplib::Response& res) {
                    std::string reply;
                    res.status = handle(req.get_param_value("key"), req.body, reply);
                    res.set_content(reply, "application/json; charset=UTF-8");
                });
    http_->set_error_handler([](const httplib::Request&, httplib::Response& res) {
        // httplib also calls this for the error statuses handle() returns, and their bodies must
        // stay. Only replies without a body, such as for an unknown path, are filled in.
        if (!res.body.empty()) return;
        res.set_content(errorBody(res.status, "The request was not understood.", "NOT_FOUND"),
                        "application/json; charset=UTF-8");
    });
    if (options_.port == 0) {
        // Here the system chooses the port, and port() is how the caller learns it.
        port_ = http_->bind_to_any_port(options_.host);
        if (port_ <= 0) {
            engine::log::error("speech server: cannot listen on " + options_.host);
            return false;
        }
    } else {
        if (!http_->bind_to_port(options_.host, options_.port)) {
            engine::log::error("speech server: cannot listen on " + options_.host + ":" +
                               std::to_string(options_.port));
            return false;
        }
        port_ = options_.port;
    }
    return true;
}

bool SpeechServer::listen() {
    {
        // Testing stopped_ and setting entered_ under one lock means that a stop() either prevents
        // the loop or knows that it has to end it. stopped_ is never reset, so a stopped server
        // cannot listen again.
        std::lock_guard lock(runMutex_);
        if (!http_ || stopped_) return false;
        entered_ = true;
    }
    const bool ok = http_->listen_after_bind();
    // Releases a stop() that is still waiting for the loop to start, for instance when listening
    // failed straight away.
    finished_ = true;
    return ok;
}

bool SpeechServer::isRunning() const {
    // Before bind() creates the HTTP server this is simply false.
    return http_ && http_->is_running();
}

void SpeechServer::stop() {
    bool entered = false;
    {
        std::lock_guard lock(runMutex_);
        stopped_ = true;
        // Copied so that the wait below runs without the lock.
        entered = entered_;
    }
    if (!entered) return;  // listen() will not begin now
    // A stop that came before the listening loop had begun would be lost: wait for it to begin.
    while (!http_->is_running() && !finished_) std::this_thread::yield();
    http_->stop();
}

}  // namespace kelime::tools
