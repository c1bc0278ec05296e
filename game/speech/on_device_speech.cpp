/*
 * Recognizes and speaks English on the device, keeping the slow library work off the game thread.
 * Calls post jobs to two single-thread workers, one for the recognizer and one for the
 * synthesizer; the jobs leave their output in queues behind a mutex, and update() empties these on
 * the game thread, where it plays the audio and calls the callbacks. Counters for recognitions and
 * utterances let update() drop output that a later call has made stale. A driver in the active
 * scene calls update() and, when it is destroyed, clears the callbacks and cancels.
 */
#include "game/speech/on_device_speech.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_player.h"
#include "engine/audio/microphone.h"
#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "engine/core/scene_manager.h"
#include "engine/platform/job_threads.h"
#include "game/speech/speech_libraries.h"
#include "game/speech/sphinx_decoder.h"

namespace game {

namespace {

// Longest on-device recording: the press is held for a word or two.
constexpr int kMaxListenSec = 10;

// One thread running jobs in the order given (PocketSphinx and flite are used from one thread
// each). Jobs count as local loads, so a headless frame waits for them and a scripted run sees
// the same frames whatever the machine's speed.
class Worker {
  public:
    void post(std::function<void()> job) {
        // Counted before the job is queued, so there is no moment when work is pending but the
        // count does not show it.
        engine::LocalLoads::add();
        // Counted off once the job has run, or when it is dropped unrun at shutdown.
        std::shared_ptr<void> counted(nullptr, [](void*) { engine::LocalLoads::remove(); });
        // The lambda holds the token, whose deleter runs even though its pointer is null. The
        // count therefore drops when the last copy of the lambda is destroyed.
        thread_.run([job = std::move(job), counted] { job(); });
    }

  private:
    engine::JobThreads thread_{1};
};

// Accepts "en", "en-US" and "EN_gb"; refuses "eng", because its third character is no separator.
bool isEnglish(const std::string& code) {
    return code.size() >= 2 && (code[0] == 'e' || code[0] == 'E') &&
           (code[1] == 'n' || code[1] == 'N') &&
           (code.size() == 2 || code[2] == '-' || code[2] == '_');
}

class OnDeviceSpeech : public SpeechPlugin {
  public:
    explicit OnDeviceSpeech(SpeechLibraries libraries) {
        shared_->libraries = std::move(libraries);
    }
    ~OnDeviceSpeech() override {
        // The workers stop (a running job finishes) before the rest of the plugin goes.
        recognizer_.reset();
        synthesizer_.reset();
    }

    void setRecognizerLanguage(const std::string& languageCode) override {
        SpeechDriver::ensure();
        english_ = isEnglish(languageCode);
        if (!english_)
            engine::log::warning("speech: no recognizer model for \"" + languageCode +
                                 "\"; recognitions give no result");
    }

    void setGrammar(const std::vector<std::string>& phrases) override {
        SpeechDriver::ensure();
        auto s = shared_;
        // Posted to the same queue as the decoding jobs, so a grammar set before stopRecognizer()
        // is in force when that recording is decoded.
        recognizer_->post([s, phrases] {
            auto& d = s->decoder();
            d.setGrammar(phrases);
        });
    }

    void startRecognizer(const std::string& /*prompt*/) override {
        SpeechDriver::ensure();
        if (listening_) {
            // A recording still open is dropped undecoded, and the new number below also makes any
            // pending result stale.
            engine::Microphone::end("");
            listening_ = false;
        }
        ++recognition_;
        clip_ = engine::Microphone::start("", false, kMaxListenSec, SphinxDecoder::kModelRateHz);
        if (!clip_) {
            engine::log::warning("speech: no microphone to listen with");
            return;
        }
        listening_ = true;
    }

    void stopRecognizer() override {
        if (!listening_) return;
        listening_ = false;
        const bool running = engine::Microphone::isRecording("");
        // Read before end() closes the recording. If the microphone has already stopped at the
        // time limit, the whole clip counts as heard; otherwise only the part up to the current
        // position does.
        const size_t heard =
            running ? size_t(engine::Microphone::getPosition("")) : clip_->lengthSamples();
        engine::Microphone::end("");
        std::vector<float> samples = clip_->samples();
        // Cuts off the unrecorded tail of the fixed-length clip; the min keeps resize() from
        // adding samples.
        samples.resize(std::min(heard, samples.size()));
        const int rate = clip_->frequency();
        clip_.reset();
        // Tested only here, so that the microphone and the clip are released for other languages
        // too.
        if (!english_) return;
        auto s = shared_;
        // The number is copied now, because recognition_ may have moved on by the time the job
        // runs.
        const std::uint64_t id = recognition_;
        recognizer_->post([s, id, rate, samples = std::move(samples)] {
            std::string text = s->decoder().decode(samples.data(), samples.size(), rate);
            std::lock_guard lock(s->mutex);
            s->results.push_back({id, std::move(text)});
        });
    }

