/*
 * Checks that pictures and sounds load from local files, that bad files end in an error, and that
 * pictures are limited or reduced in size. A load is started on the game thread, done by a worker
 * and applied when the main-thread queue is drained, so a test has to call drainLoads before it
 * reads a result. decodePicture, fitPicture and pathFromUrl are called directly and need no
 * draining. Each fixture test writes its files into a scratch folder named after the test.
 */
#include "engine/media/media_loader.h"

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/core/main_thread.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "tests/engine/audio/audio_test_files.h"

using namespace engine;

namespace {

// Runs game-thread hand-overs until every local load has been applied (as a headless frame
// does), failing after a generous wall-clock limit instead of hanging.
void drainLoads() {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (LocalLoads::count() > 0 && std::chrono::steady_clock::now() < limit) {
        MainThread::drain();
        // Gives the workers time to run instead of spinning on the queue.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    MainThread::drain();
    // ASSERT leaves only this helper, not the test that called it, which goes on to check its own
    // loads.
    ASSERT_EQ(LocalLoads::count(), 0);
}

// Writes a PNG whose pixel (x, y) has red x, green y and blue 200, so a test can tell where a
// pixel came from. Alpha is 128, or left out of the file when alpha is false. Returns the full
// path.
std::string writePng(const std::filesystem::path& dir, const char* name, int w, int h, bool alpha) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(
        0, w, h, 32, alpha ? SDL_PIXELFORMAT_RGBA32 : SDL_PIXELFORMAT_RGB888);
    // Pixels are addressed as 32-bit values while pitch counts bytes, hence the division by 4
    // below.
    auto* px = static_cast<uint32_t*>(s->pixels);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px[y * s->pitch / 4 + x] = SDL_MapRGBA(s->format, Uint8(x), Uint8(y), 200, 128);
    // out is either s itself or its converted copy. In the second case s is freed at once, so the
    // single free at the end fits both.
    SDL_Surface* out = s;
    if (!alpha) {
        out =
            SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGB24, 0);  // saved as a PNG without alpha
        SDL_FreeSurface(s);
    }
    const std::string path = (dir / name).string();
    EXPECT_EQ(IMG_SavePNG(out, path.c_str()), 0) << SDL_GetError();
    SDL_FreeSurface(out);
    return path;
}

class MediaLoaderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir =
            testfiles::scratchDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    std::filesystem::path dir;
};

TEST_F(MediaLoaderTest, PictureAndSoundLoadFromFileUrls) {
    writePng(dir, "kedi.png", 40, 30, false);
    writePng(dir, "kopek.png", 8, 6, true);
    std::filesystem::copy_file(testfiles::fixture("tone_1s_44k_mono.mp3"), dir / "kedi.mp3");
    const std::string base = "file://" + dir.string() + "/";

    bool hookSawDone = false;
    // The hook runs when the load is applied and finds ok() already settled.
    auto rgb =
        MediaLoader::loadPicture(base + "kedi.png", [&](PictureLoad& l) { hookSawDone = l.ok(); });
    auto rgba = MediaLoader::loadPicture((dir / "kopek.png").string());  // a plain path works too
    auto sound = MediaLoader::loadSound(base + "kedi.mp3");
    // A load counts until it is applied, so all three are still here even if a worker has already
    // finished one.
    EXPECT_EQ(LocalLoads::count(), 3);
    EXPECT_FALSE(rgb->isDone()) << "results are applied on the game thread only";
    drainLoads();

    ASSERT_TRUE(rgb->ok()) << rgb->error();
    EXPECT_TRUE(hookSawDone);
    EXPECT_EQ(rgb->result().width(), 40);
    EXPECT_EQ(rgb->result().height(), 30);
    const SDL_PixelFormat* f = rgb->result().surface->format;
    // The file has no alpha, yet the surface must have four bytes per pixel and an alpha mask.
    EXPECT_EQ(f->BytesPerPixel, 4);
    EXPECT_NE(f->Amask, 0u);
    Uint8 r, g, b, a;
    const auto* px = static_cast<const uint32_t*>(rgb->result().surface->pixels);
    // Pixel (7, 5): red 7, green 5 and blue 200 as writePng made them, with alpha filled in as
    // 255.
    SDL_GetRGBA(px[5 * rgb->result().surface->pitch / 4 + 7], f, &r, &g, &b, &a);
    EXPECT_EQ(std::vector<int>({r, g, b, a}), std::vector<int>({7, 5, 200, 255}));

    ASSERT_TRUE(rgba->ok()) << rgba->error();
    EXPECT_EQ(rgba->result().width(), 8);

    ASSERT_TRUE(sound->ok()) << sound->error();
    EXPECT_NEAR(sound->result()->length(), 1.0, 0.01);
}

