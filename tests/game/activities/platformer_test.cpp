// The platformer: the character controller's physics on a small world of its own, the enemies'
// patrol, and the activity in its real scene (dealing the questions to the levels, judging
// pictures once per touch, hearts, enemies, the door, the level change, the countdown and the
// score).
#include <cmath>
#include <map>
#include <set>

#include "engine/core/game_object.h"
#include "engine/physics/box_collider2d.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/activities/kinds.h"
#include "game/activities/platformer/character.h"
#include "game/activities/platformer/controller.h"
#include "game/catalogue/settings_keys.h"
#include "tests/game/activity/activity_fixture.h"

namespace acttest {
namespace {

using game::platformer::CharacterController2D;
using game::platformer::marioGameController;
using game::platformer::marioGameLevelController;
using game::platformer::marioPlatforEnemyMove;
using game::platformer::marioPlayerController;
using game::platformer::smoothDamp;

// Length of one physics step when a test drives scene().fixedUpdate by hand. The step counts below
// are times in disguise: 50 steps are 1 s, and a force of 400 held for one step on 1 kg gives 400
// * 0.02 = 8 units/s.
constexpr float kStep = 0.02f;

// ---- Velocity smoothing against the exact critically damped spring ----

// The spring x'' = -2w x' - w^2 (x - target), w = 2 / smoothTime, solved exactly.
float exactSpring(float x0, float v0, float target, float smoothTime, float t) {
    // At t = 0 the formula returns target + c = x0, and its slope there is (v0 + w * c) - w * c =
    // v0, so both starting conditions hold. The double root of a critically damped spring gives
    // the factor that is linear in t.
    const float w = 2.0f / smoothTime;
    const float c = x0 - target;
    return target + (c + (v0 + w * c) * t) * std::exp(-w * t);
}

// Runs smoothDamp step by step beside the closed formula. For 0 to 4 with 0.05 s and a 0.02 s
// step, w is 40 and w * t is 0.8 after one step, so the exact value is 4 - 7.2 * exp(-0.8), about
// 0.77. The error allowed is 1% of the distance, here 0.04.
TEST(PlatformerSmoothing, FollowsTheCriticallyDampedSpringWithoutOvershoot) {
    struct Case {
        float from, to, smoothTime, dt;
    };
    const Case cases[] = {
        {0, 4, 0.05f, 0.02f},
        {4, 0, 0.05f, 0.02f},
        {-3, 5, 0.05f, 0.02f},
        {0, 4, 0.1f, 0.02f},
        {2, -2, 0.3f, 0.02f},
        {0, 4, 0.05f, 0.01f},
        {0, 1.44f, 0.05f, 0.02f} /* a crouched walk */,
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.from << " -> " << c.to << " in " << c.smoothTime << " s, step " << c.dt);
        // smoothDamp takes v by reference and updates it, so v has to live across the whole loop.
        // Resetting it at each step would restart the spring from rest and the curve would fall
        // behind the exact one.
        float x = c.from, v = 0;
        const float span = std::fabs(c.to - c.from);
        for (int i = 1; i <= 100; ++i) {
            x = smoothDamp(x, c.to, v, c.smoothTime, c.dt);
            const float exact = exactSpring(c.from, 0, c.to, c.smoothTime, c.dt * float(i));
            // The tolerance scales with the distance covered, so the short crouched walk of 1.44
            // is held to the same relative accuracy as the span of 8.
            EXPECT_NEAR(x, exact, 0.01f * span) << "step " << i;
            // Approaching from one side only: it never passes the target.
            if (c.to > c.from)
                EXPECT_LE(x, c.to + 1e-5f);
            else
                EXPECT_GE(x, c.to - 1e-5f);
        }
        EXPECT_NEAR(x, c.to, 0.001f * span + 1e-4f) << "settled";
    }
}

// ---- The character controller on a world of its own ----

class CharacterTest : public ActivityTest {
  protected:
    // A layer index, not a mask. The character's m_WhatIsGround needs the bit 1u << 8, while
    // GameObject::layer takes the plain 8.
    static constexpr int kGround = 8;

    void SetUp() override {
        ActivityTest::SetUp();
        // The scene is registered with an empty builder, so the world holds just what a test
        // creates and no level geometry can disturb the measured speeds and heights.
        SceneManager::registerScene("pf-world", [](Scene&) {});
        SceneManager::loadImmediately("pf-world");
    }

