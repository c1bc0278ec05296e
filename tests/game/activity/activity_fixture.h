#pragma once
// What the activity tests share: a scratch app data directory with real PNG and MP3 files, a
// small catalogue in firebaseController::proje, the selection state, frames at 1/60 s with UI
// dispatch, and taps through the normal input path.
#include <unistd.h>

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/frame.h"
#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "engine/core/random.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/platform/app_paths.h"
#include "engine/platform/screen.h"
#include "engine/platform/settings.h"
#include "engine/render/camera.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "game/catalogue/firebase_controller.h"
#include "game/catalogue/selection_state.h"

namespace acttest {

using namespace engine;
using game::firebaseController;

/// One question of a fixture catalogue.
struct Q {
    std::string text;
    std::optional<std::string> imageName;
    std::optional<std::string> soundName;
};

/// One activity of a fixture catalogue.
struct A {
    std::string unit, name, key, code;
    std::vector<Q> questions;
};

/// Whether `a` is drawn before (under) `b` in one canvas, which draws its subtree in tree order.
inline bool drawnBefore(const engine::GameObject& a, const engine::GameObject& b) {
    auto chain = [](const engine::GameObject* o) {
        std::vector<const engine::GameObject*> up;
        for (; o; o = o->parent()) up.insert(up.begin(), o);
        return up;
    };
    const auto ca = chain(&a), cb = chain(&b);
    size_t i = 0;
    while (i < ca.size() && i < cb.size() && ca[i] == cb[i]) ++i;
    if (i == ca.size()) return i < cb.size();  // an object is drawn before its children
    if (i == cb.size() || i == 0) return false;
    return ca[i]->siblingIndex() < cb[i]->siblingIndex();
}

inline std::filesystem::path scratch(const std::string& name) {
    auto dir = std::filesystem::temp_directory_path() /
               ("kelime-act-" + name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

class ActivityTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Time::resetAll();
        Time::setTimeScale(1);
        Screen::setSize(1280, 720);
        Input::reset();
        Random::seed(7);
        Settings::instance().clear();
        game::DBMenager::reset();
        dir = scratch(::testing::UnitTest::GetInstance()->current_test_info()->name());
        AppPaths::setDataDir(dir.string());
    }
    void TearDown() override {
        SceneManager::shutdown();
        Input::reset();
        Time::setTimeScale(1);
        firebaseController::proje.reset();
        game::DBMenager::reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    /// A small real PNG in the data directory.
    std::string png(const std::string& name, int side = 16) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, side, side, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 200, 120, 40, 255));
        EXPECT_EQ(IMG_SavePNG(s, (dir / name).string().c_str()), 0) << SDL_GetError();
        SDL_FreeSurface(s);
        return name;
    }
    /// A real MP3 (one of the game's own effects) in the data directory.
    std::string mp3(const std::string& name) {
        std::filesystem::copy_file(std::string(KELIME_ASSET_DIR) + "/sfx/tap.mp3", dir / name,
                                   std::filesystem::copy_options::overwrite_existing);
        return name;
    }
    /// `n` complete questions named `stem`1 to `stem`n, each with a real picture (unless
    /// `pictures` is off) and a real sound of its name.
    std::vector<Q> numbered(int n, const std::string& stem = "w", bool pictures = true) {
        std::vector<Q> qs;
        for (int i = 1; i <= n; ++i) {
            const std::string w = stem + std::to_string(i);
            qs.push_back(
                {w, pictures ? std::optional(png(w + ".png")) : std::nullopt, mp3(w + ".mp3")});
        }
        return qs;
    }
    /// A file that is no picture and no sound.
    std::string junk(const std::string& name) {
        std::ofstream(dir / name) << "not media";
        return name;
    }

    /// Fills the catalogue slot with `activities` and
    /// selects the first activity.
    void catalogue(const std::vector<A>& activities) {
        firebaseController::projeModel proje;
        proje.units.emplace();
        int n = 0;
        for (const A& a : activities) {
            // Consecutive activities of one unit name share a unit; a name met again later
            // makes a second unit of that name.
            firebaseController::unitsModel* unit = nullptr;
            if (!proje.units->empty() && proje.units->back().name == a.unit)
                unit = &proje.units->back();
            if (!unit) {
                proje.units->emplace_back();
                unit = &proje.units->back();
                unit->name = a.unit;
                unit->csms.emplace();
            }
            firebaseController::csmModel c;
            c.name = a.name;
            c.key = a.key;
            c.code = a.code;
            c.questions.emplace();
            for (const Q& q : a.questions) {
                firebaseController::questionsModel qm;
                qm.key = a.key + "-" + std::to_string(++n);
                qm.text = q.text;
                qm.imageName = q.imageName;
                qm.soundName = q.soundName;
                c.questions->push_back(qm);
            }
            unit->csms->push_back(c);
        }
        firebaseController::proje = proje;
        if (!activities.empty()) select(activities.front());
    }
    void select(const A& a) {
        game::DBMenager::uniteID = a.unit;
        game::DBMenager::csmsName = a.name;
        game::DBMenager::csmsKey = a.key;
        game::DBMenager::csmsCode = a.code;
    }

    /// `n` pictures named "<stem>N.png" and questions for them.
    std::vector<Q> pictureQuestions(int n, const std::string& stem = "w") {
        std::vector<Q> qs;
        for (int i = 1; i <= n; ++i)
            qs.push_back(
                {stem + std::to_string(i), png(stem + std::to_string(i) + ".png"), std::nullopt});
        return qs;
    }

    /// One frame of 1/60 s; local loads started in it are applied before the next (as headless
    /// runs do). `feed` injects input after Input::beginFrame.
    void frame(const std::function<void()>& feed = {}) {
        FrameHooks hooks;
        hooks.input = [&](Scene& s) {
            Input::beginFrame();
            if (feed) feed();
            s.service<EventSystem>().process();
        };
        runner.run(1.0 / 60, hooks);
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (LocalLoads::count() > 0 && std::chrono::steady_clock::now() < limit) {
            MainThread::drain();
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    /// Runs frames for `sec` of engine-clock time.
    void run(double sec) { frames(static_cast<int>(sec * 60 + 0.5)); }
    /// The same, named for the places where game time stands still meanwhile.
    void runRealtime(double sec) { run(sec); }
    /// Runs frames until `cond` holds, at most `maxSec` of engine-clock time. True if it held.
    bool runUntil(const std::function<bool()>& cond, double maxSec = 30) {
        for (int i = 0; i < static_cast<int>(maxSec * 60); ++i) {
            if (cond()) return true;
            frame();
        }
        return cond();
    }

    Scene& scene() { return *SceneManager::active(); }

    /// The screen pixel at the centre of `obj`.
    Vec2 screenOf(GameObject& obj) {
        Vec3 world = obj.transform().position();
        if (auto* rt = obj.getComponent<RectTransform>()) world = Vec3(rt->worldCenter());
        Vec3 p = Camera::main(scene()).worldToScreen(world);
        return {p.x, p.y};
    }
    /// A touch at `px`: pressed in one frame, released in the next.
    void tapAt(Vec2 px) {
        frame([&] { Input::injectPointer(1, TouchPhase::Began, px); });
        frame([&] { Input::injectPointer(1, TouchPhase::Ended, px); });
    }
    void tap(GameObject& obj) { tapAt(screenOf(obj)); }
    /// Taps the active object named `name` (the `nth` of that name in tree order).
    void tap(const std::string& name, size_t nth = 0) {
        auto all = scene().findAll(name);
        ASSERT_GT(all.size(), nth) << "no object " << name;
        tap(*all[nth]);
    }

    std::filesystem::path dir;
    FrameRunner runner;
};

}  // namespace acttest