TEST_F(MediaLoaderTest, BadFilesEndWithAnErrorText) {
    const auto png = testfiles::readBytes(writePng(dir, "good.png", 64, 64, false));
    const auto mp3 = testfiles::readBytes(testfiles::fixture("tone_1s_44k_mono.mp3"));
    testfiles::writeBytes((dir / "truncated.png").string(),
                          {png.begin(), png.begin() + long(png.size() / 2)});
    testfiles::writeBytes((dir / "text.png").string(), {'h', 'e', 'l', 'l', 'o'});
    testfiles::writeBytes((dir / "empty.png").string(), {});
    // Good PNG bytes under a sound's name, which the sound loader must turn down.
    testfiles::writeBytes((dir / "picture.mp3").string(), png);
    testfiles::writeBytes((dir / "header.mp3").string(), {mp3.begin(), mp3.begin() + 100});
    const std::string base = "file://" + dir.string() + "/";

    std::vector<std::shared_ptr<PictureLoad>> pictures;
    std::filesystem::create_directory(dir / "folder.png");
    // The last, empty name makes the URL that of the folder itself, and folder.png is a folder
    // too.
    for (const char* name :
         {"missing.png", "truncated.png", "text.png", "empty.png", "folder.png", ""})
        pictures.push_back(MediaLoader::loadPicture(base + name));
    // This path leads back to the good file, so the .. in it is the only reason to refuse it.
    pictures.push_back(
        MediaLoader::loadPicture(base + "../" + dir.filename().string() + "/good.png"));
    pictures.push_back(MediaLoader::loadPicture("https://example.invalid/good.png"));
    std::vector<std::shared_ptr<SoundLoad>> sounds;
    for (const char* name : {"missing.mp3", "picture.mp3", "header.mp3", "folder.png", ""})
        sounds.push_back(MediaLoader::loadSound(base + name));
    // Failed loads have to be counted off as well, or the wait would run into its time limit.
    drainLoads();

    for (auto& l : pictures) {
        EXPECT_TRUE(l->isDone()) << l->url();
        EXPECT_FALSE(l->ok()) << l->url();
        EXPECT_FALSE(l->error().empty()) << l->url();
        EXPECT_FALSE(l->result()) << l->url();
    }
    for (auto& l : sounds) {
        EXPECT_FALSE(l->ok()) << l->url();
        EXPECT_FALSE(l->error().empty()) << l->url();
        EXPECT_EQ(l->result(), nullptr) << l->url();
    }
    // The text names the file, so a log line alone tells which one was missing.
    EXPECT_NE(pictures[0]->error().find("missing.png"), std::string::npos) << pictures[0]->error();
}

