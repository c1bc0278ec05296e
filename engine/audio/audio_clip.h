#pragma once
// A decoded sound, kept in the mixer's format (16-bit stereo, 44.1 kHz) so playing it costs no
// conversion. Decoding is safe on any thread; a clip is immutable once decoded and may be shared.
// Long music is decoded in the background instead: the clip exists at once and fills later.
#include <SDL_mixer.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioClip {
  public:
    /// Decodes a WAV, OGG (Vorbis) or MP3 file; the format is taken from the content, not the
    /// name. Null with `error` set when the file is missing, unreadable or not a sound. Any thread.
    static std::shared_ptr<AudioClip> loadFile(const std::string& path, std::string& error);
    /// Same as loadFile, from bytes in memory (copied as needed; `data` may be freed afterwards).
    static std::shared_ptr<AudioClip> loadMemory(const void* data, size_t size, std::string& error,
                                                 std::string name = {});
    /// Game thread: the clip of `path` at once, still empty, decoded on the background sound
    /// thread (music: seconds of it must not hold up a frame); while a clip of `path` made so
    /// is still held somewhere, that same clip. A player asked to play it
    /// starts it as soon as it is ready(). A file that does not decode is logged and the clip
    /// stays empty (failed()). Counts in LocalLoads until decoded, so a headless frame waits.
    static std::shared_ptr<AudioClip> loadFileInBackground(const std::string& path);
    /// A clip from one channel of float samples in -1..1 at `rateHz` (a microphone recording).
    static std::shared_ptr<AudioClip> fromSamples(const float* samples, size_t count, int rateHz,
                                                  std::string name = {});

    /// Clips alive now and the bytes of their samples, over every thread.
    static size_t liveCount();
    static size_t liveBytes();

    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    /// True once the samples are there (always, except while a background decode runs).
    bool ready() const { return state_.load(std::memory_order_acquire) == State::Ready; }
    /// True while a background decode runs.
    bool pending() const { return state_.load(std::memory_order_acquire) == State::Pending; }
    /// True if a background decode failed: the clip stays empty.
    bool failed() const { return state_.load(std::memory_order_acquire) == State::Failed; }

    /// Length in seconds (0 until ready).
    double length() const { return double(frames()) / frequency(); }
    /// Sample frames (one per channel pair; 0 until ready).
    size_t frames() const { return ready() ? samples_.size() / 2 : 0; }
    /// Always the mixer's rate, 44100 Hz.
    int frequency() const;
    /// Always 2: interleaved left, right.
    int channels() const { return 2; }
    /// Interleaved 16-bit samples, frames() * 2 of them (null until ready).
    const int16_t* data() const { return ready() ? samples_.data() : nullptr; }
    /// The file or caller-given name, for log lines.
    const std::string& name() const { return name_; }

    /// Mixer-facing: the chunk SDL_mixer plays. It points into this clip's samples, so the
    /// clip must outlive every channel playing it (AudioPlayer holds it for that long).
    Mix_Chunk* chunk() { return &chunk_; }

  private:
    enum class State { Pending, Ready, Failed };
    AudioClip(std::vector<int16_t> samples, std::string name);
    explicit AudioClip(std::string name);
    // Background decode: samples and chunk are written once, before the state turns Ready.
    void fill(std::vector<int16_t> samples);
    static bool decode(const uint8_t* p, size_t size, std::vector<int16_t>& samples,
                       std::string& error);
    void count(size_t bytes);  // what liveBytes holds for this clip
    std::vector<int16_t> samples_;
    size_t counted_ = 0;
    std::string name_;
    Mix_Chunk chunk_{};
    std::atomic<State> state_{State::Ready};
};

}  // namespace engine