    // Takes the centre of the box, not its top. A floor centred at y = -0.5 with height 1 has its
    // surface at y = 0, which is why the tests can place the feet at 0.
    GameObject& ground(Vec2 center, Vec2 size, int layer = kGround, const char* name = "ground") {
        auto& g = scene().createObject(name);
        g.layer = layer;
        g.transform().localPosition = {center.x, center.y, 0};
        g.addComponent<BoxCollider2D>().size = size;
        return g;
    }
    /// A 0.8 x 1.2 character whose feet are at `feet`.
    CharacterController2D& character(Vec2 feet) {
        auto& c = scene().createObject("character");
        // The object's origin is the middle of the 1.2 high box, so it sits 0.6 above the feet.
        // The two check objects and feetY use the same 0.6, so a change of the height has to reach
        // all of them.
        c.transform().localPosition = {feet.x, feet.y + 0.6f, 0};
        auto& rb = c.addComponent<Rigidbody2D>();
        // Without this the box could tip over on an edge, and the feet would no longer be 0.6
        // straight below the centre.
        rb.setFreezeRotation(true);
        rb.setMass(1);
        // A plain pointer into the scene's object. It is valid only while this character exists,
        // and a second call of character() redirects it to the newer body.
        body = &rb;
        auto& shape = c.addComponent<BoxCollider2D>();
        shape.size = Vec2{0.8f, 1.2f};
        shape.setFriction(0);  // the walk sets the velocity itself
        auto& feetObj = scene().createObject("groundCheck", &c);
        feetObj.transform().localPosition = {0, -0.6f, 0};
        auto& head = scene().createObject("ceilingCheck", &c);
        head.transform().localPosition = {0, 0.6f, 0};
        auto& cc = c.addComponent<CharacterController2D>();
        cc.m_WhatIsGround = 1u << kGround;
        cc.m_GroundCheck = &feetObj;
        cc.m_CeilingCheck = &head;
        cc.OnLandEvent.add([this] { ++landings; });
        cc.OnCrouchEvent.add([this](bool on) { crouches.push_back(on); });
        return cc;
    }
    Rigidbody2D* body = nullptr;
    int landings = 0;
    std::vector<bool> crouches;
};

// Runs the move of each step after the controller's probe, as the player's fixedUpdate does.
class Mover : public Behaviour {
  public:
    const char* typeName() const override { return "Mover"; }
    std::function<void()> onStep;
    void fixedUpdate() override {
        if (onStep) onStep();
    }
};

class CharacterMoves : public CharacterTest {
  protected:
    CharacterController2D& make(Vec2 feet) {
        CharacterController2D& cc = character(feet);
        auto& mover = cc.gameObject().addComponent<Mover>();
        mover.onStep = [this, &cc] {
            // A jump request is cleared right after the call and so lasts one step, while nextMove
            // keeps its value until the test changes it. With a lasting jump flag the force of 400
            // could be applied again on following steps and the height checks would fail.
            cc.Move(nextMove, false, nextJump);
            nextJump = false;
        };
        return cc;
    }
    void steps(int n) {
        for (int i = 0; i < n; ++i) scene().fixedUpdate(kStep);
    }
    float feetY(CharacterController2D& cc) { return cc.transform().position().y - 0.6f; }
    float nextMove = 0;
    bool nextJump = false;
};

// The two ground boxes meet at x = 0, right under the feet, so the probe finds both and the land
// event fires once for each. A count above two would mean that the box on layer 3 or the
// character's own shape was taken for ground.
TEST_F(CharacterMoves, LandsOncePerGroundShapeAndIgnoresOtherLayersAndItself) {
    ground({-0.5f, -0.5f}, {1, 1}, kGround, "left");
    ground({0.5f, -0.5f}, {1, 1}, kGround, "right");
    ground({0, -0.15f}, {0.1f, 0.1f}, 3, "notGround");  // inside the probe, on another layer
    CharacterController2D& cc = make({0, 1});
    cc.gameObject().layer = kGround;  // its own shape is in the probe and on a ground layer
    steps(1);
    EXPECT_FALSE(cc.m_Grounded);
    // A fall of 1 unit takes sqrt(2 / 9.81), about 0.45 s or 23 steps. 60 steps leave time to land
    // and come to rest.
    steps(60);
    EXPECT_TRUE(cc.m_Grounded);
    EXPECT_EQ(landings, 2) << "two ground shapes under the feet: two landings";
    // On the ground the remaining grace time stands at its full value, and it runs down only once
    // the probe finds nothing.
    EXPECT_NEAR(cc.groundRemember, CharacterController2D::kGraceSec, 1e-6);
    steps(20);
    EXPECT_EQ(landings, 2) << "standing is not landing again";
}

TEST_F(CharacterMoves, JumpHeightFollowsTheForceOfOneStep) {
    ground({0, -0.5f}, {20, 1});
    CharacterController2D& cc = make({0, 0});
    steps(10);
    ASSERT_TRUE(cc.m_Grounded);
    nextJump = true;
    float top = feetY(cc);
    steps(1);
    // Force 400 over one step of 0.02 s on 1 kg: 8 units/s up.
    EXPECT_NEAR(body->velocity().y, 8.0f - 9.81f * kStep, 0.05f);
    // A jump at 8 units/s is back on the floor after 16 / 9.81, about 1.63 s. The loop covers 2 s,
    // so it sees both the top and the landing.
    for (int i = 0; i < 100; ++i) {
        steps(1);
        top = std::max(top, feetY(cc));
    }
    // Height from speed, v * v / (2 * g): 64 / 19.62 is about 3.26 units, and the check allows 5%
    // of that, about 0.16.
    const float expected = 8.0f * 8.0f / (2 * 9.81f);
    EXPECT_NEAR(top, expected, 0.05f * expected);
    EXPECT_TRUE(cc.m_Grounded) << "back on the ground";
}

TEST_F(CharacterMoves, AJumpIsAllowedForTheGraceTimeAfterTheGroundAndASecondOneAddsUp) {
    GameObject& floor = ground({0, -0.5f}, {20, 1});
    CharacterController2D& cc = make({0, 0});
    steps(10);
    // The floor goes away: the grace time counts down from the last step that touched it.
    floor.setActive(false);
    // Three steps are 0.06 s, less than the 0.1 s of grace, so the character is already falling
    // but may still jump. The fall costs about 0.8 units/s by the jump step, hence the bound of 5
    // and not one near 8.
    steps(3);
    EXPECT_FALSE(cc.m_Grounded);
    EXPECT_GT(cc.groundRemember, 0);
    nextJump = true;
    steps(1);
    EXPECT_GT(body->velocity().y, 5) << "within 0.1 s of the ground a jump still works";

    floor.setActive(true);
    // Puts the character back at rest with its feet on the floor. The ten steps that follow refill
    // the grace time, so the next part does not depend on the jump before it.
    body->setVelocity({0, 0});
    cc.transform().setPosition({0, 0.6f, 0});
    steps(10);
    floor.setActive(false);
    // Six steps are 0.12 s, just past the grace time. The jump request must then leave the body
    // falling.
    steps(6);
    EXPECT_LE(cc.groundRemember, 0);
    nextJump = true;
    steps(1);
    EXPECT_LT(body->velocity().y, 0) << "after the grace time no jump";

    // Two requests inside the grace time both push: the second jump adds to the first.
    floor.setActive(true);
    body->setVelocity({0, 0});
    cc.transform().setPosition({0, 0.6f, 0});
    steps(10);
    nextJump = true;
    steps(1);
    const float once = body->velocity().y;
    nextJump = true;
    steps(1);
    // Each of the two steps adds 8 and loses 9.81 * 0.02, about 0.2, so the speeds are about 7.8
    // and then 15.6. If the second push replaced the speed or were refused, the value would stay
    // at or below 7.8.
    EXPECT_NEAR(body->velocity().y, 2 * once, 0.5f);
}

// The test never asks for a crouch, since Mover passes false. The crouch comes from the ceiling
// probe alone, and its event has to fire on the changes only: once going in and once coming out.
TEST_F(CharacterMoves, ACeilingForcesACrouchThatSlowsTheWalk) {
    ground({0, -0.5f}, {40, 1});
    // The box spans y from 1.3 to 1.6 and x from 4 to 8. The head is at 1.2, so the body fits
    // underneath without being blocked.
    ground({6, 1.45f}, {4, 0.3f});  // its underside 0.1 over the head, inside the probe
    CharacterController2D& cc = make({0, 0});
    auto& upper = cc.gameObject().addComponent<BoxCollider2D>();
    // This shape covers 0.1 to 0.5 above the centre and lies wholly inside the main box. Switching
    // it off therefore changes nothing in how the body touches the world, and the speed check
    // measures the crouch factor alone.
    upper.size = Vec2{0.6f, 0.4f};
    upper.offset = {0, 0.3f};
    cc.m_CrouchDisableCollider = &upper;
    steps(10);
    nextMove = 0.3f;  // 3 units/s after the x10 factor
    steps(30);
    EXPECT_NEAR(body->velocity().x, 3.0f, 0.02f) << "free walk";
    EXPECT_TRUE(crouches.empty());
    ASSERT_TRUE(upper.enabled());
    // Walk in under the low ceiling.
    for (int i = 0; i < 200 && cc.transform().position().x < 5.5f; ++i) steps(1);
    // 15 steps at crouch speed are about 0.3 units, so the character ends near x = 5.8, still well
    // short of the far edge at 8, with its speed settled.
    steps(15);
    ASSERT_EQ(crouches.size(), 1u);
    EXPECT_TRUE(crouches[0]);
    EXPECT_FALSE(upper.enabled()) << "the crouch shape is off";
    EXPECT_NEAR(body->velocity().x, 3.0f * 0.36f, 0.02f) << "crouch speed";
    // Out the other side the crouch ends.
    for (int i = 0; i < 400 && cc.transform().position().x < 8.5f; ++i) steps(1);
    steps(5);
    ASSERT_EQ(crouches.size(), 2u);
    EXPECT_FALSE(crouches[1]);
    EXPECT_TRUE(upper.enabled());
}

TEST_F(CharacterMoves, TurningRoundFlipsTheScaleAndNoSteeringInTheAir) {
    ground({0, -0.5f}, {40, 1});
    CharacterController2D& cc = make({0, 0});
    steps(10);
    nextMove = -0.08f;
    steps(1);
    EXPECT_FALSE(cc.m_FacingRight);
    EXPECT_LT(cc.transform().localScale.x, 0);
    nextMove = 0.08f;
    steps(1);
    EXPECT_TRUE(cc.m_FacingRight);
    EXPECT_GT(cc.transform().localScale.x, 0);

    // The character has to stand still before it jumps. Without air control it keeps the
    // horizontal speed it left the ground with, so any leftover walk would hide whether the
    // steering at 270 is ignored.
    nextMove = 0;
    steps(30);
    nextJump = true;
    steps(8);  // well off the ground
    ASSERT_FALSE(cc.m_Grounded);
    nextMove = 0.3f;
    steps(5);
    EXPECT_NEAR(body->velocity().x, 0, 1e-3) << "no air control";
    cc.m_AirControl = true;
    steps(5);
    EXPECT_GT(body->velocity().x, 1) << "with air control it steers";
}

TEST_F(CharacterTest, EnemiesPatrolBetweenTheirBounds) {
    auto& left = scene().createObject("pos1");
    left.transform().localPosition = {-1, 0, 0};
    auto& right = scene().createObject("pos2");
    right.transform().localPosition = {1, 0, 0};
    auto& enemy = scene().createObject("enemy");
    auto& an = enemy.addComponent<Animator>();
    auto& patrol = enemy.addComponent<marioPlatforEnemyMove>();
    patrol.pos1 = &left;
    patrol.pos2 = &right;
    patrol._anim = &an;
    float minX = 0, maxX = 0;
    // One second at 1 unit/s takes the enemy from the middle to the right bound.
    for (int i = 0; i < 50; ++i) scene().fixedUpdate(kStep);
    EXPECT_NEAR(enemy.transform().position().x, 1.0f, 0.03f) << "walks right at 1 unit/s first";
    // 400 steps are 8 s, two full rounds of 2 units each way, so both bounds are reached. The
    // tolerance of 0.03 is a little more than the 0.02 units walked in one step, as the turn may
    // come one step late.
    for (int i = 0; i < 400; ++i) {
        scene().fixedUpdate(kStep);
        minX = std::min(minX, enemy.transform().position().x);
        maxX = std::max(maxX, enemy.transform().position().x);
        // About 0.4 s after the turn at the right bound the enemy is around x = 0.6 and heading
        // left, so the animator flag must be set by now.
        if (i == 20) {
            EXPECT_TRUE(an.getBool("moveLeft"));
        }
    }
    EXPECT_NEAR(minX, -1, 0.03f);
    EXPECT_NEAR(maxX, 1, 0.03f);
}

// ---- The activity ----

class PlatformerTest : public ActivityTest {
  protected:
    void SetUp() override {
        ActivityTest::SetUp();
        game::registerActivityKinds();
        Settings::instance().setInt(game::settingsKey::marioPlatformTutorial, 1);
    }
    std::vector<Q> questions(int n, const std::string& stem = "w") { return numbered(n, stem); }
    // The catalogue has to be filled before the scene loads, because the activity has already
    // counted its usable questions by the time this returns.
    void open(std::vector<Q> qs) {
        catalogue({{"Meyveler", "Macera", "macera", "PGG02", std::move(qs)}});
        SceneManager::loadImmediately("PGG02");
        run(0.3);
    }
    // Looked up afresh on every call. Each open() builds a new scene, so a reference to the
    // controller, the player or a picture must not be kept across it.
    marioGameController& ctrl() {
        return *scene().find("marioGameController")->getComponent<marioGameController>();
    }
    marioPlayerController& playerCtl() {
        return *ctrl().player->getComponent<marioPlayerController>();
    }
    /// Opens with `qs`, presses play and waits for the first word.
    void play(std::vector<Q> qs) {
        open(std::move(qs));
        tap("playbutton");
        run(1.2);
    }
    // Counts the questions still unanswered on each level. A right answer removes its question
    // from levelSoru, so the dealt numbers can be read only before the first right answer.
    std::vector<size_t> perLevel() {
        std::vector<size_t> n;
        for (const auto& l : ctrl().levelSoruList) n.push_back(l.levelSoru.size());
        return n;
    }
    GameObject* item(const std::string& name) {
        for (GameObject* i : ctrl().levelItems())
            if (i->name == name) return i;
        return nullptr;
    }
    GameObject* rightItem() { return item(ctrl().dogruCevap.value_or("")); }
    // Returns the first picture that is not the word asked, or null when the right one is the only
    // one left. Callers that dereference the result need at least two pictures on the level.
    GameObject* wrongItem() {
        for (GameObject* i : ctrl().levelItems())
            if (i->name != ctrl().dogruCevap.value_or("")) return i;
        return nullptr;
    }
    /// Holds the character still at `at` (no gravity) and runs a few frames.
    void standAt(Vec3 at, double sec = 0.2) {
        auto* rb = ctrl().player->getComponent<Rigidbody2D>();
        rb->setGravityScale(0);
        rb->setVelocity({0, 0});
        ctrl().player->transform().setPosition(at);
        run(sec);
    }
    /// Touches `obj` with the character and steps back out of it, to the level's entry.
    void touch(GameObject& obj) {
        standAt(obj.transform().position());
        leave();
    }
    void leave() { standAt(ctrl()._levelController->girisPos->transform().position()); }
    // Waits 1.1 s because the next word is asked one second after a right answer. An ASSERT in a
    // helper ends only the helper, so the calling test goes on after a failure here.
    void answerRight() {
        GameObject* r = rightItem();
        ASSERT_TRUE(r) << "the asked word has a picture";
        touch(*r);
        run(1.1);
    }
    bool heartShown(size_t i) { return ctrl().playerCanSprite[i]->activeSelf(); }
    static std::string lastClip(AudioSource& s) {
        const auto& c = s.player().lastClip();
        return c ? c->name() : "";
    }
};

TEST_F(PlatformerTest, QuestionsAreDealtAThirdToEachOfTheFirstLevelsAndTheRestToTheLast) {
    struct Case {
        int questions;
        std::vector<size_t> levels;
    };
    // At most 15 questions are dealt. The first two levels get the whole part of a third and the
    // last gets what remains: 14 / 3 is 4, which leaves 14 - 8 = 6. With fewer than 3 questions
    // the first two levels get none.
    const Case cases[] = {{16, {5, 5, 5}}, {15, {5, 5, 5}}, {14, {4, 4, 6}}, {13, {4, 4, 5}},
                          {4, {1, 1, 2}},  {2, {0, 0, 2}},  {1, {0, 0, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.questions);
        play(questions(c.questions));
        EXPECT_EQ(ctrl().soruSayisi, std::min(c.questions, 15));
        EXPECT_EQ(perLevel(), c.levels);
        EXPECT_TRUE(ctrl().soruList.empty());
        // Every dealt question has its picture under one of its level's spawn points.
        std::set<std::string> names;
        for (int level = 0; level < 3; ++level) {
            std::vector<GameObject*> items;
            // Walks the level objects themselves, because levelItems() covers the current level
            // only and the other two are to be checked as well.
            for (size_t i = 0; i < ctrl().levelList[level]->childCount(); ++i) {
                GameObject* sp = ctrl().levelList[level]->child(i);
                // rfind with start 0 can match only at the very beginning, so this tests for the
                // prefix and skips doors, enemies and other children.
                if (sp->name.rfind("spawnPos", 0) != 0) continue;
                for (size_t k = 0; k < sp->childCount(); ++k) items.push_back(sp->child(k));
            }
            ASSERT_EQ(items.size(), c.levels[level]) << "level " << level;
            for (GameObject* it : items) {
                EXPECT_EQ(it->tag, "marioSoruItem");
                EXPECT_EQ(it->childCount() > 0, true);
                // The set drops repeated names, so its size equals the number of questions only if
                // no picture was placed twice and none was left out.
                names.insert(it->name);
            }
        }
        EXPECT_EQ(names.size(), std::min<size_t>(c.questions, 15)) << "one picture per question";
        if (c.questions == 16) {
            EXPECT_EQ(names.count("w16"), 0u) << "the 16th is left out";
        }
        if (c.levels[0] == 0) {
            EXPECT_EQ(ctrl().soruText->text(), "") << "an empty level asks nothing";
            EXPECT_FALSE(ctrl().dogruCevap);
        } else {
            EXPECT_TRUE(item(*ctrl().dogruCevap)) << "the word asked is on this level";
            EXPECT_EQ(ctrl().soruText->text(), *ctrl().dogruCevap);
            EXPECT_NE(ctrl().soruAS->clip()->name().find(*ctrl().dogruCevap), std::string::npos);
        }
    }
}

TEST_F(PlatformerTest, QuestionsNeedPictureSoundAndTextAndNoneReloads) {
    // Three complete questions and three that must be dropped: one without sound, one without a
    // picture, and one whose picture file exists but cannot be decoded.
    std::vector<Q> qs = questions(3);
    qs.push_back({"silent", png("silent.png"), std::nullopt});
    qs.push_back({"blind", std::nullopt, mp3("blind.mp3")});
    qs.push_back({"broken", junk("broken.png"), mp3("broken.mp3")});
    open(qs);
    EXPECT_EQ(ctrl().soruSayisi, 3);

    open({{"silent", png("silent.png"), std::nullopt}});
    Scene* before = &scene();
    tap("playbutton");
    EXPECT_NE(&scene(), before) << "nothing to play reloads the scene";
    EXPECT_EQ(SceneManager::activeName(), "PGG02");
}

TEST_F(PlatformerTest, ARightPictureGoesAndTheNextWordComesASecondLater) {
    play(questions(6));
    ASSERT_EQ(perLevel(), (std::vector<size_t>{2, 2, 2}));
    const std::string first = *ctrl().dogruCevap;
    GameObject* r = rightItem();
    ASSERT_TRUE(r);
    // Uses standAt and not touch, so the character is still in place when the picture vanishes.
    // That shows that the removal itself sets kontrol again, with no step away.
    standAt(r->transform().position());
    EXPECT_FALSE(item(first)) << "collected at once";
    EXPECT_EQ(ctrl().cevapSayisi, 1);
    EXPECT_EQ(ctrl().dogruSayisi, 1);
    EXPECT_EQ(ctrl().levelSoruList[0].levelSoru.size(), 1u);
    EXPECT_TRUE(playerCtl().kontrol) << "leaving a removed picture ends the touch";
    EXPECT_NE(lastClip(*ctrl().sfx).find("right"), std::string::npos);
    // During the second before the next word, the old word is still the answer: the other
    // picture counts as wrong.
    GameObject* other = ctrl().levelItems().front();
    standAt(other->transform().position());
    EXPECT_EQ(ctrl().playerCan, 2);
    EXPECT_EQ(ctrl().ucYanlisSay, 1);
    EXPECT_TRUE(item(other->name)) << "a wrong picture stays";
    EXPECT_TRUE(other->getComponent<Animator>()->isInState("yanlis")) << "and shakes";
    EXPECT_EQ(ctrl().dogruCevap, first);
    run(1.0);
    EXPECT_EQ(ctrl().dogruCevap, other->name) << "the last word of the level";
    EXPECT_EQ(ctrl().soruText->text(), other->name);
    // A tap on the word says it again.
    ctrl().soruAS->stop();
    tap("soruPanel");
    EXPECT_TRUE(ctrl().soruAS->isPlaying());
}

TEST_F(PlatformerTest, StayingOnAPictureIsJudgedOnceUntilTheCharacterLeavesIt) {
    play(questions(6));
    GameObject* w = wrongItem();
    ASSERT_TRUE(w);
    // Stays 1.5 s in contact. Judging on every frame would take all three hearts; one heart lost
    // shows a single verdict for the touch.
    standAt(w->transform().position(), 1.5);
    EXPECT_EQ(ctrl().playerCan, 2);
    EXPECT_FALSE(playerCtl().kontrol);
    leave();
    EXPECT_TRUE(playerCtl().kontrol);
    touch(*w);
    EXPECT_EQ(ctrl().playerCan, 1) << "a new touch after leaving is judged again";
}

// Pictures are judged by their name, and both are called "cat", so either one is right for either
// question. The test touches the second picture first to show this.
TEST_F(PlatformerTest, TwoQuestionsWithOneTextShareTheWord) {
    std::vector<Q> qs = {{"cat", png("cat1.png"), mp3("cat1.mp3")},
                         {"cat", png("cat2.png"), mp3("cat2.mp3")}};
    play(qs);
    ASSERT_EQ(perLevel(), (std::vector<size_t>{0, 0, 2}));
    // Only level 2 holds them: go there the way the door would.
    ctrl().sonrakiLevelYukle();
    // The level changes a moment after the call, behind the transition screen, so each call needs
    // its wait before the next. The longer second wait also covers the first word of the level.
    run(0.7);
    ctrl().sonrakiLevelYukle();
    run(1.7);
    ASSERT_EQ(ctrl().levelIndex, 2);
    ASSERT_EQ(ctrl().dogruCevap, "cat");
    std::vector<GameObject*> cats = ctrl().levelItems();
    ASSERT_EQ(cats.size(), 2u);
    touch(*cats[1]);
    EXPECT_EQ(ctrl().dogruSayisi, 1);
    run(1.1);
    touch(*ctrl().levelItems().front());
    EXPECT_EQ(ctrl().dogruSayisi, 2);
    EXPECT_TRUE(ctrl().oyunBitti) << "the third level's last picture ends the activity";
    EXPECT_EQ(ctrl().score, 100);
}

TEST_F(PlatformerTest, ThreeHeartsGoToWrongPicturesEnemiesOrAnyMix) {
    struct Case {
        const char* name;
        int wrongPictures;
    };
    for (const Case& c : {Case{"pictures", 3}, Case{"enemies", 0}, Case{"mix", 2}}) {
        SCOPED_TRACE(c.name);
        play(questions(9));
        GameObject* enemy = scene().findWithTag("Enemy");
        ASSERT_TRUE(enemy);
        for (int i = 0; i < 3; ++i) {
            EXPECT_FALSE(ctrl().oyunBitti) << "after " << i;
            // Wrong pictures come first and enemies fill up the rest: 3 + 0, 0 + 3 and 2 + 1. A
            // wrong picture stays on the level, so the same one can be touched again.
            if (i < c.wrongPictures)
                touch(*wrongItem());
            else
                touch(*enemy);
            EXPECT_FALSE(heartShown(static_cast<size_t>(i))) << "heart " << i << " first";
        }
        EXPECT_EQ(ctrl().playerCan, 0);
        EXPECT_TRUE(ctrl().oyunBitti) << "the third heart ends at once";
        EXPECT_TRUE(ctrl().scoreboard->activeSelf());
        EXPECT_EQ(ctrl().ucYanlisSay, c.wrongPictures) << "enemies add no penalty";
        // No answer was right, and up to three wrong pictures count against the score. It still
        // reads 0, so it does not go negative.
        EXPECT_EQ(ctrl().scoreText->text(), "0");
        touch(*enemy);
        EXPECT_EQ(ctrl().playerCan, 0) << "nothing is lost after the end";
        const float x = enemy->transform().position().x;
        run(0.5);
        EXPECT_EQ(enemy->transform().position().x, x) << "enemies stop at the end";
    }
}

TEST_F(PlatformerTest, AnEnemySendsTheCharacterBackToTheLevelsStart) {
    play(questions(6));
    GameObject* enemy = scene().findWithTag("Enemy");
    ASSERT_TRUE(enemy);
    // Read before the contact, since the contact is what moves the player. With gravity off it
    // then stays at the return point, so the position can be compared closely.
    const Vec3 back = playerCtl().returnPoint->transform().position();
    standAt(enemy->transform().position(), 0.1);
    const Vec3 now = ctrl().player->transform().position();
    EXPECT_NEAR(now.x, back.x, 0.05f);
    EXPECT_NEAR(now.y, back.y, 0.05f);
    EXPECT_EQ(ctrl().playerCan, 2);
    EXPECT_NE(lastClip(*ctrl().sfx).find("wrong"), std::string::npos);

    // On the next level the way back is that level's entry.
    answerRight();
    answerRight();
    ASSERT_TRUE(ctrl().isDoorOpen);
    touch(*ctrl()._levelController->cikisDoor);
    run(1.0);
    ASSERT_EQ(ctrl().levelIndex, 1);
    // Level 0 is switched off by now, so the search by tag has to yield an enemy of level 1.
    GameObject* enemy1 = scene().findWithTag("Enemy");
    ASSERT_TRUE(enemy1);
    EXPECT_NE(enemy1, enemy);
    standAt(enemy1->transform().position(), 0.1);
    const Vec3 entry = ctrl()._levelController->girisPos->transform().position();
    EXPECT_NEAR(ctrl().player->transform().position().x, entry.x, 0.05f);
    EXPECT_EQ(ctrl().ucYanlisSay, 0);
}

TEST_F(PlatformerTest, TheDoorOpensOnlyOnTheLevelsLastPictureAndLeadsOn) {
    play(questions(6));
    GameObject& door = *ctrl()._levelController->cikisDoor;
    EXPECT_EQ(door.tag, "MarioDoor");
    touch(door);
    run(1.0);
    EXPECT_EQ(ctrl().levelIndex, 0) << "a closed door does nothing";
    EXPECT_FALSE(ctrl().isDoorOpen);

    answerRight();
    EXPECT_FALSE(ctrl().isDoorOpen);
    answerRight();
    EXPECT_TRUE(ctrl().isDoorOpen);
    EXPECT_TRUE(ctrl().doorFxAdded);
    EXPECT_EQ(ctrl().soruText->text(), "");
    // A Handle reads as false once its object is destroyed, so it can still be checked after the
    // level change, when a plain pointer would dangle.
    const Handle<GameObject> fx = ctrl().doorFxAdded;

    standAt(door.transform().position(), 0.1);
    EXPECT_TRUE(ctrl().levelGecisAnim->activeSelf());
    run(0.6);
    EXPECT_FALSE(fx) << "the door light goes with the level";
    EXPECT_EQ(ctrl().levelIndex, 1);
    EXPECT_EQ(ctrl().cevapSayisi, 0);
    EXPECT_EQ(ctrl().levelSoruSayisi, 2);
    EXPECT_FALSE(ctrl().levelList[0]->activeSelf());
    EXPECT_TRUE(ctrl().levelList[1]->activeSelf());
    run(1.2);
    EXPECT_TRUE(rightItem()) << "the next level asks its own word";
    const Vec3 entry = ctrl()._levelController->girisPos->transform().position();
    ctrl().player->getComponent<Rigidbody2D>()->setGravityScale(1.25f);
    EXPECT_NEAR(ctrl().player->transform().position().x, entry.x, 0.3f);
}

TEST_F(PlatformerTest, TenQuestionsEightRightTwoWrongScoreSixty) {
    play(questions(10));
    ASSERT_EQ(perLevel(), (std::vector<size_t>{3, 3, 4}));
    int wrongLeft = 2;
    for (int level = 0; level < 3; ++level) {
        // The number is taken before the loop because each right answer shortens levelSoru;
        // reading the size in the loop condition would end the level early.
        const size_t n = ctrl().levelSoruList[level].levelSoru.size();
        for (size_t i = 0; i < n; ++i) {
            // Two of the right answers are skipped so that 8 of 10 are found (the level is then
            // not cleared): the last level keeps its two.
            if (wrongLeft > 0 && level == 2 && i + 2 >= n) {
                // Both wrong touches leave the character with one heart of three, so the activity
                // goes on and the countdown, not the hearts, has to end it.
                touch(*wrongItem());
                --wrongLeft;
                continue;
            }
            answerRight();
        }
        if (level < 2) {
            ASSERT_TRUE(ctrl().isDoorOpen) << level;
            touch(*ctrl()._levelController->cikisDoor);
            run(1.8);
        }
    }
    EXPECT_EQ(ctrl().dogruSayisi, 8);
    EXPECT_EQ(ctrl().ucYanlisSay, 2);
    EXPECT_FALSE(ctrl().oyunBitti) << "two pictures are still there";
    // The countdown ends it.
    ctrl().currentTime = 0.05f;
    run(0.2);
    ASSERT_TRUE(ctrl().oyunBitti);
    run(2.0);  // "Süre doldu!" comes first
    EXPECT_EQ(ctrl().score, 60);
    EXPECT_EQ(ctrl().scoreText->text(), "60");
    // Wrong pictures are taken off the right answers first: 8 - 2 = 6 of 10 gives 60.
    EXPECT_EQ(marioGameController::scoreHesaplaQuiz(10, 8 - 2), 60);
}

TEST_F(PlatformerTest, PauseHoldsTheCountdownAndOnlyAfterPlayStartsIt) {
    open(questions(6));
    // Pausing and resuming on the start panel must not start the countdown by itself, since
    // resuming sets oyunBasladiMi again during play.
    tap("pause");
    run(0.7);
    tap("resume");
    run(1.0);
    EXPECT_FLOAT_EQ(ctrl().currentTime, ctrl().maxTime) << "no countdown on the start panel";
    EXPECT_FALSE(ctrl().oyunBasladiMi);

    tap("playbutton");
    run(1.0);
    EXPECT_LT(ctrl().currentTime, ctrl().maxTime);
    tap("pause");
    EXPECT_FALSE(ctrl().oyunBasladiMi);
    const float running = ctrl().currentTime;
    run(2.0);
    EXPECT_FLOAT_EQ(ctrl().currentTime, running) << "the pause stops the countdown at once";
    tap("resume");
    run(0.5);
    EXPECT_TRUE(ctrl().oyunBasladiMi);
    EXPECT_LT(ctrl().currentTime, running);
}

TEST_F(PlatformerTest, TheButtonsAndTheKeysDriveTheCharacter) {
    play(questions(6));
    GameObject& robot = *ctrl().player;
    ASSERT_TRUE(scene().find("leftBtn") && scene().find("rightBtn") && scene().find("jumpBtn"));
    const float x0 = robot.transform().position().x;
    GameObject& right = *scene().find("rightBtn");
    // Each injected pointer id stands for one finger and stays down until Ended arrives with the
    // same id. The ids 1, 2 and 3 keep the thumbs apart when they overlap.
    frame([&] { Input::injectPointer(1, TouchPhase::Began, screenOf(right)); });
    run(1.0);
    EXPECT_TRUE(playerCtl().isClick);
    EXPECT_FLOAT_EQ(playerCtl().horizontalMove, playerCtl().playerSpeed);
    EXPECT_NEAR(robot.getComponent<Rigidbody2D>()->velocity().x, 4.0f, 0.05f) << "4 units/s";
    // One second at 4 units/s would be 4 units. The bound of 3.4 leaves room for the smoothed
    // start and the frame in which the press arrives.
    EXPECT_GT(robot.transform().position().x - x0, 3.4f);
    EXPECT_TRUE(robot.getComponent<Animator>()->isInState("yuru"));
    // A second thumb jumps while the first still walks.
    GameObject& jump = *scene().find("jumpBtn");
    frame([&] { Input::injectPointer(2, TouchPhase::Began, screenOf(jump)); });
    run(0.3);
    EXPECT_FALSE(playerCtl()._charecterController->m_Grounded);
    EXPECT_TRUE(robot.getComponent<Animator>()->isInState("zipla"));
    frame([&] { Input::injectPointer(2, TouchPhase::Ended, screenOf(jump)); });
    run(1.5);
    // Both directions held, then one let go: the other still walks.
    GameObject& left = *scene().find("leftBtn");
    frame([&] { Input::injectPointer(3, TouchPhase::Began, screenOf(left)); });
    // The left button goes down before the right one is let go. Releasing the older finger must
    // not clear the walk that the newer one asked for.
    frame([&] { Input::injectPointer(1, TouchPhase::Ended, screenOf(right)); });
    run(0.2);
    EXPECT_TRUE(playerCtl().isClick);
    EXPECT_FLOAT_EQ(playerCtl().horizontalMove, -playerCtl().playerSpeed);
    frame([&] { Input::injectPointer(3, TouchPhase::Ended, screenOf(left)); });
    run(0.5);
    EXPECT_FALSE(playerCtl().isClick);
    EXPECT_FLOAT_EQ(playerCtl().horizontalMove, 0);
    EXPECT_TRUE(playerCtl()._charecterController->m_Grounded);

    // The keyboard: the axis to the left, then "Jump".
    const float x1 = robot.transform().position().x;
    // The axis keeps its value until it is injected again, so half a second at up to 4 units/s
    // gives nearly 2 units. It is set back to 0 before the jump.
    frame([] { Input::injectAxis("Horizontal", -1); });
    run(0.5);
    EXPECT_LT(robot.transform().position().x, x1 - 1.5f);
    EXPECT_FALSE(playerCtl()._charecterController->m_FacingRight);
    frame([] {
        Input::injectAxis("Horizontal", 0);
        Input::injectKey("Space", true);
    });
    frame([] { Input::injectKey("Space", false); });
    run(0.2);
    EXPECT_FALSE(playerCtl()._charecterController->m_Grounded);
}

// One question with a very long word: the first two levels stay empty and ask nothing, the
// word is on the third, and the activity can still end.
TEST_F(PlatformerTest, OneLongWordPlaysOnTheThirdLevelOnly) {
    const std::string word = "supercalifragilisticexpialidocious";
    play({{word, png("long.png"), mp3("long.mp3")}});
    ASSERT_EQ(perLevel(), (std::vector<size_t>{0, 0, 1}));
    EXPECT_EQ(ctrl().soruText->text(), "");
    // Five seconds without input show that a level with no pictures does not open its door by
    // itself. The test therefore changes the level directly.
    run(5);
    EXPECT_FALSE(ctrl().isDoorOpen) << "an empty first level cannot be cleared";
    ctrl().sonrakiLevelYukle();
    run(0.7);
    ctrl().sonrakiLevelYukle();
    run(1.7);
    ASSERT_EQ(ctrl().soruText->text(), word);
    touch(*rightItem());
    EXPECT_TRUE(ctrl().oyunBitti);
    EXPECT_EQ(ctrl().score, 100);
}

TEST_F(PlatformerTest, EveryLevelHasItsDoorItsEnemiesAndEnoughPlacesForItsPictures) {
    open(questions(3));
    for (int level = 0; level < 3; ++level) {
        SCOPED_TRACE(level);
        GameObject& l = *ctrl().levelList[level];
        auto* lc = l.getComponent<marioGameLevelController>();
        ASSERT_TRUE(lc && lc->cikisDoor && lc->girisPos && lc->girisDoor);
        // The deal sets these sizes. 15 questions put 5 on each level, but 14 put 4, 4 and 6, so
        // the last level needs one place more than the others.
        EXPECT_GE(ctrl().spawnList[level].spawnPos.size(), level == 2 ? 6u : 5u);
        int enemies = 0;
        for (size_t i = 0; i < l.childCount(); ++i)
            if (l.child(i)->tag == "Enemy") {
                ++enemies;
                auto* m = l.child(i)->getComponent<marioPlatforEnemyMove>();
                ASSERT_TRUE(m && m->pos1 && m->pos2);
                const float x = l.child(i)->transform().position().x;
                EXPECT_GT(x, m->pos1->transform().position().x) << "starts between its bounds";
                EXPECT_LT(x, m->pos2->transform().position().x);
            }
        EXPECT_GE(enemies, 1);
        // Only the first level is active after loading; the others are switched on by the level
        // change.
        EXPECT_EQ(l.activeSelf(), level == 0);
    }
    EXPECT_FALSE(ctrl().UIButton->activeSelf()) << "controls come with play";
    EXPECT_FALSE(ctrl().levelGecisAnim->activeSelf());
}

}  // namespace
}  // namespace acttest
