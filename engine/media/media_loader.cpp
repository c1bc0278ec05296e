#include "engine/media/media_loader.h"

#include <SDL.h>
#include <SDL_image.h>
#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "engine/media/png_decode.h"

namespace engine {

namespace {

// The cores this process may run on: a phone's big cores, a container's CPU set or a `taskset`
// give fewer than the machine has, and more workers than cores only add switching.
unsigned usableCores() {
#ifdef __linux__
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return unsigned(CPU_COUNT(&set));
#endif
    return std::max(1u, std::thread::hardware_concurrency());
}

// Decoding threads shared by every load. Started on the first request, joined at exit.
class Workers {
  public:
    static Workers& get() {
        static Workers w;
        return w;
    }
    int count() const { return int(threads_.size()); }
    void run(std::function<void()> job) {
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back(std::move(job));
        }
        wake_.notify_one();
    }
    ~Workers() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (auto& t : threads_) t.join();
    }

  private:
    Workers() {
        // SDL_image starts its decoders lazily and without locks; start them here, once.
        IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
        SDL_ClearError();
        const unsigned cores = usableCores();
        const int n = int(std::clamp(cores - 1, 2u, 4u));
        for (int i = 0; i < n; ++i) threads_.emplace_back([this] { loop(); });
    }
    void loop() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
                if (stopping_) break;
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            job();
        }
        // SDL keeps a per-thread error buffer; threads it did not start must free their own.
        SDL_TLSCleanup();
    }
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::thread> threads_;
    bool stopping_ = false;
};

// Decoders take an int length; no cached picture or sound comes near this.
constexpr long kMaxFileBytes = 256L << 20;

bool readFile(const std::string& path, std::vector<uint8_t>& out, std::string& error) {
    std::error_code ec;
    if (std::filesystem::exists(path, ec) && !std::filesystem::is_regular_file(path, ec)) {
        // A directory opens, and its "size" can be huge: never read one as a picture.
        error = path + ": not a file";
        return false;
    }
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        error = path + ": cannot open (" + std::strerror(errno) + ")";
        return false;
    }
    long size = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    if (size < 0 || size > kMaxFileBytes) {
        std::fclose(f);
        error = path + (size < 0 ? ": not a readable file" : ": too large for a picture or sound");
        return false;
    }
    out.resize(size_t(size));
    const size_t got = size ? std::fread(out.data(), 1, out.size(), f) : 0;
    const bool bad = std::ferror(f) != 0;
    std::fclose(f);
    if (bad) {
        error = path + ": read error";
        return false;
    }
    out.resize(got);
    return true;
}

bool is32BitWithAlpha(const SDL_PixelFormat* f) {
    return f->BytesPerPixel == 4 && f->Amask != 0;
}

}  // namespace

std::string MediaLoader::pathFromUrl(const std::string& url, std::string& error) {
    static const std::string kFile = "file://";
    std::string path;
    if (url.compare(0, kFile.size(), kFile) == 0) {
        path = url.substr(kFile.size());
        size_t start = 0;
        while (start <= path.size()) {
            const size_t end = std::min(path.find('/', start), path.size());
            if (path.compare(start, end - start, "..") == 0) {
                error = url + ": refused, the path leaves its directory";
                return {};
            }
            start = end + 1;
        }
    } else if (const size_t colon = url.find("://"); colon != std::string::npos) {
        error = url + ": not a local file";
        return {};
    } else {
        path = url;
    }
    if (path.empty()) error = "empty media path";
    return path;
}

Picture MediaLoader::decodePicture(const std::string& path, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!readFile(path, bytes, error)) return {};
    if (bytes.empty()) {
        error = path + ": empty file";
        return {};
    }
    if (isPng(bytes.data(), bytes.size())) {
        std::string why;
        SDL_Surface* png = decodePng(bytes.data(), bytes.size(), why);
        if (!png) {
            error = path + ": not a picture (" + why + ")";
            return {};
        }
        return Picture{std::shared_ptr<SDL_Surface>(png, SDL_FreeSurface)};
    }
    SDL_Surface* s = IMG_Load_RW(SDL_RWFromConstMem(bytes.data(), int(bytes.size())), 1);
    if (!s) {
        error = path + ": not a picture (" + SDL_GetError() + ")";
        SDL_ClearError();
        return {};
    }
    if (!is32BitWithAlpha(s->format)) {
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(s);
        if (!rgba) {
            error = path + ": cannot convert to RGBA (" + SDL_GetError() + ")";
            SDL_ClearError();
            return {};
        }
        s = rgba;
    }
    return Picture{std::shared_ptr<SDL_Surface>(s, SDL_FreeSurface)};
}

std::shared_ptr<PictureLoad> MediaLoader::loadPicture(const std::string& url,
                                                      std::function<void(PictureLoad&)> onLoaded) {
    auto load = std::make_shared<PictureLoad>(url);
    LocalLoads::add();
    Workers::get().run([load, url, onLoaded = std::move(onLoaded)]() mutable {
        std::string error;
        Picture picture;
        const std::string path = pathFromUrl(url, error);
        if (!path.empty()) picture = decodePicture(path, error);
        MainThread::post([load, picture = std::move(picture), error = std::move(error),
                          onLoaded = std::move(onLoaded)]() mutable {
            load->finish(std::move(picture), std::move(error));
            if (onLoaded) onLoaded(*load);
            LocalLoads::remove();
        });
    });
    return load;
}

std::shared_ptr<SoundLoad> MediaLoader::loadSound(const std::string& url) {
    auto load = std::make_shared<SoundLoad>(url);
    LocalLoads::add();
    Workers::get().run([load, url] {
        std::string error;
        std::shared_ptr<AudioClip> clip;
        const std::string path = pathFromUrl(url, error);
        if (!path.empty()) clip = AudioClip::loadFile(path, error);
        MainThread::post([load, clip = std::move(clip), error = std::move(error)]() mutable {
            load->finish(std::move(clip), std::move(error));
            LocalLoads::remove();
        });
    });
    return load;
}

int MediaLoader::workerCount() {
    return Workers::get().count();
}

}  // namespace engine
