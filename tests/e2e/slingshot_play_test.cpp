// The real program plays the slingshot of the demo project: it pulls the band, reads the aiming
// preview from the state dump, works out the pull that carries the ball into the chosen picture
// and lets go, as a child aims by the dotted path. Well played (the spoken word's picture every
// time, after one short shot into the ground) it ends at 100 with every heart; badly played (the
// other picture every time) the third heart ends it at 0. Screenshots of aiming, a miss, a hit and
// the scoreboard go to KELIME_SHOT_DIR when it is set.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/download_server.h"
#include "tests/e2e/run_kelime.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct P {
    double x = 0, y = 0;
};
P operator+(P a, P b) {
    return {a.x + b.x, a.y + b.y};
}
P operator-(P a, P b) {
    return {a.x - b.x, a.y - b.y};
}
P operator*(P a, double k) {
    return {a.x * k, a.y * k};
}
double len(P a) {
    return std::hypot(a.x, a.y);
}

P world(const json& o) {
    return {o["position"][0].get<double>(), o["position"][1].get<double>()};
}
P screen(const json& o) {
    return {o["screen"][0].get<double>(), o["screen"][1].get<double>()};
}

// Every active object of a dump, depth first.
void flatten(const json& objs, std::vector<const json*>& out) {
    for (auto& o : objs) {
        if (!o.value("active", false)) continue;
        out.push_back(&o);
        if (o.contains("children")) flatten(o["children"], out);
    }
}

// What a turn of the dump shows (it keeps the dump its objects point into).
struct Board {
    explicit Board(json d) : root(std::move(d)) {
        if (root.is_object()) flatten(root["objects"], all);
    }
    Board(const Board&) = delete;
    Board& operator=(const Board&) = delete;
    json root;
    std::vector<const json*> all;
    const json* find(const std::string& name) const {
        for (auto* o : all)
            if ((*o)["name"] == name) return o;
        return nullptr;
    }
    std::vector<const json*> targets() const {
        std::vector<const json*> out;
        for (auto* o : all)
            if ((*o)["tag"] == "Item") out.push_back(o);
        return out;
    }
    bool ended() const { return find("scoreboard") != nullptr; }
    std::string word() const {
        const json* t = find("soruText");
        return t ? t->value("text", "") : "";
    }
    bool loaded() const {
        const json* line = find("trajectory");
        return line && (*line)["line"].value("enabled", false);
    }
    /// The ground's top edge (world units).
    double groundTop() const {
        const json* g = find("zemin");
        return g ? world(*g).y + (*g)["size"][1].get<double>() / 2 : -1e9;
    }
    int hearts() const {
        return (find("h1") != nullptr) + (find("h2") != nullptr) + (find("h3") != nullptr);
    }
};

// World to screen pixels, read from two objects far apart that the dump places in both.
struct View {
    double a = 0, bx = 0, by = 0;
    explicit View(const Board& b) {
        const json* c = b.find("center");
        const json* s = b.find("sagDuvar");
        const json* t = b.targets().empty() ? nullptr : b.targets().back();
        const json* far = t ? t : s;
        a = (screen(*far).x - screen(*c).x) / (world(*far).x - world(*c).x);
        bx = screen(*c).x - a * world(*c).x;
        by = screen(*c).y + a * world(*c).y;
    }
    P px(P w) const { return {a * w.x + bx, by - a * w.y}; }
};

std::string at(P px) {
    return "[" + std::to_string(px.x) + ", " + std::to_string(px.y) + "]";
}

// The preview's points: a ballistic path sampled at equal times, so p_i = A + B i + C i^2.
std::vector<P> previewOf(const Board& b) {
    std::vector<P> pts;
    for (auto& p : (*b.find("trajectory"))["line"]["points"])
        pts.push_back({p[0].get<double>(), p[1].get<double>()});
    return pts;
}

// How near a path comes to `goal` before it crosses the box of half side `half` around `avoid`
// or falls below the ground.
double missBy(const std::vector<P>& path, P goal, const P* avoid, double half, double ground) {
    double best = 1e9;
    for (size_t i = 1; i < path.size(); ++i)
        for (int s = 0; s <= 10; ++s) {
            P p = path[i - 1] + (path[i] - path[i - 1]) * (s / 10.0);
            if (avoid && std::abs(p.x - avoid->x) < half && std::abs(p.y - avoid->y) < half)
                return best;
            if (p.y < ground) return best;
            best = std::min(best, len(p - goal));
        }
    return best;
}

