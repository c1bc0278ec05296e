#pragma once
// Recording from the microphone into a clip of floats, written as the device delivers them.
// Two backends: SDL audio capture (the real device), or a file that plays as the microphone in
// engine-clock time (tests and the QA interface; chosen with useFile() or KELIME_MIC_FILE).
// Only one recording runs at a time. The Microphone calls are for the game thread.
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

/// One channel of float samples in -1..1 at frequency() Hz, lengthSamples() long. While a
/// recording runs the microphone writes into it (wrapping round when looping); reads copy out
/// under a lock, so any thread may read (a file-fed recording is up to the engine clock).
class MicrophoneClip {
  public:
    MicrophoneClip(int frequencyHz, size_t lengthSamples);
    int frequency() const { return frequency_; }
    int channels() const { return 1; }
    size_t lengthSamples() const { return length_; }
    /// Length in seconds.
    double length() const { return double(length_) / frequency_; }
    /// A copy of the whole clip, from its first sample to its end (unwritten samples are 0).
    std::vector<float> samples() const;
    /// Copies samples starting at `offset` into `out` (its size decides how many), wrapping at
    /// the end of the clip.
    void getData(std::vector<float>& out, size_t offset) const;

    /// Microphone-facing (any thread): writes `n` samples from index `at`, wrapping at the end,
    /// clamped to -1..1.
    void write(size_t at, const float* data, size_t n);

  private:
    // A file-fed recording is written lazily: brings it up to the engine clock before a read.
    static void catchUp(const MicrophoneClip* clip);
    const int frequency_;
    const size_t length_;
    mutable std::mutex mutex_;
    std::vector<float> data_;
};

class Microphone {
  public:
    /// Names of the recording devices; empty when there is none (SDL's dummy driver offers a
    /// placeholder that hears nothing, which does not count). Leaves no SDL error behind.
    /// With the file microphone, only it.
    static std::vector<std::string> devices();
    /// The supported rate range in Hz of `device` ("" = the default one). 0 for the minimum
    /// means any rate up to the maximum; 0 for both means any rate. Both 0 for an unknown device.
    static void getDeviceCaps(const std::string& device, int& minFreqHz, int& maxFreqHz);
    /// Starts recording from `device` ("" = the default) into a new clip of `lengthSec` seconds
    /// at `frequencyHz`; a looping recording wraps round, else it ends when the clip is full.
    /// Stops any recording already running. Null (and logs) if the device cannot be opened.
    static std::shared_ptr<MicrophoneClip> start(const std::string& device, bool loop,
                                                 int lengthSec, int frequencyHz);
    /// Stops recording; the clip keeps what was recorded.
    static void end(const std::string& device);
    /// True while a recording runs (a full non-looping clip has stopped).
    static bool isRecording(const std::string& device);
    /// The sample index in the clip the next sample will be written to; 0 when not recording.
    static int getPosition(const std::string& device);

    /// Makes `path` the only microphone: a WAV file, raw 32-bit floats (".f32") or raw signed
    /// 16-bit little-endian samples (any other name) of one channel at `rawRateHz`. The file
    /// is read at start(); after its end the microphone hears silence. Ends a running recording.
    static void useFile(const std::string& path, int rawRateHz = 16000);
    /// Back to the SDL capture devices.
    static void useSystem();
    /// Calls useFile() if KELIME_MIC_FILE names a file (KELIME_MIC_RATE: its raw rate in Hz).
    static void configureFromEnvironment();
    /// The device name under which the file microphone is listed.
    static std::string fileDeviceName();
};

}  // namespace engine