    // Abandons listening and speech without calling onSpeakDone, unlike stopSpeaking(). Jobs
    // already posted still run, but the raised counters make update() ignore their output.
    void cancel() override {
        if (listening_) engine::Microphone::end("");
        listening_ = false;
        clip_.reset();
        ++recognition_;
        ++utterance_;
        if (player_) player_->stop();
        player_.reset();
        talking_ = waitingToTalk_ = false;
    }

    void setSynthesizer(const std::string& languageCode, float pitch, float rate) override {
        SpeechDriver::ensure();
        if (!isEnglish(languageCode))
            engine::log::warning("speech: no synthesizer voice for \"" + languageCode +
                                 "\"; speaking English");
        // Zero and negative values fall back to 1, which also keeps the 1 / rate in synthesize()
        // from dividing by zero.
        pitch_ = pitch > 0 ? pitch : 1;
        rate_ = rate > 0 ? rate : 1;
    }

    void speak(const std::string& text) override {
        SpeechDriver::ensure();
        stopSpeaking();
        const std::uint64_t id = ++utterance_;
        auto s = shared_;
        // Copied on the game thread, so a later setSynthesizer() does not alter a sentence already
        // queued.
        const float pitch = pitch_, rate = rate_;
        synthesizer_->post([s, id, text, pitch, rate] {
            Spoken out{id, s->synthesize(text, pitch, rate), 0};
            // Must follow synthesize(), which sets waveRate; both run on the synthesizer worker,
            // so no lock is needed yet.
            out.rate = s->waveRate;
            std::lock_guard lock(s->mutex);
            s->spoken.push_back(std::move(out));
        });
    }

    void stopSpeaking() override {
        // Outdates a sentence still being synthesized, which has no player to stop.
        ++utterance_;
        if (player_) player_->stop();
        player_.reset();
        if (talking_) {
            // Cleared before the callback, so a callback that stops or starts speech does not
            // trigger onSpeakDone a second time. Speech that never reached onSpeakStart gets no
            // onSpeakDone either.
            talking_ = false;
            if (onSpeakDone) onSpeakDone();
        }
        waitingToTalk_ = false;
    }

    void update() override {
        std::deque<Result> results;
        std::deque<Spoken> spoken;
        {
            std::lock_guard lock(shared_->mutex);
            // Swapped out under the lock and handled after it, so callbacks never hold up a worker
            // or run with the mutex held.
            results.swap(shared_->results);
            spoken.swap(shared_->spoken);
        }
        for (auto& r : results) {
            // A later start abandons an earlier recognition; an empty hypothesis is no result.
            if (r.id != recognition_ || r.text.empty()) continue;
            if (onResult) onResult(r.text);
        }
        for (auto& sp : spoken) {
            if (sp.id != utterance_ || sp.samples.empty()) continue;
            player_ = std::make_unique<engine::AudioPlayer>();
            player_->setRole(engine::AudioRole::Voice);
            player_->setClip(engine::AudioClip::fromSamples(sp.samples.data(), sp.samples.size(),
                                                            sp.rate, "speech"));
            player_->play();
            waitingToTalk_ = true;
        }
        if (!player_) return;
        player_->update();
        // The start is reported once the player is playing and no longer queued, not at play(), so
        // onSpeakStart goes with the sound.
        if (waitingToTalk_ && player_->isPlaying() && !player_->isQueued()) {
            waitingToTalk_ = false;
            talking_ = true;
            if (onSpeakStart) onSpeakStart();
        }
        // The flag is tested first for a reason: an onSpeakStart callback may have called
        // stopSpeaking(), which leaves player_ null and talking_ false.
        if (talking_ && !player_->isPlaying()) {
            talking_ = false;
            player_.reset();
            if (onSpeakDone) onSpeakDone();
        }
    }