class SlingshotRun {
  public:
    SlingshotRun(e2e::Sandbox& box, e2e::ContentServerProcess& server, int w, int h,
                 std::string shots)
        : size_(std::to_string(w) + "x" + std::to_string(h)), shots_(std::move(shots)) {
        auto args = server.gameArgs();
        args.insert(args.end(), {"--seed", "4", "--size", size_, "--seconds", "600"});
        k_ = std::make_unique<e2e::StreamedKelime>(box, args);
        k_->sendScript(
            e2e::scriptFile("slingshot_open.jsonl", {{"SHOTS", shots_}, {"SIZE", size_}}));
    }
    e2e::StreamedKelime& k() { return *k_; }
    json dump() { return k_->dump(); }
    std::string shot(const std::string& name) const {
        return shots_ + "/" + size_ + "-sr01-" + name + ".png";
    }

    /// One short pull straight back: the ball lands before the targets.
    void miss(const Board& b) {
        View v(b);
        const P c = world(*b.find("center"));
        const P pull = v.px(c + P{-0.6, 0});
        k_->sendScript(
            e2e::scriptFile("slingshot_miss.jsonl", {{"SHOTS", shots_},
                                                     {"SIZE", size_},
                                                     {"PULL_X", std::to_string(pull.x)},
                                                     {"PULL_Y", std::to_string(pull.y)}}));
    }

    /// Pulls, reads the preview, aims at `goal` (keeping clear of `other`) and lets go. False if
    /// no pull the preview shows reaches it.
    bool shoot(const Board& b, const json& goal, const json* other, bool screenshot) {
        View v(b);
        const P c = world(*b.find("center"));
        const P g = world(goal);
        const double ground = b.groundTop();
        P avoid;
        const P* avoidP = nullptr;
        if (other && world(*other).x < g.x) {
            avoid = world(*other);
            avoidP = &avoid;
        }
        // A probe pull gives the preview's scale: its index step B - C/5 grows with the pull.
        const P probe = c + P{-1.0, -0.5};
        // Commands that finish at once run in the same frame: each move gets frames of its own
        // before the dump reads where the band went.
        k_->send(R"({"press": "slingShot"})");
        k_->send(R"({"wait": 0.05})");
        k_->send(std::string(R"({"press": )") + at(v.px(probe)) + "}");
        k_->send(R"({"wait": 0.05})");
        Board pb(dump());
        std::vector<P> pts = previewOf(pb);
        if (pts.size() < 3) return false;
        const P C = (pts[2] - pts[1] * 2 + pts[0]) * 0.5;
        const P u = pts[1] - pts[0] - C - C * 0.2;
        const double k = len(u) / len(c - probe);
        const double offset = len(pts[0] - probe);
        // The pull whose modelled path passes nearest the target's centre.
        double best = 1e9;
        P bestPull;
        for (double l = 0.5; l <= 2.05; l += 0.05)
            for (int deg = 5; deg <= 75; ++deg) {
                const double a = deg * M_PI / 180;
                const P d{-std::cos(a), -std::sin(a)};
                const P pouch = c + d * l;
                if (pouch.y < ground + 0.6) continue;  // the band stops above the ground
                const P start = pouch + d * offset;
                const P vel = (c - pouch) * k;
                std::vector<P> path;
                for (int i = 0; i < 25; ++i)
                    path.push_back(start + (vel + C * 0.2) * i + C * double(i * i));
                // Clear of the other target by a margin, so the real path clears it too.
                const double m = missBy(path, g, avoidP, 1.7, ground);
                if (m < best) {
                    best = m;
                    bestPull = pouch;
                }
            }
        k_->send(std::string(R"({"press": )") + at(v.px(bestPull)) + "}");
        k_->send(R"({"wait": 0.05})");
        // The preview at that pull must agree before the band is let go.
        Board aimed(dump());
        const double m = missBy(previewOf(aimed), g, avoidP, 1.35, ground);
        if (screenshot) k_->send(R"({"screenshot": ")" + shot("aim") + "\"}");
        k_->send(std::string(R"({"release": )") + at(v.px(bestPull)) + "}");
        if (m >= 0.5)
            ADD_FAILURE() << "model miss " << best << ", preview miss " << m << " at pull "
                          << bestPull.x << ", " << bestPull.y << " for " << g.x << ", " << g.y
                          << (avoidP ? " over the other target" : "");
        return m < 0.5;
    }

  private:
    std::string size_, shots_;
    std::unique_ptr<e2e::StreamedKelime> k_;
};

