// Activity start: the 15 pictures and 15 sounds an activity loads from the cache, which must all
// be in before the 0.1 s prune. Photo-like 512x512 PNGs (gradient plus noise) and two-second
// spoken-word-like MP3s (44.1 kHz mono, as the content is made) are generated once per run.
// Ours: the media loader's workers. Anchor: one thread, SDL_image and SDL_mixer's Mix_LoadWAV.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "engine/core/main_thread.h"
#include "engine/media/media_loader.h"

using namespace engine;

namespace {

// Both benchmarks and the generator loop to this count, so photo0 to photo14 and word0 to word14
// exist before anything is timed.
constexpr int kFiles = 15;

// ready turns true only once all the pictures and sounds are on disk; until then problem holds the
// text the benchmarks pass to SkipWithError.
struct MediaSet {
    std::filesystem::path dir;
    bool ready = false;
    std::string problem;
};

// Writes a 44-byte header and then the samples, as 16-bit mono PCM. Numbers go out in the host's
// byte order, so the result is a valid WAV only on a little-endian machine.
void writeWav(const std::string& path, const std::vector<int16_t>& pcm, int rate) {
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const uint32_t bytes = uint32_t(pcm.size() * 2);
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the format chunk and 8
    // for the data header make 36. Two seconds at 44100 Hz give 176400 sample bytes, so 176436 is
    // written.
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(uint32_t(rate));
    u32(uint32_t(rate) * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(bytes);
    out.write(reinterpret_cast<const char*>(pcm.data()), std::streamsize(bytes));
}

// The static's initialiser runs on the first call only, and a failure is kept for the whole
// process too. Files already in the temp directory are reused, even from an earlier run, so a
// change to the generator shows only after that directory is emptied.
const MediaSet& mediaSet() {
    static MediaSet set = [] {
        MediaSet s;
        s.dir = std::filesystem::temp_directory_path() / "kelime-media-bench";
        std::filesystem::create_directories(s.dir);
        // A fixed seed repeats the noise as long as the same files are missing; a skipped file
        // draws nothing from it.
        std::mt19937 rng(7);
        std::uniform_int_distribution<int> noise(-40, 40);
        for (int i = 0; i < kFiles; ++i) {
            const auto png = s.dir / ("photo" + std::to_string(i) + ".png");
            if (std::filesystem::exists(png)) continue;
            SDL_Surface* img =
                SDL_CreateRGBSurfaceWithFormat(0, 512, 512, 24, SDL_PIXELFORMAT_RGB24);
            for (int y = 0; y < 512; ++y) {
                // Rows are found by pitch, since SDL may pad a row beyond its 3 * 512 bytes.
                auto* row = static_cast<uint8_t*>(img->pixels) + y * img->pitch;
                for (int x = 0; x < 512; ++x) {
                    // i * 8 makes each picture's red differ. For the last one red reaches 255 +
                    // 112 = 367 before noise, so the clamp below is what stops the byte from
                    // wrapping round to dark.
                    const int base[3] = {x / 2 + i * 8, y / 2, (x + y) / 4 + 60};
                    for (int c = 0; c < 3; ++c)
                        row[3 * x + c] = uint8_t(std::clamp(base[c] + noise(rng), 0, 255));
                }
            }
            IMG_SavePNG(img, png.string().c_str());
            SDL_FreeSurface(img);
        }
        // Checked before any sound is made; returning here leaves ready false, and the pictures
        // already saved stay for the next run.
        if (std::system("command -v lame >/dev/null 2>&1") != 0) {
            s.problem = "lame is not installed (scripts/install-deps)";
            return s;
        }
        for (int i = 0; i < kFiles; ++i) {
            const auto mp3 = s.dir / ("word" + std::to_string(i) + ".mp3");
            if (std::filesystem::exists(mp3)) continue;
            // A voice-like signal: a gliding tone with harmonics, shaped into two syllables.
            std::vector<int16_t> pcm(2 * 44100);
            double phase = 0;
            for (size_t n = 0; n < pcm.size(); ++n) {
                const double t = double(n) / 44100;
                // The phase is summed sample by sample so that the changing pitch never makes the
                // wave jump. File 0 glides between 100 and 180 Hz, and each further file lies 10
                // Hz higher.
                phase += 2 * M_PI * (140 + 40 * std::sin(2 * M_PI * 1.3 * t) + 10 * i) / 44100;
                // The squared sine is zero at each whole second and peaks at 0.5 s and 1.5 s,
                // which gives the two syllables.
                const double env = std::pow(std::sin(M_PI * std::fmod(t, 1.0)), 2);
                const double v =
                    std::sin(phase) + 0.5 * std::sin(2 * phase) + 0.25 * std::sin(3 * phase);
                // The peak stays below 9000 * 1.75 + 400 = 16150, well within 16 bits, so no clamp
                // is needed.
                pcm[n] = int16_t(9000 * env * v + noise(rng) * 10);
            }
            // One scratch file serves every sound. That works because std::system returns only
            // when the encoder has finished, before the next pass overwrites it.
            const std::string wav = (s.dir / "tmp.wav").string();
            writeWav(wav, pcm, 44100);
            const std::string cmd = "lame --quiet -m m -b 64 '" + wav + "' '" + mp3.string() + "'";
            if (std::system(cmd.c_str()) != 0) {
                s.problem = "lame failed";
                return s;
            }
        }
        s.ready = true;
        return s;
    }();
    return set;
}

// Waits as a headless frame does: hand-overs run until every local load is applied.
void waitForLoads() {
    while (LocalLoads::count() > 0) MainThread::waitAndDrain(0.01);
    // Drains once more, so that a hand-over still queued when the count reached zero runs before
    // results are read.
    MainThread::drain();
}

// Arg: 0 = pictures and sounds, 1 = pictures only, 2 = sounds only.
void BM_ActivityStartMediaLoader(benchmark::State& state) {
    // Fetched ahead of the loop, so making the files is never timed.
    const MediaSet& set = mediaSet();
    if (!set.ready) {
        state.SkipWithError(set.problem.c_str());
        return;
    }
    const std::string base = "file://" + set.dir.string() + "/";
    const bool pictures = state.range(0) != 2, sounds = state.range(0) != 1;
    MediaLoader::workerCount();  // workers start outside the timing, as at program start
    for (auto _ : state) {
        // The vectors live inside the iteration, so letting go of the loads is part of the
        // measured time.
        std::vector<std::shared_ptr<PictureLoad>> p;
        std::vector<std::shared_ptr<SoundLoad>> a;
        for (int i = 0; i < kFiles; ++i) {
            if (pictures)
                p.push_back(MediaLoader::loadPicture(base + "photo" + std::to_string(i) + ".png"));
            if (sounds)
                a.push_back(MediaLoader::loadSound(base + "word" + std::to_string(i) + ".mp3"));
        }
        // All loads are requested before this wait, which lets the workers overlap them; ok() is
        // read only afterwards.
        waitForLoads();
        for (auto& l : p)
            if (!l->ok()) state.SkipWithError(l->error().c_str());
        for (auto& l : a)
            if (!l->ok()) state.SkipWithError(l->error().c_str());
    }
    state.counters["workers"] = MediaLoader::workerCount();
}
// Wall time is what counts here: the main thread's CPU time would leave out the workers.
BENCHMARK(BM_ActivityStartMediaLoader)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_ActivityStartSingleThreadSdl(benchmark::State& state) {
    const MediaSet& set = mediaSet();
    if (!set.ready) {
        state.SkipWithError(set.problem.c_str());
        return;
    }
    // The last argument 0 keeps an audio driver already set in the environment.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // The mixer must be open before Mix_LoadWAV, which converts each sound to the device's format,
    // here from mono to stereo.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 ||
        Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        state.SkipWithError("no SDL audio");
        return;
    }
    for (auto _ : state) {
        for (int i = 0; i < kFiles; ++i) {
            SDL_Surface* s =
                IMG_Load((set.dir / ("photo" + std::to_string(i) + ".png")).string().c_str());
            Mix_Chunk* c =
                Mix_LoadWAV((set.dir / ("word" + std::to_string(i) + ".mp3")).string().c_str());
            if (!s || !c) state.SkipWithError("anchor load failed");
            // Both free calls accept null, so a pass in which one load failed still releases the
            // other.
            SDL_FreeSurface(s);
            Mix_FreeChunk(c);
        }
    }
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}
BENCHMARK(BM_ActivityStartSingleThreadSdl)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
