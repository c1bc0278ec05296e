// The "PGG02" scene: the shared activity frame over a sky, three side-view levels (a meadow of
// grass tiles, a brick castle, a wooden fort) with floating pictures, platforms, patrolling
// enemies and an exit door, the robot the pupil steers, the on-screen left, right and jump
// buttons, the word at the top, the hearts, the level-change overlay and the tutorial.
//
// Layout is in canvas reference units (1080 to the view height, 10 world units), with the
// origin at the view's centre; each level is one 1920 x 1080 screen.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/physics/box_collider2d.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/ui/bind.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/activities/platformer/character.h"
#include "game/activities/platformer/controller.h"
#include "game/activity/effects.h"
#include "game/activity/scene_pieces.h"
#include "game/activity/sounds.h"
#include "game/activity/tutorials.h"
#include "game/catalogue/selection_state.h"
#include "game/kit/art.h"
#include "game/kit/palette.h"
#include "game/kit/widgets.h"

namespace game::platformer {

using engine::AnimationClip;
using engine::Animator;
using engine::Color;
using engine::Ease;
using engine::GameObject;
using engine::Image;
using engine::Scene;
using engine::Vec2;
using engine::Vec3;

namespace {

/// Physics layers: what the character stands on, and the character itself.
constexpr int kGroundLayer = 8;
constexpr int kPlayerLayer = 9;

// The floor's top edge, the height pictures float at above it, and the heights of the ledges
// and the high platforms. A jump lifts the feet about 280 units: enough to touch a picture from
// the floor, to reach a ledge from the floor and a high platform from a ledge, never enough to
// bump into a high platform from below.
constexpr float kFloorTop = -330;
constexpr float kPictureLift = 290;
constexpr float kLedgeTop = kFloorTop + 230;
constexpr float kHighTop = kFloorTop + 480;
constexpr float kTileThickness = 44;
constexpr float kEntryX = -870;
constexpr float kExitX = 850;
constexpr Vec2 kPlayerSize{90, 130};
constexpr Vec2 kPicture{150, 150};
constexpr Vec2 kEnemy{110, 110};
constexpr Vec2 kDoor{130, 200};
/// Gravity on the character: with the jump's 8 units/s this gives the lift above.
constexpr float kPlayerGravity = 1.25f;

enum class Tiles { Grass, Brick, Wood };

struct Span {
    float x0, x1, top;
};
struct EnemyDesign {
    const char* slug;
    Icon fallback;
    float x0, x1, top;  // patrol bounds and the top of what it walks on
};
struct LevelDesign {
    const char* name;
    Tiles tiles;
    std::vector<Vec2> spawns;  // picture centres
    std::vector<Span> ledges;
    std::vector<EnemyDesign> enemies;
};

const LevelDesign kLevels[marioGameController::kLevelCount] = {
    {"Cayir",
     Tiles::Grass,
     {{-500, kFloorTop + kPictureLift},
      {-250, kFloorTop + kPictureLift + 20},
      {0, kFloorTop + kPictureLift},
      {250, kFloorTop + kPictureLift + 20},
      {500, kFloorTop + kPictureLift}},
     {{-790, -650, kLedgeTop}, {-400, 140, kHighTop}},
     {{"ghost", Icon::Smile, -330, 90, kHighTop}}},
    {"Kale",
     Tiles::Brick,
     {{-520, kFloorTop + kPictureLift + 15},
      {-260, kFloorTop + kPictureLift},
      {0, kFloorTop + kPictureLift + 15},
      {260, kFloorTop + kPictureLift},
      {520, kFloorTop + kPictureLift + 15}},
     {{-790, -660, kLedgeTop}, {-620, -220, kHighTop}, {160, 600, kHighTop}},
     {{"bat", Icon::Smile, -570, -270, kHighTop}, {"bat", Icon::Smile, 210, 550, kHighTop}}},
    {"Kule",
     Tiles::Wood,
     {{-600, kFloorTop + kPictureLift},
      {-360, kFloorTop + kPictureLift + 20},
      {-120, kFloorTop + kPictureLift},
      {120, kFloorTop + kPictureLift + 20},
      {360, kFloorTop + kPictureLift},
      {600, kFloorTop + kPictureLift + 20}},
     {{-800, -720, kLedgeTop}, {-640, -300, kHighTop}, {-160, 160, kHighTop}, {300, 640, kHighTop}},
     {{"ogre", Icon::Smile, -590, -350, kHighTop},
      {"ghost", Icon::Smile, -110, 110, kHighTop},
      {"bat", Icon::Smile, 350, 590, kHighTop}}},
};

Image& panelImage(GameObject& obj, Color fill, float radius, float outline = 0,
                  Color outlineColor = look::kInk) {
    auto& img = obj.addComponent<Image>();
    engine::PanelStyle s;
    s.fill = fill;
    s.radius = radius;
    s.outlineWidth = outline;
    s.outline = outlineColor;
    img.setPanel(s);
    img.raycastTarget = false;
    return img;
}

GameObject& box(Scene& scene, const std::string& name, GameObject* parent, Vec2 size, Vec2 at,
                Color fill, float radius = 0, float outline = 0) {
    auto& o = engine::createUiObject(scene, name, parent, size);
    o.transform().localPosition = {at.x, at.y, 0};
    panelImage(o, fill, radius, outline);
    return o;
}

GameObject& picture(Scene& scene, const std::string& name, GameObject* parent, Vec2 size, Vec2 at,
                    engine::SpritePtr sprite) {
    auto& o = engine::createUiObject(scene, name, parent, size);
    o.transform().localPosition = {at.x, at.y, 0};
    auto& img = o.addComponent<Image>();
    img.setSprite(std::move(sprite));
    img.preserveAspect = true;
    img.raycastTarget = false;
    return o;
}

// ---- Tiles ----

struct TileLook {
    Color face, top, seam;
    float tile;  // tile width
};

TileLook tileLook(Tiles t) {
    switch (t) {
        case Tiles::Grass:
            return {Color::hex(0xB87A4B), look::kGrassDark, Color::hex(0x8E5A34), 120};
        case Tiles::Brick:
            return {Color::hex(0xD9653B), Color::hex(0xE98A5E), Color::hex(0x9E3F22), 100};
        case Tiles::Wood:
            return {Color::hex(0xC9955B), Color::hex(0xDDB07A), Color::hex(0x8A5A2E), 140};
    }
    return {look::kGrass, look::kGrassDark, look::kInk, 120};
}

// A solid block of tiles from x0 to x1 with its top at `top`, `depth` deep: a face with an ink
// outline, a lighter top band (grass, a brick course, a plank edge) and seams between tiles.
GameObject& tileBlock(Scene& scene, const std::string& name, GameObject* parent, Tiles style,
                      float x0, float x1, float top, float depth) {
    const TileLook lk = tileLook(style);
    const float w = x1 - x0;
    auto& block = engine::createUiObject(scene, name, parent, {w, depth});
    block.transform().localPosition = {(x0 + x1) / 2, top - depth / 2, 0};
    block.layer = kGroundLayer;
    panelImage(block, lk.face, 14, 5);
    block.addComponent<engine::BoxCollider2D>();

    const float band = std::min(depth * 0.45f, style == Tiles::Grass ? 26.0f : 18.0f);
    box(scene, "ust", &block, {w - 10, band}, {0, depth / 2 - band / 2 - 4}, lk.top, 8);
    // Courses of tiles under the band, only as deep and as wide as a screen can show; bricks
    // shift every other course by half a tile.
    const float below = depth - band - 8;
    const int courses = depth > 2 * kTileThickness ? 4 : 1;
    const float courseH = courses == 1 ? below : 54;
    const float cx = (x0 + x1) / 2;
    for (int c = 0; c < courses; ++c) {
        const float y = depth / 2 - band - 4 - courseH * (float(c) + 0.5f);
        const float shift = (style == Tiles::Brick && c % 2) ? lk.tile / 2 : 0;
        for (float x = -w / 2 + lk.tile + shift; x < w / 2 - 12; x += lk.tile)
            if (std::fabs(cx + x) < 1200)
                box(scene, "derz", &block, {5, courseH - 8}, {x, y}, lk.seam, 2);
        if (c + 1 < courses)
            box(scene, "derz", &block, {std::min(w - 10, 2400.0f), 4}, {-cx, y - courseH / 2},
                lk.seam, 1);
    }
    if (style == Tiles::Grass)
        for (float x = -w / 2 + 40; x < w / 2 - 30; x += 150)
            box(scene, "cimen", &block, {18, 14}, {x, depth / 2 - 2}, look::kGrass, 7);
    return block;
}

// ---- Scenery ----

GameObject& door(Scene& scene, const std::string& name, GameObject* parent, float x, Color wood) {
    auto& d = engine::createUiObject(scene, name, parent, kDoor);
    d.transform().localPosition = {x, kFloorTop + kDoor.y / 2, 0};
    panelImage(d, look::kInk, 40);
    box(scene, "kanat", &d, {kDoor.x - 20, kDoor.y - 16}, {0, -4}, wood, 34, 0);
    box(scene, "tahta1", &d, {6, kDoor.y - 50}, {-20, -12}, Color(0, 0, 0, 0.15f), 3);
    box(scene, "tahta2", &d, {6, kDoor.y - 50}, {20, -12}, Color(0, 0, 0, 0.15f), 3);
    auto& knob = box(scene, "tokmak", &d, {18, 18}, {38, -10}, look::kStar, 9);
    knob.getComponent<Image>()->shape = Image::Shape::Ellipse;
    return d;
}

// The robot: legs and arms on hip and shoulder holders (so they swing from the joint), a body
// with a lip and a face from the emoji set. States "dur", "yuru" and "zipla" follow the flags
// "moveLeft", "moveRight" and "havada".
GameObject& buildRobot(Scene& scene, GameObject* parent) {
    auto& root = engine::createUiObject(scene, "player", parent, kPlayerSize);
    root.layer = kPlayerLayer;
    auto& visual = engine::createUiObject(scene, "gorsel", &root, kPlayerSize);
    auto limb = [&](const char* holder, const char* part, Vec2 at, Vec2 size, Color c) {
        auto& h = engine::createUiObject(scene, holder, &visual, {10, 10});
        h.transform().localPosition = {at.x, at.y, 0};
        box(scene, part, &h, size, {0, -size.y / 2 + 4}, c, size.x / 2, 4);
    };
    limb("kalcaSol", "bacak", {-16, -30}, {22, 40}, Color::hex(0x4A5068));
    limb("kalcaSag", "bacak", {16, -30}, {22, 40}, Color::hex(0x4A5068));
    auto& body = engine::createUiObject(scene, "govde", &visual, {74, 56});
    body.transform().localPosition = {0, -10, 0};
    auto& bodyImg = body.addComponent<Image>();
    engine::PanelStyle bs = look::buttonStyle(look::kAccent, look::kAccentLip, 18);
    bs.outlineWidth = 4;
    bs.outline = look::kInk;
    bodyImg.setPanel(bs);
    bodyImg.raycastTarget = false;
    auto& light = box(scene, "isik", &body, {16, 16}, {0, 6}, look::kStar, 8, 3);
    light.getComponent<Image>()->shape = Image::Shape::Ellipse;
    limb("omuzSol", "kol", {-42, 8}, {18, 40}, look::kAccentLip);
    limb("omuzSag", "kol", {42, 8}, {18, 40}, look::kAccentLip);
    picture(scene, "kafa", &visual, {92, 92}, {0, 40}, emoji(scene, "robot", Icon::Smile, 192));

    auto& checkGround = engine::createUiObject(scene, "groundCheck", &root, {4, 4});
    checkGround.transform().localPosition = {0, -kPlayerSize.y / 2, 0};
    auto& checkCeiling = engine::createUiObject(scene, "ceilingCheck", &root, {4, 4});
    checkCeiling.transform().localPosition = {0, kPlayerSize.y / 2, 0};

    auto& rb = root.addComponent<engine::Rigidbody2D>();
    rb.setFreezeRotation(true);
    rb.setGravityScale(kPlayerGravity);
    rb.setMass(1);
    auto& shape = root.addComponent<engine::BoxCollider2D>();
    shape.size = Vec2{70, kPlayerSize.y - 4};
    shape.setFriction(0);  // the walk sets the velocity; friction would only slow it

    auto& cc = root.addComponent<CharacterController2D>();
    cc.m_WhatIsGround = 1u << kGroundLayer;
    cc.m_GroundCheck = &checkGround;
    cc.m_AirControl = true;  // a child steers a jump; without it no ledge can be reached
    cc.m_CeilingCheck = &checkCeiling;

    auto& an = root.addComponent<Animator>();
    AnimationClip idle(1.2f, true);
    idle.position({{0, {0, 0, 0}}, {0.6f, {0, 3, 0}, Ease::InOut}, {1.2f, {0, 0, 0}, Ease::InOut}},
                  "gorsel");
    idle.rotationZ({{0, 0}}, "gorsel/kalcaSol");
    idle.rotationZ({{0, 0}}, "gorsel/kalcaSag");
    idle.rotationZ({{0, 0}}, "gorsel/omuzSol");
    idle.rotationZ({{0, 0}}, "gorsel/omuzSag");
    an.addState("dur", idle);
    AnimationClip walk(0.5f, true);
    walk.rotationZ({{0, 28}, {0.25f, -28, Ease::InOut}, {0.5f, 28, Ease::InOut}},
                   "gorsel/kalcaSol");
    walk.rotationZ({{0, -28}, {0.25f, 28, Ease::InOut}, {0.5f, -28, Ease::InOut}},
                   "gorsel/kalcaSag");
    walk.rotationZ({{0, -24}, {0.25f, 24, Ease::InOut}, {0.5f, -24, Ease::InOut}},
                   "gorsel/omuzSol");
    walk.rotationZ({{0, 24}, {0.25f, -24, Ease::InOut}, {0.5f, 24, Ease::InOut}}, "gorsel/omuzSag");
    walk.position({{0, {0, 0, 0}},
                   {0.125f, {0, 6, 0}, Ease::Out},
                   {0.25f, {0, 0, 0}, Ease::In},
                   {0.375f, {0, 6, 0}, Ease::Out},
                   {0.5f, {0, 0, 0}, Ease::In}},
                  "gorsel");
    an.addState("yuru", walk);
    AnimationClip jump(0.2f);
    jump.rotationZ({{0, 0}, {0.2f, 35, Ease::Out}}, "gorsel/kalcaSol");
    jump.rotationZ({{0, 0}, {0.2f, -35, Ease::Out}}, "gorsel/kalcaSag");
    jump.rotationZ({{0, 0}, {0.2f, -150, Ease::Out}}, "gorsel/omuzSol");
    jump.rotationZ({{0, 0}, {0.2f, 150, Ease::Out}}, "gorsel/omuzSag");
    jump.position({{0, {0, 0, 0}}}, "gorsel");
    an.addState("zipla", jump);
    an.addTransition(Animator::kAnyState, "zipla").when("havada", true);
    an.addTransition(Animator::kAnyState, "yuru").when("havada", false).when("moveRight", true);
    an.addTransition(Animator::kAnyState, "yuru").when("havada", false).when("moveLeft", true);
    an.addTransition(Animator::kAnyState, "dur")
        .when("havada", false)
        .when("moveLeft", false)
        .when("moveRight", false);
    return root;
}

GameObject& buildEnemy(Scene& scene, GameObject* parent, const EnemyDesign& e, int index,
                       marioGameController& ctrl) {
    const std::string name = std::string("dusman") + std::to_string(index);
    const float y = e.top + kEnemy.y / 2 + 4;
    auto& p1 = engine::createUiObject(scene, name + "Sol", parent, {4, 4});
    p1.transform().localPosition = {e.x0, y, 0};
    auto& p2 = engine::createUiObject(scene, name + "Sag", parent, {4, 4});
    p2.transform().localPosition = {e.x1, y, 0};

    auto& enemy = engine::createUiObject(scene, name, parent, kEnemy);
    enemy.tag = "Enemy";
    enemy.transform().localPosition = {(e.x0 + e.x1) / 2, y, 0};
    picture(scene, "gorsel", &enemy, kEnemy, {0, 0}, emoji(scene, e.slug, e.fallback));
    auto& trigger = enemy.addComponent<engine::BoxCollider2D>();
    trigger.size = Vec2{kEnemy.x - 30, kEnemy.y - 30};
    trigger.setTrigger(true);

    // The emoji look left; walking right turns them round. A slow bob keeps them alive.
    auto& an = enemy.addComponent<Animator>();
    AnimationClip right(0.8f, true);
    right.scale({{0, {-1, 1, 1}}}, "gorsel");
    right.position({{0, {0, 0, 0}}, {0.4f, {0, 8, 0}, Ease::InOut}, {0.8f, {0, 0, 0}, Ease::InOut}},
                   "gorsel");
    an.addState("sagaGit", right);
    AnimationClip left(0.8f, true);
    left.scale({{0, {1, 1, 1}}}, "gorsel");
    left.position({{0, {0, 0, 0}}, {0.4f, {0, 8, 0}, Ease::InOut}, {0.8f, {0, 0, 0}, Ease::InOut}},
                  "gorsel");
    an.addState("solaGit", left);
    an.addTransition(Animator::kAnyState, "solaGit").when("moveLeft", true);
    an.addTransition(Animator::kAnyState, "sagaGit").when("moveLeft", false);

    auto& move = enemy.addComponent<marioPlatforEnemyMove>();
    move.pos1 = &p1;
    move.pos2 = &p2;
    move._anim = &an;
    move.marioGM = &ctrl;
    return enemy;
}

// One level: its background details, floor, ledges and platforms, spawn points, enemies and
// doors, with its marioGameLevelController.
GameObject& buildLevel(Scene& scene, GameObject* parent, int index, marioGameController& ctrl) {
    const LevelDesign& d = kLevels[index];
    auto& level = engine::createUiObject(scene, std::string("level") + std::to_string(index),
                                         parent, {1920, 1080});
    auto& lc = level.addComponent<marioGameLevelController>();

    // Scenery behind: trees on the meadow, banners on the castle, lanterns on the fort.
    auto& decor = engine::createUiObject(scene, "dekor", &level, {1920, 1080});
    const float treeXs[] = {-650, -120, 380, 720};
    for (size_t i = 0; i < 4; ++i) {
        const char* slug = d.tiles == Tiles::Grass   ? (i % 2 ? "evergreen-tree" : "deciduous-tree")
                           : d.tiles == Tiles::Brick ? (i % 2 ? "castle" : "triangular-flag")
                                                     : (i % 2 ? "cactus" : "mushroom");
        const float side = d.tiles == Tiles::Brick ? 170.0f : 150.0f;
        auto& tree =
            picture(scene, "agac", &decor, {side, side}, {treeXs[i], kFloorTop + side / 2 - 6},
                    emoji(scene, slug, Icon::StarLit));
        tree.getComponent<Image>()->color = Color(1, 1, 1, 0.55f);
    }

    tileBlock(scene, "zemin", &level, d.tiles, -1600, 1600, kFloorTop, 900);
    int n = 0;
    for (const Span& s : d.ledges)
        tileBlock(scene, "platform" + std::to_string(++n), &level, d.tiles, s.x0, s.x1, s.top,
                  kTileThickness);
    // Walls at the frame's sides keep the robot on the screen.
    for (float x : {-1010.0f, 1010.0f}) {
        auto& wall =
            engine::createUiObject(scene, x < 0 ? "duvarSol" : "duvarSag", &level, {100, 3000});
        wall.transform().localPosition = {x, 0, 0};
        wall.addComponent<engine::BoxCollider2D>();
    }

    const Color wood = d.tiles == Tiles::Brick ? Color::hex(0x8A5A2E) : Color::hex(0xB0713C);
    lc.girisDoor = &door(scene, "girisDoor", &level, kEntryX, Color::hex(0x9AA3B5));
    auto& exit = door(scene, "cikisDoor", &level, kExitX, wood);
    exit.tag = "MarioDoor";
    auto& exitTrigger = exit.addComponent<engine::BoxCollider2D>();
    exitTrigger.size = Vec2{kDoor.x - 50, kDoor.y - 30};
    exitTrigger.setTrigger(true);
    lc.cikisDoor = &exit;
    auto& entry = engine::createUiObject(scene, "girisPos", &level, {4, 4});
    entry.transform().localPosition = {kEntryX, kFloorTop + kPlayerSize.y / 2 + 6, 0};
    lc.girisPos = &entry;

    marioGameController::spawnClass spawns;
    spawns.levelName = d.name;
    n = 0;
    for (Vec2 at : d.spawns) {
        auto& sp = engine::createUiObject(scene, "spawnPos" + std::to_string(++n), &level, {4, 4});
        sp.transform().localPosition = {at.x, at.y, 0};
        spawns.spawnPos.emplace_back(&sp);
    }
    ctrl.spawnList.push_back(std::move(spawns));
    marioGameController::levelSoruClass dealt;
    dealt.levelName = d.name;
    ctrl.levelSoruList.push_back(std::move(dealt));

    n = 0;
    for (const EnemyDesign& e : d.enemies) buildEnemy(scene, &level, e, ++n, ctrl);
    return level;
}

// The picture item: a cream card with the picture, a trigger over it and a gentle float.
GameObject& buildSoruItem(Scene& scene) {
    auto& item = engine::createUiObject(scene, "soruItem", nullptr, kPicture);
    item.tag = "marioSoruItem";
    auto& card = engine::createUiObject(scene, "kart", &item, kPicture);
    auto& cardImg = card.addComponent<Image>();
    engine::PanelStyle ps = look::panelStyle(30);
    cardImg.setPanel(ps);
    cardImg.raycastTarget = false;
    auto& pic = engine::createUiObject(scene, "resim", &card, {kPicture.x - 34, kPicture.y - 34});
    auto& img = pic.addComponent<Image>();
    img.preserveAspect = true;
    img.raycastTarget = false;
    auto& trigger = item.addComponent<engine::BoxCollider2D>();
    trigger.size = Vec2{kPicture.x - 20, kPicture.y - 20};
    trigger.setTrigger(true);
    auto& an = item.addComponent<Animator>();
    AnimationClip bob(1.6f, true);
    bob.position({{0, {0, 0, 0}}, {0.8f, {0, 10, 0}, Ease::InOut}, {1.6f, {0, 0, 0}, Ease::InOut}},
                 "kart");
    an.addState("yuzen", bob);
    // A wrong touch shakes the card red for a moment; then it floats on.
    AnimationClip shake(0.45f);
    shake.position({{0, {0, 0, 0}},
                    {0.08f, {-14, 0, 0}},
                    {0.16f, {14, 0, 0}},
                    {0.24f, {-10, 0, 0}},
                    {0.32f, {10, 0, 0}},
                    {0.45f, {0, 0, 0}}},
                   "kart");
    shake.color({{0, Color::hex(0xFF9A9D)}, {0.45f, Color::white()}}, "kart");
    an.addState("yanlis", shake);
    an.addTransition("yanlis", "yuzen").afterClipEnds();
    return item;
}

// The open door: warm light filling the doorway and a ring of sparkles, over the door.
GameObject& buildOpenDoorFx(Scene& scene) {
    auto& fx = engine::createUiObject(scene, "openDoorFx", nullptr, kDoor);
    auto& glow = engine::createUiObject(scene, "isik", &fx, {kDoor.x + 60, kDoor.y + 60});
    auto& g = glow.addComponent<Image>();
    g.shape = Image::Shape::Ellipse;
    g.panel.fill = Color(look::kStar.r, look::kStar.g, look::kStar.b, 0.45f);
    g.raycastTarget = false;
    box(scene, "aciklik", &fx, {kDoor.x - 24, kDoor.y - 20}, {0, -4}, Color::hex(0xFFF2B0), 32, 0);
    auto& an = fx.addComponent<Animator>();
    AnimationClip pulse(1.0f, true);
    pulse.scale({{0, {1, 1, 1}}, {0.5f, {1.08f, 1.08f, 1}, Ease::InOut}, {1.0f, {1, 1, 1}}},
                "isik");
    an.addState("parla", pulse);
    auto& sparks = scene.instantiate(sparkleTemplate(), {0, 0, 0}, 0, &fx);
    sparks.transform().localScale = {100, 100, 1};
    return fx;
}

// The overlay between levels: the sky darkens, a banner says the next level is coming, and it
// clears again.
GameObject& buildLevelGecis(Scene& scene, const ActivityScene& parts) {
    auto& cover = makeStretched(scene, "levelGecisAnim", parts.panels);
    auto& dim = cover.addComponent<Image>();
    dim.color = Color(look::kInk.r, look::kInk.g, look::kInk.b, 0.55f);
    dim.raycastTarget = true;
    auto& banner = makePanel(scene, "levelGecisPanel", &cover, {760, 200}, 48);
    makeLabel(scene, "levelGecisText", &banner, {700, 150}, "Harika! Yeni bölüm", 72);
    auto& an = cover.addComponent<Animator>();
    an.addState("levelGecisBekle");
    AnimationClip clip(1.1f);
    clip.alpha({{0, 0}, {0.3f, 1}, {0.8f, 1}, {1.1f, 0}});
    clip.scale({{0, {0.6f, 0.6f, 1}}, {0.35f, {1, 1, 1}, Ease::OutBack}}, "levelGecisPanel");
    clip.active({{0, true}, {1.1f, false}});
    an.addState("marioLevelGecis", clip);
    return cover;
}

engine::Button& controlButton(Scene& scene, const std::string& name, GameObject* parent, Vec2 size,
                              Color face, Color lip, const char* slug, Vec2 anchor, Vec2 offset) {
    auto& b = makeButton(scene, name, parent, size, face, lip, emoji(scene, slug, Icon::Play, 192));
    placeAt(b.gameObject(), anchor, offset);
    if (auto* img = b.gameObject().getComponent<Image>()) img->color = Color(1, 1, 1, 0.9f);
    return b;
}

}  // namespace

void buildScene(Scene& scene, const ActivityKind& kind) {
    ActivityScene parts = buildActivityScene(scene, Backdrop::Sky);

    auto& ctrlObj = scene.createObject("marioGameController");
    auto& ctrl = ctrlObj.addComponent<marioGameController>(kind);
    ctrl.maxTime = 240;
    ctrl.currentTime = 240;
    ctrl.fxParent = parts.effects;
    buildControllerSounds(scene, parts, ctrl, ctrlObj);
    buildPlayPanel(scene, parts, ctrl, DBMenager::csmsName.value_or("Platform"));

    // The world: the three levels (only the current one active) and the robot over them.
    auto& world = makeStretched(scene, "dunya", parts.play);
    for (int i = 0; i < marioGameController::kLevelCount; ++i) {
        GameObject& level = buildLevel(scene, &world, i, ctrl);
        ctrl.levelList.emplace_back(&level);
        if (i > 0) level.setActive(false);
    }

    GameObject& robot = buildRobot(scene, &world);
    auto* firstEntry = ctrl.levelList[0]->getComponent<marioGameLevelController>()->girisPos.get();
    robot.transform().localPosition = firstEntry->transform().localPosition;
    ctrl.player = &robot;

    ctrl.soruItem = [](Scene& s) -> GameObject& { return buildSoruItem(s); };
    ctrl.correctFx = cardBurstTemplate(true);
    ctrl.wrongFx = cardBurstTemplate(false);
    ctrl.openDoorFx = [](Scene& s) -> GameObject& { return buildOpenDoorFx(s); };

    auto& soruAS = scene.createObject("soruAS", &ctrlObj).addComponent<engine::AudioSource>();
    soruAS.setRole(engine::AudioRole::Voice);  // the word waits for the tutorial's voice
    auto& effects = scene.createObject("sfx", &ctrlObj).addComponent<engine::AudioSource>();
    ctrl.soruAS = &soruAS;
    ctrl.sfx = &effects;
    ctrl.yes = sfx("right");
    ctrl.no = sfx("wrong");
    ctrl.doorSound = sfx("levelup");
    ctrl.levelSound = sfx("whoosh");

    buildPauseButton(scene, parts, ctrl);
    buildTimeBar(scene, parts, ctrl);

    // The word, under the time bar; a tap on it says the word again.
    auto& wordPanel = makePanel(scene, "soruPanel", parts.hud, {640, 110}, 40);
    wordPanel.getComponent<Image>()->raycastTarget = true;
    placeAt(wordPanel, {0.5f, 1}, {0, -180});
    auto& word = makeLabel(scene, "soruText", &wordPanel, {480, 96}, "", 68);
    word.gameObject().transform().localPosition = {30, 0, 0};
    ctrl.soruText = &word;
    picture(scene, "hoparlor", &wordPanel, {70, 70}, {-262, 0},
            emoji(scene, "speaker-high-volume", Icon::MusicOn, 128));
    auto& repeat = wordPanel.addComponent<engine::Button>();
    repeat.pressDepth = 0;
    engine::bindClick(repeat, ctrl, [](marioGameController& c) { c.soruTekrar(); });

    auto& hearts = buildHearts(scene, parts.hud, ctrl.hearts, 3);
    placeAt(hearts, {0, 1}, {190 + (3 * 88 + 2 * 14) / 2.0f, -90});
    for (size_t i = 0; i < 3; ++i) ctrl.playerCanSprite[i] = ctrl.hearts.icons[i];

    // The controls: left and right under the left thumb, jump under the right one.
    auto& controls = makeStretched(scene, "UIButton", parts.hud);
    ctrl.UIButton = &controls;
    auto& left = controlButton(scene, "leftBtn", &controls, {190, 190}, Color::hex(0x4FA3E0),
                               Color::hex(0x2D77B3), "left-arrow", {0, 0}, {150, 115});
    auto& right = controlButton(scene, "rightBtn", &controls, {190, 190}, Color::hex(0x4FA3E0),
                                Color::hex(0x2D77B3), "right-arrow", {0, 0}, {370, 115});
    auto& jump = controlButton(scene, "jumpBtn", &controls, {200, 200}, look::kPrimary,
                               look::kPrimaryLip, "up-arrow", {1, 0}, {-160, 120});

    auto& player = robot.addComponent<marioPlayerController>();
    player._charecterController = robot.getComponent<CharacterController2D>();
    player.controller = &ctrl;
    player.leftBtn = &left.gameObject();
    player.rightBtn = &right.gameObject();
    player.jumpBtn = &jump.gameObject();
    player.returnPoint = firstEntry;
    player.wrongFx = cardBurstTemplate(false);
    player.sfx = &effects;
    player.no = ctrl.no;
    auto& jumpAS = scene.createObject("jumpAS", &robot).addComponent<engine::AudioSource>();
    jumpAS.setClip(sfx("jump"));
    player.jumpAS = &jumpAS;
    engine::Handle<marioPlayerController> ph(&player);
    auto& holdLeft = left.gameObject().addComponent<HoldButton>();
    holdLeft.down = [ph] {
        if (auto* p = ph.get()) p->solButtonDown();
    };
    holdLeft.up = [ph] {
        if (auto* p = ph.get()) p->solButtonUp();
    };
    auto& holdRight = right.gameObject().addComponent<HoldButton>();
    holdRight.down = [ph] {
        if (auto* p = ph.get()) p->sagButtonDown();
    };
    holdRight.up = [ph] {
        if (auto* p = ph.get()) p->sagButtonUp();
    };
    jump.gameObject().addComponent<HoldButton>().down = [ph] {
        if (auto* p = ph.get()) p->jumpButton();
    };

    ctrl.levelGecisAnim = &buildLevelGecis(scene, parts);
    buildSideMenu(scene, parts, ctrl);
    buildScoreboard(scene, parts, ctrl);

    auto& tutorialObj = scene.createObject("marioPlatformTutorial");
    auto& tutorial = tutorialObj.addComponent<marioPlatformTutorial>(kind);
    buildInfoPanel(scene, parts, tutorial,
                   "Yukarıdaki kelimeyi dinle. Oklarla yürü, zıpla düğmesiyle zıpla ve o "
                   "kelimenin resmine dokun. Yanlış resim ya da canavar bir kalp götürür. "
                   "Bölümün bütün resimleri toplanınca kapı açılır.");
    // The controls are not on screen before play: the tutorial shows them on a card, with a
    // hand pressing jump.
    auto& demo = makePanel(scene, "kontrolOrnek", parts.tutorial, {560, 200}, 40);
    demo.transform().localPosition = {0, -150, 0};
    const char* arrows[] = {"left-arrow", "right-arrow", "up-arrow"};
    for (int i = 0; i < 3; ++i) {
        auto& key = engine::createUiObject(scene, arrows[i], &demo, {130, 130});
        key.transform().localPosition = {float(i - 1) * 170, 0, 0};
        auto& img = key.addComponent<Image>();
        img.setSprite(emoji(scene, arrows[i], Icon::Play, 192));
        img.preserveAspect = true;
        img.raycastTarget = false;
    }
    buildTapHint(scene, &demo, {170, -10}, "ziplaHint").show();
    demo.hide();
    buildTutorialPanel(scene, parts, tutorial, {{2, &demo}});
}

}  // namespace game::platformer
