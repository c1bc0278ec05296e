// The slingshot in its real scene: the turns and the distractor pool, judging and the hearts, the
// sling's pull limits, the ball's contacts and the aiming preview against a real flight.
#include <cmath>
#include <set>

#include "engine/anim/animator.h"
#include "engine/anim/line_renderer.h"
#include "engine/physics/box_collider2d.h"
#include "engine/physics/physics_world.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/activities/kinds.h"
#include "game/activities/slingshot/controller.h"
#include "game/activities/slingshot/sling.h"
#include "game/catalogue/settings_keys.h"
#include "tests/game/activity/activity_fixture.h"

namespace acttest {
namespace {

using game::slingshot::silingShotController;
using game::slingshot::SlingShot;

// Fixture that drives the scene through its real objects. ctrl() and sling() look their component
// up on each call, because loading SR01 again replaces the scene and a stored reference would
// point into the old one. Turns can be judged directly with hit(), or played with press(),
// moveTo() and release().
class SlingshotTest : public ActivityTest {
  protected:
    // The base set-up runs first. The kinds and the tutorial setting must be in place before
    // open() loads the scene, so both belong here and not in the tests.
    void SetUp() override {
        ActivityTest::SetUp();
        game::registerActivityKinds();
        Settings::instance().setInt(game::settingsKey::tutorialSlingShot, 1);
    }
    std::vector<Q> questions(int n) { return numbered(n); }
    // Builds a catalogue of one activity around the given questions and loads its scene. The scene
    // is left before the play button; play() goes one step further and taps it.
    void open(std::vector<Q> qs) {
        catalogue({{"Meyveler", "Sapan", "sapan", "SR01", std::move(qs)}});
        SceneManager::loadImmediately("SR01");
        run(0.2);
    }
    silingShotController& ctrl() {
        return *scene().find("silingShotController")->getComponent<silingShotController>();
    }
    SlingShot& sling() { return *scene().find("slingShot")->getComponent<SlingShot>(); }
    void play(std::vector<Q> qs) {
        open(std::move(qs));
        tap("playbutton");
    }
    /// Runs until a word is asked and its targets are open.
    void waitTurn() {
        // An ASSERT inside a void helper leaves only the helper. A turn that doesn't come within 3
        // seconds is recorded as a failure, but the calling test goes on.
        ASSERT_TRUE(runUntil([&] { return ctrl().cevapBekleniyor; }, 3));
    }
    // The controller holds its targets as handles, and an empty handle is left out. The size of
    // the result is therefore the number of targets still alive.
    std::vector<GameObject*> targets() {
        std::vector<GameObject*> out;
        for (auto& h : ctrl().objListTmp)
            if (h) out.push_back(h.get());
        return out;
    }
    // Two targets can carry the same name when two questions share a word. `other` rules one of
    // them out, so the call finds its twin. Returns null when nothing matches.
    GameObject* targetNamed(const std::string& name, GameObject* other = nullptr) {
        for (GameObject* t : targets())
            if (t->name == name && t != other) return t;
        return nullptr;
    }
    // Null between a shot and the next loaded ball, since the sling drops ballRb when it shoots.
    GameObject* ballObject() { return sling().ballRb ? &sling().ballRb->gameObject() : nullptr; }
    // Counts flying balls as well as the one on the band, so a count of 1 together with a set
    // ballRb means that the earlier balls are gone.
    size_t balls() { return scene().findAll("top").size(); }
    /// Judges a hit on `name` with a stand-in ball object.
    void hit(const std::string& name) {
        // No physics is involved: cevapVer gets the name straight away, with a fresh object in the
        // place of the ball. This keeps the tests of turns and hearts independent of aiming.
        GameObject& b = scene().createObject("vurus");
        ctrl().cevapVer(name, b);
    }
    bool shown(const char* name) { return scene().find(name) != nullptr; }