// Question pictures come from the server: only PNG and JPEG, told by their bytes, and never
// larger than the limit, which is read from the header before anything is decoded.
TEST_F(MediaLoaderTest, OnlyPngAndJpegWithinTheSizeLimitDecode) {
    const auto png = testfiles::readBytes(writePng(dir, "p.png", 12, 10, false));
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 16, 8, 24, SDL_PIXELFORMAT_RGB24);
    ASSERT_EQ(IMG_SaveJPG(s, (dir / "j.jpg").c_str(), 90), 0) << SDL_GetError();
    SDL_FreeSurface(s);
    const auto jpg = testfiles::readBytes((dir / "j.jpg").string());

    // A 25-byte GIF whose screen is 18759 x 14406 (5.6 GB once decoded).
    const std::vector<uint8_t> gif = {'G',  'I',  'F',  '8',  '9',  'a',  0x47, 0x49, 0x46,
                                      0x38, 0x00, 0x00, 0x00, 0x2c, 0x00, 0x00, 0x00, 0x00,
                                      0x47, 0x49, 0x46, 0x38, 0x00, 0x02, 0x3b};
    const std::string svgText =
        "<svg xmlns='http://www.w3.org/2000/svg' width='8' height='8'><rect width='8' "
        "height='8'/></svg>";
    // Takes the bytes by value and returns the changed copy, so the good file can be patched more
    // than once.
    auto patched = [](std::vector<uint8_t> b, size_t at, std::vector<uint8_t> with) {
        std::copy(with.begin(), with.end(), b.begin() + long(at));
        return b;
    };
    // IHDR width and height sit at bytes 16..23; the chunk's CRC is left as it was, since a
    // bomb needs no valid CRC to be refused by its size.
    const auto bigPng = patched(png, 16, {0, 0, 0x49, 0x47, 0, 0, 0x38, 0x46});
    // 0x1001 is 4097, and the height stays at 10, so one side over the limit is enough to refuse.
    const auto widePng = patched(png, 16, {0, 0, 0x10, 0x01, 0, 0, 0, 10});
    // Finds the JPEG frame header, marker FF C0 for baseline or FF C2 for progressive. The search
    // starts behind the two-byte start marker, so 0 can stand for not found.
    size_t sof = 0;
    for (size_t i = 2; i + 9 < jpg.size() && !sof; ++i)
        if (jpg[i] == 0xFF && (jpg[i + 1] == 0xC0 || jpg[i + 1] == 0xC2)) sof = i;
    ASSERT_NE(sof, 0u);
    // The marker takes 2 bytes, the length 2 and the precision 1, so height and width start 5
    // bytes in. 0x1388 is 5000.
    const auto bigJpg = patched(jpg, sof + 5, {0x13, 0x88, 0x13, 0x88});  // 5000 x 5000

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int width;  // 0: refused
        // A piece of text that the error must contain, such as the side read from the header.
        const char* says;
    };
    // The first two names claim the other format and still decode, since the bytes decide.
    const std::vector<Case> cases = {
        {"jpeg-named.png", jpg, 16, ""},
        {"png-named.jpg", png, 12, ""},
        {"bomb.png", gif, 0, "PNG or JPEG"},
        {"art.png", {svgText.begin(), svgText.end()}, 0, "PNG or JPEG"},
        {"big.png", bigPng, 0, "18759"},
        {"wide.png", widePng, 0, "4097"},
        {"big.jpg", bigJpg, 0, "5000"},
    };
    for (const auto& c : cases) {
        testfiles::writeBytes((dir / c.name).string(), c.bytes);
        std::string error;
        Picture p = MediaLoader::decodePicture((dir / c.name).string(), error);
        EXPECT_EQ(p.width(), c.width) << c.name << ": " << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.name << ": " << error;
    }
}

TEST_F(MediaLoaderTest, ManyLoadsInParallelAllComplete) {
    writePng(dir, "p.png", 128, 128, false);
    std::filesystem::copy_file(testfiles::fixture("tone_1s_44k_mono.mp3"), dir / "s.mp3");
    const std::string base = "file://" + dir.string() + "/";
    std::vector<std::shared_ptr<PictureLoad>> pictures;
    std::vector<std::shared_ptr<SoundLoad>> sounds;
    for (int i = 0; i < 60; ++i) {
        pictures.push_back(MediaLoader::loadPicture(base + "p.png"));
        sounds.push_back(MediaLoader::loadSound(base + "s.mp3"));
    }
    // Two loads for each of the 60 rounds. With at most four workers most of them have to wait
    // their turn, and none may be lost.
    EXPECT_EQ(LocalLoads::count(), 120);
    EXPECT_GE(MediaLoader::workerCount(), 2);
    EXPECT_LE(MediaLoader::workerCount(), 4);
    drainLoads();
    for (auto& l : pictures) EXPECT_EQ(l->result().width(), 128);
    for (auto& l : sounds) EXPECT_TRUE(l->ok()) << l->error();
}