  private:
    struct Result {
        std::uint64_t id;
        std::string text;
    };
    struct Spoken {
        std::uint64_t id;
        std::vector<float> samples;
        int rate;
    };
    // What the workers use and fill; kept alive by their jobs.
    struct Shared {
        // Guards the two queues only. The library state below belongs to one worker each and is
        // used without the lock.
        std::mutex mutex;
        std::deque<Result> results;
        std::deque<Spoken> spoken;
        int waveRate = 16000;
        // Set before the first job; the workers open the libraries through it.
        SpeechLibraries libraries;
        // Recognizer worker only.
        std::unique_ptr<SphinxDecoder> decoder_;
        // Built by the first job that needs it, a grammar or a recording, so the model loads on
        // the recognizer worker and not on the game thread.
        SphinxDecoder& decoder() {
            if (!decoder_)
                decoder_ = std::make_unique<SphinxDecoder>(libraries.sphinx(), std::string());
            return *decoder_;
        }
        ~Shared() {
            // A voice exists only if flite was found, so the pointer is valid here. This runs when
            // the plugin and the last job have let go of the struct.
            if (voice) flite->unregister_cmu_us_slt(voice);
        }
        // Synthesizer worker only.
        const FliteLibrary* flite = nullptr;
        bool fliteLooked = false;
        cst_voice* voice = nullptr;
        float baseF0 = 0;
        std::vector<float> synthesize(const std::string& text, float pitch, float rate) {
            if (!voice) {
                // Opened here, on the first sentence, rather than at program start.
                if (!fliteLooked) {
                    // Set before the lookup, so a missing library is looked for once and later
                    // sentences return empty at once. A voice that failed to register is tried
                    // again with the next sentence.
                    fliteLooked = true;
                    flite = libraries.flite();
                    if (flite) flite->flite_init();
                }
                if (!flite) return {};
                voice = flite->register_cmu_us_slt(nullptr);
                if (!voice) {
                    engine::log::error("speech: the synthesizer's voice did not load");
                    return {};
                }
                // Read once, before the first change: the line below overwrites this feature, and
                // scaling the changed value would make the pitch drift from sentence to sentence.
                baseF0 =
                    flite->flite_get_param_float(voice->features, "int_f0_target_mean", 160.0f);
            }
            flite->flite_feat_set_float(voice->features, "int_f0_target_mean", baseF0 * pitch);
            // Stretch is the inverse of speed: a rate of 2 gives 0.5, half the duration.
            flite->flite_feat_set_float(voice->features, "duration_stretch", 1.0f / rate);
            cst_wave* wave = flite->flite_text_to_wave(text.c_str(), voice);
            if (!wave) return {};
            // Keeps the first channel of interleaved 16-bit samples: with two channels, output 3
            // comes from sample 6, and a sample of 16384 becomes 0.5.
            std::vector<float> out(size_t(std::max(0, wave->num_samples)));
            const int channels = std::max(1, wave->num_channels);
            for (size_t i = 0; i < out.size(); ++i)
                out[i] = float(wave->samples[i * size_t(channels)]) / 32768.0f;
            waveRate = wave->sample_rate;
            flite->delete_wave(wave);
            return out;
        }
    };

    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
    std::unique_ptr<Worker> recognizer_ = std::make_unique<Worker>();
    std::unique_ptr<Worker> synthesizer_ = std::make_unique<Worker>();
    bool english_ = true;
    bool listening_ = false;
    std::shared_ptr<engine::MicrophoneClip> clip_;
    // Numbers of the current recognition and utterance, used on the game thread; jobs carry copies
    // to compare in update().
    std::uint64_t recognition_ = 0, utterance_ = 0;
    float pitch_ = 1, rate_ = 1;
    std::unique_ptr<engine::AudioPlayer> player_;
    bool waitingToTalk_ = false, talking_ = false;
};

}  // namespace

// Stores the functions without calling them, so a library is opened only when a worker first asks
// for it.
SpeechLibraries::SpeechLibraries() : sphinx(&SphinxLibrary::system), flite(&FliteLibrary::system) {}

std::unique_ptr<SpeechPlugin> makeOnDeviceSpeechPlugin(SpeechLibraries libraries) {
    return std::make_unique<OnDeviceSpeech>(std::move(libraries));
}

namespace {

std::unique_ptr<SpeechPlugin>& installed() {
    // Null means that no plugin has been set, and currentPlugin() then falls back to the on-device
    // one.
    static std::unique_ptr<SpeechPlugin> plugin;
    return plugin;
}

// The plugin in use, without adding the driver (the driver itself calls this while its scene goes).
SpeechPlugin& currentPlugin() {
    if (auto& p = installed()) return *p;
    // Made once and kept to the end: its threads and sounds must not be torn down after the
    // audio engine at program exit.
    static SpeechPlugin* real = makeOnDeviceSpeechPlugin().release();
    return *real;
}

}  // namespace

SpeechPlugin& speechPlugin() {
    // Whoever uses the plugin in a scene gets it driven there, whichever plugin it is.
    SpeechDriver::ensure();
    return currentPlugin();
}

void setSpeechPlugin(std::unique_ptr<SpeechPlugin> plugin) {
    // Destroys the plugin set before, so references to it must not be used afterwards. Passing
    // null brings back the on-device plugin.
    installed() = std::move(plugin);
}

SpeechDriver::~SpeechDriver() {
    SpeechPlugin& p = currentPlugin();
    // The plugin outlives the scene, so callbacks that may point into it are cleared first, before
    // cancel().
    p.onResult = nullptr;
    p.onPartialResult = nullptr;
    p.onSpeakStart = nullptr;
    p.onSpeakDone = nullptr;
    p.cancel();
}

void SpeechDriver::afterUpdate() {
    currentPlugin().update();
}

void SpeechDriver::ensure() {
    // Scenes are touched on the game thread only; from another thread this does nothing.
    if (!engine::MainThread::isCurrent()) return;
    engine::Scene* scene = engine::SceneManager::active();
    // A scene being torn down is left alone, so a late call from a dying object does not add a
    // driver to it.
    if (scene && !scene->tearingDown()) scene->service<SpeechDriver>();
}

}  // namespace game
