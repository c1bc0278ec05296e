// The structural check of downloaded media: every kind the game plays passes whole, and what a
// server may send instead (a page, a tag with no sound, a file cut short) does not.
#include "game/cache/media_check.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>

#include "engine/audio/audio_clip.h"
#include "engine/media/media_loader.h"
#include "tests/game/cache/media_bytes.h"

namespace {

// A file that cannot be read gives an empty string, which the callers have to notice themselves.
std::string fixture(const char* name) {
    return engine::readFile(std::string(KELIME_TEST_DIR) + "/../../engine/audio/fixtures/" + name)
        .value_or("");
}

std::string jpegBytes() {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 16, 12, 24, SDL_PIXELFORMAT_RGB24);
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 200, 80, 20));
    // Fixed room for the encoder to write into; the unused tail is cut off below.
    std::string out(64 * 1024, '\0');
    SDL_RWops* rw = SDL_RWFromMem(out.data(), int(out.size()));
    IMG_SaveJPG_RW(s, rw, 0, 90);
    // The stream position after saving is the encoded length, so it has to be read before the
    // stream is closed.
    out.resize(size_t(SDL_RWtell(rw)));
    SDL_RWclose(rw);
    SDL_FreeSurface(s);
    return out;
}

// A 16-bit mono WAV of `frames` silent frames; `withData` false leaves out the data chunk.
std::string wavBytes(std::uint32_t frames, bool withData = true) {
    // Appends the low `bytes` bytes of v, lowest first, as RIFF wants: 22050 is 0x5622 and becomes
    // 22 56 00 00.
    auto le = [](std::string& s, std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) s += char((v >> (8 * i)) & 0xff);
    };
    std::string w = "RIFF";
    // The RIFF size leaves out its own first 8 bytes: 36 for the rest of the headers plus 2 per
    // frame. 2205 frames give 4446 in a file of 4454 bytes.
    le(w, 36 + frames * 2, 4);
    w += "WAVEfmt ";
    le(w, 16, 4);
    le(w, 1, 2);  // PCM
    le(w, 1, 2);  // mono
    le(w, 22050, 4);
    // Bytes per second: 22050 frames of 2 bytes. It must change together with the rate and the
    // sample size.
    le(w, 44100, 4);
    le(w, 2, 2);
    le(w, 16, 2);
    if (withData) {
        w += "data";
        le(w, frames * 2, 4);
        w.append(frames * 2, '\0');
    }
    return w;
}

// Each body goes to both checks, and the one for the other kind must refuse it. The engine's
// decoder must accept it too, so a pass here means the game can really open the file.
TEST(MediaCheck, WholeMediaOfEveryKindPassAndAgreeWithTheirDecoders) {
    struct Case {
        const char* what;
        bool picture;
        std::string body;
    };
    const std::vector<Case> cases = {
        {"PNG", true, kelime_test::pngBytes(40, 30)},
        {"JPEG", true, jpegBytes()},
        {"MP3 44 kHz mono", false, fixture("tone_1s_44k_mono.mp3")},
        {"MP3 22 kHz stereo", false, fixture("tone_05s_22k_stereo.mp3")},
        {"OGG", false, fixture("tone_05s_22k_stereo.ogg")},
        {"WAV", false, wavBytes(2205)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Stops at an unreadable fixture, which would otherwise look like a fault in the media
        // check.
        ASSERT_FALSE(c.body.empty());
        std::string why;
        if (c.picture) {
            EXPECT_TRUE(game::isWholePicture(c.body, why)) << why;
            EXPECT_FALSE(game::isWholeSound(c.body, why));
            EXPECT_TRUE(
                engine::MediaLoader::decodePictureMemory(c.body.data(), c.body.size(), c.what, why))
                << why;
        } else {
            EXPECT_TRUE(game::isWholeSound(c.body, why)) << why;
            EXPECT_FALSE(game::isWholePicture(c.body, why));
            EXPECT_NE(engine::AudioClip::loadMemory(c.body.data(), c.body.size(), why), nullptr)
                << why;
        }
    }
}

TEST(MediaCheck, PagesTagsAndFilesCutShortAreRefused) {
    // The cuts below aim at different parts. A PNG ends with a 12-byte IEND chunk (length, type
    // and checksum, 4 bytes each), so dropping 12 bytes leaves the picture data whole and removes
    // only the end mark.
    const std::string png = kelime_test::pngBytes(40, 30);
    const std::string jpeg = jpegBytes();
    const std::string mp3 = fixture("tone_1s_44k_mono.mp3");
    std::string tagOnly = "ID3\x03";
    // The rest of the ID3 header, ending in a tag size of 16, which the 16 zero bytes below fill
    // exactly. The explicit length 6 is needed because a plain literal would stop at its first
    // zero.
    tagOnly += std::string("\0\0\0\0\0\x10", 6);
    tagOnly.append(16, '\0');
    // One frame header whose next frame is not where its length says.
    std::string lonelyFrame = "\xFF\xFB\x90\x64";
    lonelyFrame.append(2000, 'x');
    std::string notVorbis = "OggS";
    notVorbis.append(60, '\0');
    struct Case {
        const char* what;
        bool picture;
        std::string body;
    };
    const std::vector<Case> cases = {
        {"HTML page", true, "<!DOCTYPE html><html><body>Giriş yapın</body></html>"},
        {"PNG cut in its data", true, png.substr(0, png.size() / 2)},
        {"PNG without its end", true, png.substr(0, png.size() - 12)},
        {"JPEG cut short", true, jpeg.substr(0, jpeg.size() - 100)},
        {"HTML page", false, "<html>404</html>"},
        {"ID3 tag and no sound", false, tagOnly},
        {"one MPEG frame header and noise", false, lonelyFrame},
        {"OGG that is not Vorbis", false, notVorbis},
        {"WAV without sound data", false, wavBytes(100, false)},
        {"empty", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string why;
        EXPECT_FALSE(c.picture ? game::isWholePicture(c.body, why)
                               : game::isWholeSound(c.body, why));
        // `why` is new for each case, so a text in it comes from this very refusal.
        EXPECT_FALSE(why.empty());
    }
}

}  // namespace