// A picture kept smaller than its file must look as the full one did when the renderer
// stretched it to that size: the same pixels, blending included.
TEST_F(MediaLoaderTest, ReducedPicturesShowTheSamePixelsAsTheStretchedOriginal) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 200, 150, 32, SDL_PIXELFORMAT_RGBA32);
    auto* px = static_cast<Uint8*>(s->pixels);
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 200; ++x) {
            Uint8* p = px + y * s->pitch + x * 4;
            // Blocks 3 px wide and 5 px high with hard edges: picking or mixing the source pixels
            // in another way would change the result.
            const bool stripe = (x / 3 + y / 5) % 2 != 0;
            p[0] = Uint8(x);
            p[1] = stripe ? 255 : Uint8(y);
            p[2] = Uint8(x * y);
            // Alpha is 255 on the stripes and runs from 40 to 189 elsewhere, so the blending is
            // put to the test as well.
            p[3] = Uint8(stripe ? 255 : 40 + y);
        }
    // The picture owns the surface from here on, so s is not freed by hand.
    const Picture full{std::shared_ptr<SDL_Surface>(s, SDL_FreeSurface)};

    struct Case {
        int maxSide, w, h;
    };
    // A limit of 0 means none, and 200 or 500 leave the picture as it is. For 80 the height is 150
    // * 80 / 200 = 60; for 101 it is 75.75, rounded to 76; for 1 it is 0.75, which becomes 1.
    for (const Case c : {Case{0, 200, 150}, Case{200, 200, 150}, Case{500, 200, 150},
                         Case{80, 80, 60}, Case{101, 101, 76}, Case{1, 1, 1}}) {
        std::string error;
        const Picture small = MediaLoader::fitPicture(full, c.maxSide, error);
        ASSERT_TRUE(small) << c.maxSide << ": " << error;
        EXPECT_EQ(small.width(), c.w) << c.maxSide;
        EXPECT_EQ(small.height(), c.h) << c.maxSide;
        if (c.w == 200) {
            EXPECT_EQ(small.surface, full.surface) << "a picture that fits is not copied";
            continue;
        }
        // Draws a picture over a coloured background into a frame of the reduced size and returns
        // the bytes. The full picture is shrunk by the renderer, while the small one is drawn one
        // to one.
        auto frameOf = [&](const Picture& p) {
            auto r = Renderer::createSoftware(c.w, c.h);
            r->beginFrame(Color(0.2f, 0.5f, 0.9f, 1));
            auto tex = Texture::fromSurface(p.surface.get(), r.get());
            // Without rectangles the whole texture covers the whole frame.
            SDL_RenderCopy(r->sdl(), tex->sdl(), nullptr, nullptr);
            r->endFrame();
            SDL_Surface* frame = r->readPixels();
            std::vector<Uint8> out;
            for (int y = 0; y < frame->h; ++y) {
                // Rows are copied without their padding, whose bytes are not part of the picture
                // and could differ.
                const auto* row = static_cast<const Uint8*>(frame->pixels) + y * frame->pitch;
                out.insert(out.end(), row, row + frame->w * 4);
            }
            SDL_FreeSurface(frame);
            return out;
        };
        EXPECT_EQ(frameOf(small), frameOf(full)) << c.maxSide;
    }

    // Loads reduce on the worker; the file stays as it was.
    const std::string path = writePng(dir, "big.png", 128, 96, true);
    // No hook is passed, and a largest side of 64 halves 128 x 96 to 64 x 48.
    auto load = MediaLoader::loadPicture("file://" + path, {}, 64);
    drainLoads();
    ASSERT_TRUE(load->ok()) << load->error();
    EXPECT_EQ(load->result().width(), 64);
    EXPECT_EQ(load->result().height(), 48);
    std::string error;
    // Decoding the file directly still gives the full width, so the reduction was not written
    // back.
    EXPECT_EQ(MediaLoader::decodePicture(path, error).width(), 128);
}

// Checks which requests become a local path. Two dots are refused only as a whole part of the
// path, so the name ..hidden.png passes while a part that is just .. does not.
TEST(MediaUrl, PathsFromRequests) {
    struct Case {
        const char* url;
        const char* path;  // "" = refused
    };
    for (const Case& c :
         {Case{"file:///data/app/kedi.png", "/data/app/kedi.png"},
          Case{"/data/app/kedi.png", "/data/app/kedi.png"},
          Case{"file:///data/app/a b.mp3", "/data/app/a b.mp3"},
          Case{"file:///data/app/..hidden.png", "/data/app/..hidden.png"},
          Case{"file:///data/app/../etc/passwd", ""}, Case{"file:///data/app/..", ""},
          Case{"http://host/kedi.png", ""}, Case{"file://", ""}, Case{"", ""}}) {
        std::string error;
        EXPECT_EQ(MediaLoader::pathFromUrl(c.url, error), c.path) << c.url;
        // An error text must be there exactly when no path is expected.
        EXPECT_EQ(error.empty(), *c.path != 0) << c.url << ": " << error;
    }
}

}  // namespace