    Vec2 px(Vec3 world) {
        Vec3 p = Camera::main(scene()).worldToScreen(world);
        return {p.x, p.y};
    }
    Vec3 centre() { return sling().center->transform().position(); }
    // Starts a drag with pointer 1 on the sling. held_ keeps the last place of the pointer,
    // because release() has to end the touch where the drag left it. The order is press(), any
    // number of moveTo(), then release().
    void press() {
        const Vec2 at = screenOf(*scene().find("slingShot"));
        frame([&] { Input::injectPointer(1, TouchPhase::Began, at); });
        held_ = at;
    }
    // The place may lie outside the allowed pull; the sling limits its own currentPosition, while
    // held_ keeps the unlimited pointer.
    void moveTo(Vec3 world) {
        held_ = px(world);
        frame([&] { Input::injectPointer(1, TouchPhase::Moved, held_); });
    }
    void release() {
        frame([&] { Input::injectPointer(1, TouchPhase::Ended, held_); });
    }
    /// Moves the held pointer to the pull whose preview passes nearest `target`'s centre without
    /// touching `avoid` on the way (a search over pulls, read from the preview itself).
    void aimAt(GameObject& target, GameObject* avoid) {
        const Rect goal = target.getComponent<engine::BoxCollider2D>()->bounds();
        // Without `avoid` the rectangle stays empty and is never read, as the test below asks for
        // `avoid` first.
        const Rect skip = avoid ? avoid->getComponent<engine::BoxCollider2D>()->bounds() : Rect{};
        const float r = 0.45f;  // the ball's radius and a margin
        float best = 1e9f;
        Vec3 bestAt;
        // Four pull lengths and 33 angles (8 to 72 degrees in steps of 2) give 132 pulls, one
        // frame each. The lengths stay below the full pull, so the circle limit doesn't change the
        // pull being tried.
        for (float k : {0.55f, 0.7f, 0.85f, 0.97f})
            for (int deg = 8; deg <= 72; deg += 2) {
                const float a = float(deg) * 3.14159265f / 180;
                const float len = k * sling().maxLenght;
                // The pull goes to the lower left of the centre, so the shot leaves to the upper
                // right. With 45 degrees and a length of 2 the pointer is about 1.41 left of the
                // centre and 1.41 below it.
                const Vec3 at{centre().x - std::cos(a) * len, centre().y - std::sin(a) * len, 0};
                moveTo(at);
                // Read only after moveTo() has run its frame, since the sling redraws the preview
                // for the new pull then.
                const auto& pts = sling().trajectory->positions();
                float nearest = 1e9f;
                for (size_t i = 1; i < pts.size(); ++i) {
                    bool blocked = false;
                    // Each stretch between two preview points is sampled at eleven places. Testing
                    // the points alone could step over a box that lies between them.
                    for (int s = 0; s <= 10; ++s) {
                        const Vec2 p =
                            pts[i - 1].xy() + (pts[i].xy() - pts[i - 1].xy()) * (s / 10.0f);
                        // The box is widened by r on every side, so testing the ball's centre
                        // against it stands for testing the whole ball.
                        if (avoid && p.x > skip.x - r && p.x < skip.xMax() + r &&
                            p.y > skip.y - r && p.y < skip.yMax() + r)
                            blocked = true;
                        nearest = std::min(nearest, (p - goal.center()).length());
                    }
                    // A path that meets the avoided box, or has dropped below -3.2, is not
                    // followed into later stretches, so a near pass further on can't make this
                    // pull look good.
                    if (blocked || pts[i].y < -3.2f) break;
                }
                if (nearest < best) {
                    best = nearest;
                    bestAt = at;
                }
            }
        // If even the best pull passes 0.4 or more from the centre, the helper stops here with a
        // failure that explains itself, instead of a later timeout in the test.
        ASSERT_LT(best, 0.4f) << "no pull reaches the target";
        // The search leaves the pointer at the last pull it tried, so the best one has to be
        // pulled again before release().
        moveTo(bestAt);
    }