// Plays to the end; `right` picks the spoken word's picture, else the other one. Returns the
// last dump.
json playTo(SlingshotRun& run, bool right, int& shots) {
    json d;
    bool missed = false, shotAim = false, shotHit = false;
    int lastHearts = 3;
    std::string lastWord;
    for (int step = 0; step < 400; ++step) {
        d = run.dump();
        if (d.is_null()) return d;
        Board b(d);
        if (b.ended()) return d;
        const std::string word = b.word();
        auto targets = b.targets();
        const json* goal = nullptr;
        const json* other = nullptr;
        for (auto* t : targets) {
            const bool isWord = (*t)["name"] == word;
            if (isWord == right && !goal)
                goal = t;
            else
                other = t;
        }
        // Both targets turned to face the pupil: the word is asked and hits are judged.
        auto opened = [](const json* t) {
            return t && (*t)["animator"].value("state", "") == "itemOpenAnim" &&
                   (*t)["animator"].value("time", 0.0) >= 1;
        };
        const bool open = targets.size() == 2 && opened(goal) && opened(other) && b.loaded();
        if (!open) {
            run.k().send(R"({"wait": 0.2})");
            continue;
        }
        if (!missed) {
            missed = true;
            run.miss(b);
            continue;
        }
        EXPECT_TRUE(run.shoot(b, *goal, other, !shotAim)) << "the preview does not reach " << word;
        shotAim = true;
        ++shots;
        // Wait for the judgement: the targets of this word go, or a heart does.
        for (int i = 0; i < 40; ++i) {
            run.k().send(R"({"wait": 0.1})");
            Board after(run.dump());
            if (after.ended() || after.hearts() != lastHearts || !after.find(word) ||
                after.word() != word) {
                if (!shotHit) {
                    run.k().send(R"({"screenshot": ")" + run.shot("hit") + "\"}");
                    shotHit = true;
                }
                lastHearts = after.hearts();
                break;
            }
        }
        lastWord = word;
    }
    return d;
}

void copyShots(const std::string& from, const char* to) {
    if (!to) return;
    for (auto& f : fs::directory_iterator(from))
        if (f.path().extension() == ".png")
            fs::copy_file(f.path(), fs::path(to) / f.path().filename(),
                          fs::copy_options::overwrite_existing);
}

TEST(SlingshotPlay, AimingAtTheSpokenWordsPictureEveryTimeScoresAHundred) {
    e2e::Sandbox box("sr01-right");
    e2e::seedLaterStart(box, json::object({{"tutorialSlingShot", 1}}));
    e2e::ContentServerProcess server(box.file("server.log"));
    ASSERT_FALSE(server.baseUrl().empty());
    SlingshotRun run(box, server, 1280, 720, box.root.string());
    int shots = 0;
    json end = playTo(run, true, shots);
    ASSERT_FALSE(end.is_null()) << run.k().output();
    run.k().send(R"({"wait": 4})");
    run.k().send(R"({"screenshot": ")" + run.shot("scoreboard") + "\"}");
    end = run.dump();
    Board b(end);
    const json* score = b.find("scoreText");
    ASSERT_TRUE(score) << run.k().output();
    EXPECT_EQ((*score)["text"], "100") << "after " << shots << " shots";
    EXPECT_EQ(shots, 10) << "one shot a word";
    for (const char* heart : {"h1", "h2", "h3"}) {
        const json* h = e2e::findObject(end["objects"], heart);
        ASSERT_TRUE(h) << heart;
        EXPECT_TRUE(h->value("activeSelf", false)) << heart << " was lost";
    }
    EXPECT_EQ(run.k().finish(), 0) << run.k().output();
    copyShots(box.root.string(), std::getenv("KELIME_SHOT_DIR"));
}

TEST(SlingshotPlay, AimingAtTheOtherPictureLosesTheThreeHeartsAndEndsAtZero) {
    e2e::Sandbox box("sr01-wrong");
    e2e::seedLaterStart(box, json::object({{"tutorialSlingShot", 1}}));
    e2e::ContentServerProcess server(box.file("server.log"));
    ASSERT_FALSE(server.baseUrl().empty());
    SlingshotRun run(box, server, 1024, 768, box.root.string());
    int shots = 0;
    json end = playTo(run, false, shots);
    ASSERT_FALSE(end.is_null()) << run.k().output();
    run.k().send(R"({"wait": 2})");
    run.k().send(R"({"screenshot": ")" + run.shot("scoreboard") + "\"}");
    end = run.dump();
    const json* score = e2e::findObject(end["objects"], "scoreText");
    ASSERT_TRUE(score) << run.k().output();
    EXPECT_EQ((*score)["text"], "0");
    EXPECT_EQ(shots, 3);
    for (const char* heart : {"h1", "h2", "h3"}) {
        const json* h = e2e::findObject(end["objects"], heart);
        ASSERT_TRUE(h) << heart;
        EXPECT_FALSE(h->value("activeSelf", true)) << heart << " is lost";
    }
    EXPECT_EQ(run.k().finish(), 0) << run.k().output();
    copyShots(box.root.string(), std::getenv("KELIME_SHOT_DIR"));
}

}  // namespace