    Vec2 held_;
};

TEST_F(SlingshotTest, PreparedQuestionsFillThePoolAndNothingPlayableReloads) {
    std::vector<Q> qs = questions(3);
    // One question lacks its sound and the next lacks its picture. Either gap keeps a question
    // out, so three of the five are left.
    qs.push_back({"silent", png("silent.png"), std::nullopt});
    qs.push_back({"blind", std::nullopt, mp3("blind.mp3")});
    open(qs);
    EXPECT_EQ(ctrl().soruList.size(), 3u);
    EXPECT_EQ(ctrl().soruSayisi, 3);
    // Before the first turn nothing has been taken out, so the working pool equals the full list.
    EXPECT_EQ(ctrl().soruListTmp, ctrl().soruList);

    open({{"silent", png("silent.png"), std::nullopt}});
    // Kept only as an address to compare with; after the tap the old scene is not looked into.
    Scene* before = &scene();
    tap("playbutton");
    EXPECT_NE(&scene(), before) << "no playable question reloads the scene";
    EXPECT_EQ(SceneManager::activeName(), "SR01");
}

TEST_F(SlingshotTest, EveryTurnAsksANewWordBesideADistractorFromThePool) {
    play(questions(5));
    // With the 0.2 seconds here the turn is still inside its closed half second, which is why both
    // targets carry the template's name below.
    run(0.2);
    ASSERT_EQ(targets().size(), 2u);
    for (GameObject* t : targets()) {
        EXPECT_EQ(t->name, "hedef") << "closed for the first half second";
        EXPECT_EQ(t->tag, "Item");
        EXPECT_EQ(t->parent(), ctrl().itemParent.get());
    }
    std::set<std::string> asked;
    for (int turn = 0; turn < 5; ++turn) {
        SCOPED_TRACE("turn " + std::to_string(turn));
        waitTurn();
        // A copy, because the controller moves on to the next word after the hit while `word` is
        // still needed for the closing check.
        const std::string word = *ctrl().dogruCevap;
        // insert() reports false for a word that is already in the set, which is how a repeated
        // question shows up.
        EXPECT_TRUE(asked.insert(word).second) << word << " asked twice";
        EXPECT_EQ(ctrl().soruText->text(), word);
        EXPECT_EQ(ctrl().soruAS->clip(), ctrl().oldItem->soruSesi);
        EXPECT_TRUE(ctrl().soruAS->isPlaying());
        ASSERT_EQ(targets().size(), 2u);
        GameObject* right = targetNamed(word);
        ASSERT_TRUE(right);
        GameObject* other = targets()[0] == right ? targets()[1] : targets()[0];
        EXPECT_NE(other->name, word);
        EXPECT_EQ(game::slingshot::targetPicture(*right)->sprite, ctrl().oldItem->soruSprite);
        for (GameObject* t : {right, other})
            EXPECT_TRUE(t->getComponent<Animator>()->isInState("itemOpenAnim"));
        // The pool is everything prepared but the word asked, and the distractor is one of it.
        EXPECT_EQ(ctrl().soruListTmp.size(), 4u);
        bool fromPool = false;
        for (const auto& q : ctrl().soruListTmp) {
            EXPECT_NE(q, ctrl().oldItem);
            // Name and picture have to come from the same pool entry. Matching the name alone
            // would let a target with another question's picture pass.
            fromPool =
                fromPool || (q->soru == other->name &&
                             q->soruSprite == game::slingshot::targetPicture(*other)->sprite);
        }
        EXPECT_TRUE(fromPool);
        hit(word);
        run(0.05);
        EXPECT_FALSE(targetNamed(word)) << "both targets close on a hit";
    }
    // With the fifth answer no word is left, which ends the game although all hearts remain. Five
    // right of five gives the score 100.
    ASSERT_TRUE(runUntil([&] { return ctrl().oyunBitti; }, 2));
    EXPECT_EQ(ctrl().score, 100);
    EXPECT_EQ(ctrl().soruListTmp.size(), 5u) << "every asked word went back to the pool";
}

// With a single question the pool is empty once its word is asked, so there is nothing to fill the
// second target with. It keeps the name \"hedef\", and hitting it is judged like any wrong answer.
TEST_F(SlingshotTest, OneQuestionLeavesTheOtherTargetClosedAndEndsAfterOneTurn) {
    // The activity is opened anew for each case, so hearts and score start fresh.
    for (bool rightHit : {false, true}) {
        SCOPED_TRACE(rightHit ? "hit right" : "hit the closed one");
        play(questions(1));
        waitTurn();
        GameObject* closed = targetNamed("hedef");
        ASSERT_TRUE(closed) << "the distractor keeps the template's name";
        EXPECT_TRUE(targetNamed("w1"));
        EXPECT_NE(game::slingshot::targetPicture(*closed)->sprite, ctrl().oldItem->soruSprite);
        hit(rightHit ? "w1" : "hedef");
        // The wrong hit costs one heart of three. The game still ends in both cases, because the
        // only question has been used up.
        EXPECT_EQ(ctrl().lifeCounter, rightHit ? 3 : 2);
        ASSERT_TRUE(runUntil([&] { return ctrl().oyunBitti; }, 2));
        run(0.2);
        EXPECT_TRUE(shown("scoreboard"));
        EXPECT_EQ(ctrl().score, rightHit ? 100 : 0);
        EXPECT_EQ(scene().find("scoreText")->getComponent<engine::Text>()->text(),
                  rightHit ? "100" : "0");
    }
}

TEST_F(SlingshotTest, WrongHitsTakeTheHeartsInOrderAndTheThirdEnds) {
    struct Case {
        int questions, right;
        int score, stars;
    };
    // The score is the share of all questions, not of those asked: with 6 questions, 2 right and 3
    // wrong only five are asked, yet the result is 2/6 = 33 and not 2/5 = 40. The first case uses
    // up all its words (9 + 3 = 12); the other two end with words left.
    for (const Case c : {Case{12, 9, 75, 2}, Case{10, 0, 0, 0}, Case{6, 2, 33, 1}}) {
        SCOPED_TRACE(std::to_string(c.questions) + " questions, " + std::to_string(c.right) +
                     " right");
        play(questions(c.questions));
        for (int i = 0; i < c.right; ++i) {
            waitTurn();
            hit(*ctrl().dogruCevap);
        }
        const char* order[] = {"h1", "h2", "h3"};
        for (int i = 0; i < 3; ++i) {
            waitTurn();
            // No question carries this name, so it is wrong whichever word is being asked.
            hit("yanlis");
            EXPECT_EQ(ctrl().lifeCounter, 2 - i);
            // After wrong answer i the hearts up to index i are gone. After the first one, h1 is
            // missing while h2 and h3 still show.
            for (int j = 0; j < 3; ++j) EXPECT_EQ(shown(order[j]), j > i) << order[j];
            EXPECT_TRUE(shown("kalpExpFx"));
        }
        EXPECT_TRUE(ctrl().oyunBitti);
        EXPECT_EQ(ctrl().score, c.score);
        EXPECT_EQ(ctrl().dogruSay, c.right);
        EXPECT_TRUE(shown("scoreboard"));
        // The turn still renews behind the scoreboard: new targets, and a word while one is left.
        EXPECT_EQ(targets().size(), 2u);
        // 12 questions with 9 right leave none (12 < 12 is false); 6 with 2 right leave one (5 <
        // 6).
        const bool wordsLeft = c.right + 3 < c.questions;
        // Longer than the half second for which targets stay closed, so a waiting word would have
        // renamed them by now. If no word is left, \"hedef\" is still there.
        run(0.6);
        EXPECT_EQ(targetNamed("hedef") == nullptr, wordsLeft);
        EXPECT_FALSE(ctrl().cevapBekleniyor) << "nothing is judged after the end";
        EXPECT_EQ(scene().findAll("confetiFX").size(), 2u) << "the end came once";
        run(3.5);
        int lit = 0;
        // Counting starts at child 1, and each star in the lit state adds one.
        for (size_t i = 1; i < ctrl().stars->childCount(); ++i)
            lit += ctrl().stars->child(i)->getComponent<Animator>()->isInState("scoreStarsAnim");
        EXPECT_EQ(lit, c.stars);
    }
}

TEST_F(SlingshotTest, ThePullStaysOnItsCircleAndAboveTheBottomAndDFixesLengthAndForce) {
    open(questions(2));
    // d is the distance from the sling's centre to sagDuvar. The pull takes that distance up to
    // 2.5, so 3 gives 2.5. The two short distances get a force of their own (7.5 and 6), the two
    // long ones keep the 7.
    struct Case {
        float d, maxLenght, force;
    };
    // The scene's own force is 7.
    for (const Case c :
         {Case{1.2f, 1.2f, 7.5f}, Case{1.8f, 1.8f, 6}, Case{3, 2.5f, 7}, Case{2.2f, 2.2f, 7}}) {
        SCOPED_TRACE("d = " + std::to_string(c.d));
        SlingShot& s = sling();
        const Vec3 cen = centre();
        s.sagDuvar->transform().setPosition({cen.x - c.d, cen.y, 0});
        // measurePull() writes to force, and all cases share one scene. Without this reset a case
        // would start from the force of the case before it.
        s.force = 7;
        s.measurePull();
        EXPECT_NEAR(s.maxLenght, c.maxLenght, 1e-4);
        EXPECT_FLOAT_EQ(s.force, c.force);

        press();
        EXPECT_TRUE(s.isMouseDown);
        // About six units from the centre, further than any of the four limits.
        moveTo({cen.x - 6, cen.y + 0.5f, 0});
        EXPECT_NEAR((s.currentPosition - cen).xy().length(), s.maxLenght, 1e-3)
            << "a long pull stays on the circle";
        EXPECT_NEAR(s.lineRenderers[0]->getPosition(1).x, s.currentPosition.x, 1e-4);
        EXPECT_NEAR(s.lineRenderers[1]->getPosition(1).y, s.currentPosition.y, 1e-4);
        // The ball sits behind the pouch, its right side towards the way it will fly.
        const Vec2 back = (s.currentPosition - cen).xy() / s.maxLenght;
        const Vec3 ball = ballObject()->transform().position();
        EXPECT_NEAR(ball.x, s.currentPosition.x + back.x * s.ballPositionOffset, 1e-3);
        const float turn = ballObject()->transform().rotationZ() * 3.14159265f / 180;
        // The ball's own x axis points against the pull, hence the minus signs: pulled to the
        // left, it is turned to the right.
        EXPECT_NEAR(std::cos(turn), -back.x, 1e-3);
        EXPECT_NEAR(std::sin(turn), -back.y, 1e-3);

        // One unit below the centre lies inside all four circles, the smallest of which is 1.2, so
        // here the bottom is what stops the pull.
        s.bottomBoundary = cen.y - 1;
        moveTo({cen.x - 0.3f, cen.y - 8, 0});
        EXPECT_FLOAT_EQ(s.currentPosition.y, s.bottomBoundary) << "never below the bottom";
        // The circle limit comes first and shortens both axes; the bottom then changes only y. The
        // pointer is 8.0056 away (the root of 0.3² + 8²), so with a limit of 1.2 x ends about
        // 0.045 left of the centre.
        EXPECT_NEAR(s.currentPosition.x, cen.x - 0.3f * s.maxLenght / 8.0056f, 1e-3);
        release();
        // Longer than the second a new ball needs, so the next case has a ball to pull.
        run(1.2);
    }
}

// The ground bursts a ball only once it has been shot; a shot at either picture of a word that
// two questions share is right.
TEST_F(SlingshotTest, TheGroundBurstsOnlyAShotBallAndEitherPictureOfAWordIsRight) {
    // Both questions say \"cat\" and differ only in picture and sound. With just two questions the
    // distractor has to be the other one, so both targets get the same name.
    play({{"cat", png("cat1.png"), mp3("cat1.mp3")}, {"cat", png("cat2.png"), mp3("cat2.mp3")}});
    waitTurn();
    ASSERT_EQ(targets().size(), 2u);
    EXPECT_EQ(targets()[0]->name, "cat");
    EXPECT_EQ(targets()[1]->name, "cat");
    EXPECT_NE(game::slingshot::targetPicture(*targets()[0])->sprite,
              game::slingshot::targetPicture(*targets()[1])->sprite);

    // Pulled down into the ground (the bottom lowered for it), the loaded ball stays.
    SlingShot& s = sling();
    s.bottomBoundary = -6;
    press();
    // Straight down, so the shot goes straight up and comes back without meeting a target.
    moveTo({centre().x, centre().y - 5, 0});
    // The handle empties when the ball is destroyed, which lets the test watch this ball after the
    // sling has let go of it.
    Handle<GameObject> ball(ballObject());
    ASSERT_TRUE(ball);
    EXPECT_TRUE(s.ballCol->enabled());
    run(0.3);
    EXPECT_TRUE(ball) << "a ball still on the band is not burst by the ground";
    EXPECT_FALSE(s.isShot);
    release();
    EXPECT_TRUE(s.isShot);
    EXPECT_FALSE(s.trajectory->enabled()) << "the preview goes at the shot";
    // The next ball is pulled while the first is still up: the first still bursts on landing.
    run(1.1);
    press();
    // isShot belongs to the sling and is false again from this press on, while the first ball is
    // still in the air. Its burst on landing therefore can't depend on this flag.
    EXPECT_FALSE(s.isShot);
    ASSERT_TRUE(ball);
    ASSERT_TRUE(runUntil([&] { return !ball; }, 5)) << "shot up, it comes down and bursts";
    EXPECT_TRUE(shown("toz"));
    release();
    EXPECT_EQ(ctrl().lifeCounter, 3);
    EXPECT_EQ(targets().size(), 2u) << "a miss leaves the targets";
    s.bottomBoundary = -2.7f;
    // One ball left, and that one on the band, means that the second shot has burst and a third
    // ball is ready.
    ASSERT_TRUE(runUntil([&] { return balls() == 1 && s.ballRb; }, 5))
        << "the second shot lands too";

    // The picture of the other question that says "cat".
    run(1.1);
    ASSERT_TRUE(s.ballRb);
    GameObject* asked = nullptr;
    // The names are equal, so only the picture tells which target belongs to the asked question.
    for (GameObject* t : targets())
        if (game::slingshot::targetPicture(*t)->sprite == ctrl().oldItem->soruSprite) asked = t;
    ASSERT_TRUE(asked);
    GameObject* twin = targetNamed("cat", asked);
    ASSERT_TRUE(twin);
    press();
    // The ball arrives from the left, so the asked target can be in the way only when the twin
    // stands further right.
    aimAt(*twin,
          twin->transform().position().x > asked->transform().position().x ? asked : nullptr);
    release();
    // Here a real contact of the ball does the judging, without hit().
    ASSERT_TRUE(runUntil([&] { return ctrl().dogruSay == 1; }, 4));
    EXPECT_EQ(ctrl().lifeCounter, 3);
    EXPECT_TRUE(shown("correctFX")) << "the right burst where the ball hit";
}

TEST_F(SlingshotTest, ThePreviewIsTheFlightOfTheShotBallAndANewBallComesASecondLater) {
    play(questions(3));
    waitTurn();
    SlingShot& s = sling();
    press();
    // A high lob between the targets: it flies the whole preview long.
    moveTo({centre().x - 0.5f, centre().y - 1.6f, 0});
    // Copied, because the sling's own list changes with the next pull while the flight is still
    // being compared with this one.
    const std::vector<Vec3> preview = s.trajectory->positions();
    ASSERT_EQ(preview.size(), 25u);
    EXPECT_TRUE(s.trajectory->enabled());
    Handle<GameObject> ball(ballObject());
    EXPECT_NEAR(preview[0].x, ball->transform().position().x, 1e-4);
    EXPECT_NEAR(preview[0].y, ball->transform().position().y, 1e-4);

    auto* world = PhysicsWorld::find(scene());
    uint64_t shotStep = 0;
    frame([&] {
        // Read inside the callback, before the release is injected, so that the steps of the
        // shot's own frame are counted too.
        shotStep = world->stepCount();
        Input::injectPointer(1, TouchPhase::Ended, held_);
    });
    EXPECT_FALSE(s.ballRb) << "the sling forgets the ball it shot";
    // Points are 5 physics steps apart: compare the ball each time it reaches one.
    int compared = 0;
    for (int f = 0; f < 200 && ball && compared < 25; ++f) {
        const uint64_t steps = world->stepCount() - shotStep;
        // Only whole multiples of five steps have a preview point: 35 steps after the shot the
        // ball should be at point 7. A frame that runs past a multiple leaves that point out, so
        // fewer than 25 comparisons are enough below.
        if (steps % 5 == 0 && steps / 5 < preview.size()) {
            const Vec3 at = ball->transform().position();
            const Vec3 want = preview[steps / 5];
            EXPECT_NEAR(at.x, want.x, 0.01) << "point " << steps / 5;
            EXPECT_NEAR(at.y, want.y, 0.01) << "point " << steps / 5;
            ++compared;
        }
        frame();
    }
    EXPECT_GE(compared, 15) << "the flight was followed";

    // Within the second after a shot a release launches nothing; then one new ball is loaded.
    press();
    moveTo({centre().x - 1, centre().y, 0});
    release();
    EXPECT_FALSE(s.ballRb);
    ASSERT_TRUE(runUntil([&] { return bool(s.ballRb); }, 1.5));
    // Waits for longer than another loading time, so a second ball caused by the empty release
    // would have appeared by now.
    run(1.5);
    int loaded = 0;
    for (GameObject* b : scene().findAll("top"))
        loaded += b->getComponent<engine::Rigidbody2D>()->isKinematic();
    EXPECT_EQ(loaded, 1);
    EXPECT_TRUE(s.trajectory->enabled());
}

}  // namespace
}  // namespace acttest
