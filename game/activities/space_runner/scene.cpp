// The "PGG01" scene: the shared activity frame over deep space with two star fields drifting by,
// a moon floor and an energy ceiling, the astronaut, four kinds of floating platforms with three
// item slots each, the picture, alien and battery items, the battery gauge with its countdown,
// the points, the hearts, the word's repeat button and the runner's tutorial.
#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/anim/animator.h"
#include "engine/anim/particles.h"
#include "engine/physics/box_collider2d.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/texture.h"
#include "engine/ui/bind.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/activities/space_runner/controller.h"
#include "game/activities/space_runner/runner.h"
#include "game/activity/effects.h"
#include "game/activity/hearts.h"
#include "game/activity/scene_pieces.h"
#include "game/activity/sounds.h"
#include "game/activity/tutorials.h"
#include "game/catalogue/selection_state.h"
#include "game/decor/decor.h"
#include "game/kit/art.h"
#include "game/kit/palette.h"
#include "game/kit/widgets.h"

namespace game::space_runner {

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

// The play field in canvas reference units (1080 to the view height, the centre at 0, 0): the
// band between the floor and the ceiling, the character's place and the item heights. A tap
// lifts the character about 180 units, so the low row is reached by one tap, the high row by two
// and the floor row is met without jumping.
constexpr float kFloorTop = -400;
// The solid roof's underside and the drawn line share this height. With the floor at -400 the band
// is 760 units tall, so the centre of the character's 130-unit box can move between -335 and 295.
constexpr float kCeiling = 360;
constexpr float kPlayerX = -560;
constexpr Vec2 kPlayerSize{150, 150};
// Smaller than the 150-unit picture, so brushing past with the picture's edge is not a touch. Its
// height also sets the start position and the head and feet markers in buildPlayer.
constexpr Vec2 kPlayerBox{96, 130};
constexpr float kItemSide = 150;
// Standing, the character's box reaches from -400 to -270. A picture's 120-unit box covers -382 to
// -262 on the floor row, so the two meet. On the low row it begins at -170 and on the high row at
// 30, so the character has to rise 100 or 300 units.
constexpr float kRowFloor = -322, kRowLow = -110, kRowHigh = 90;
constexpr float kPlatformWidth = 720;
// Offsets from the platform's centre. Pictures in neighbouring slots leave 230 - 120 = 110 units
// between their boxes, just more than the character's 96; wider boxes or closer slots would shut
// that gap.
constexpr float kSlotX[3] = {-230, 0, 230};
// Where platforms come in (beyond the right edge) and the end marker (behind the character).
constexpr float kSpawnBeyondRight = 460;
// The marker is 20 wide, so its right edge is at -810. A 720-wide platform touches it when its
// centre is at -450, which calls the next platform while this one is still passing the character.
// A picture touches it with its centre at -750, when its box is already 82 units behind the
// character's.
constexpr float kEndMarkerX = -820;

const Color kGirder = Color::hex(0x5FD3F3);
const Color kGirderLip = Color::hex(0x2B8FB8);
const Color kMoon = Color::hex(0x9A9CC4);
const Color kMoonDark = Color::hex(0x7D7FAA);

// Creates a UI object and returns its Image, so a caller can still reach the object through
// gameObject() to reorder or restyle it. The position is relative to the parent's centre.
Image& shape(Scene& scene, const std::string& name, GameObject* parent, Vec2 size, Vec2 at,
             Image::Shape kind, Color fill) {
    auto& obj = engine::createUiObject(scene, name, parent, size);
    obj.transform().localPosition = {at.x, at.y, 0};
    auto& img = obj.addComponent<Image>();
    img.shape = kind;
    img.panel.fill = fill;
    // Half the shorter side gives fully rounded ends: a 6000 by 10 line gets a radius of 5.
    img.panel.radius = std::min(size.x, size.y) / 2;
    // Drawings must not take presses, or they would cover what lies beneath them.
    img.raycastTarget = false;
    return img;
}

// The sprite may be null: picture items start that way and get theirs when a word is put on them.
Image& picture(Scene& scene, const std::string& name, GameObject* parent, Vec2 size,
               engine::SpritePtr sprite) {
    auto& obj = engine::createUiObject(scene, name, parent, size);
    auto& img = obj.addComponent<Image>();
    img.setSprite(std::move(sprite));
    img.preserveAspect = true;
    img.raycastTarget = false;
    return img;
}

// A trigger reports overlaps without blocking, so the character flies through items and platforms;
// what has to stop it gets a plain BoxCollider2D instead.
engine::BoxCollider2D& trigger(GameObject& obj, Vec2 size) {
    auto& box = obj.addComponent<engine::BoxCollider2D>();
    box.size = size;
    box.setTrigger(true);
    return box;
}

// Expects channels from 0 to 1 and drops alpha. Adding 0.5 rounds to the nearest step: 0.5 * 255 +
// 0.5 = 128, written as 80. The buffer holds exactly the hash, six digits and the terminator.
std::string hex(Color c) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X", static_cast<int>(c.r * 255 + 0.5f),
                  static_cast<int>(c.g * 255 + 0.5f), static_cast<int>(c.b * 255 + 0.5f));
    return buf;
}

// ---- Pictures drawn here ----

// The battery gauge at one level: `bars` of five lit in `colour`.
engine::SpritePtr gaugeSprite(int bars, Color colour, int index) {
    std::string svg =
        "<svg xmlns='http://www.w3.org/2000/svg' width='240' height='120'>"
        "<rect x='8' y='10' width='200' height='100' rx='22' fill='#FFF8E7' stroke='#2B2D42' "
        "stroke-width='10'/><rect x='210' y='38' width='22' height='44' rx='8' fill='#2B2D42'/>";
    // Bars start at 24, 60, 96, 132 and 168 and are 28 wide, so the last ends at 196, inside the
    // shell that ends at 208. With `bars` 3, bars 0 to 2 take the colour and the other two stay
    // pale.
    for (int i = 0; i < 5; ++i) {
        const bool lit = i < bars;
        svg += "<rect x='" + std::to_string(24 + i * 36) +
               "' y='26' width='28' height='68' rx='7' fill='" +
               (lit ? hex(colour) : std::string("#E8DFC9")) + "'/>";
    }
    svg += "</svg>";
    auto tex = engine::Texture::fromSvg(svg, 240);
    // The caller stores the null too, so the remaining gauge pictures keep their indices.
    if (!tex) return nullptr;
    return engine::Sprite::create(std::move(tex), "batarya" + std::to_string(index));
}

// ---- Effects ----

engine::Template puffTemplate(const char* name, Color tint, float directionDeg) {
    engine::ParticleSettings s;
    s.count = 10;
    s.lifetimeMin = 0.35f;
    s.lifetimeMax = 0.6f;
    s.speedMin = 120;
    s.speedMax = 260;
    // 90 sends the puff up and 270 down, so the floor and the ceiling can share this recipe, each
    // blowing away from its surface.
    s.directionDeg = directionDeg;
    s.spreadDeg = 150;
    s.gravity = {0, 0};
    s.drag = 3;
    s.sizeMin = 22;
    s.sizeMax = 40;
    s.endSizeFactor = 1.5f;
    s.palette = {tint, Color::white()};
    s.startTint = Color(1, 1, 1, 0.9f);
    s.shape = engine::ParticleShape::Circle;
    s.emission = engine::EmissionShape::Circle;
    s.emissionRadius = 30;
    return burstTemplate(name, s, 45);
}

engine::Template blastTemplate(const char* name, int count, float speed, float size,
                               std::vector<Color> palette) {
    engine::ParticleSettings s;
    s.count = count;
    s.lifetimeMin = 0.5f;
    s.lifetimeMax = 1.0f;
    // Speeds and sizes spread below the given maximum so the stars do not move as one ring: a
    // speed of 420 gives 168 to 420, a size of 40 gives 24 to 40.
    s.speedMin = speed * 0.4f;
    s.speedMax = speed;
    s.spreadDeg = 360;
    s.gravity = {0, -200};
    s.drag = 2.2f;
    s.sizeMin = size * 0.6f;
    s.sizeMax = size;
    s.endSizeFactor = 0.3f;
    s.palette = std::move(palette);
    s.shape = engine::ParticleShape::Star;
    s.emission = engine::EmissionShape::Circle;
    s.emissionRadius = 40;
    return burstTemplate(name, s, 60);
}

// The jet flame under the astronaut's feet: a flicker of orange sparks on each jump.
GameObject& buildJetFlame(Scene& scene, GameObject& player) {
    auto& fx = engine::createUiObject(scene, "jumpFx", &player, {60, 60});
    fx.transform().localPosition = {-20, -78, 0};
    auto& flame = picture(scene, "alev", &fx, {60, 60}, emoji(scene, "fire", Icon::StarLit, 96));
    // The flame picture points up, so half a turn makes it shoot down from the feet.
    flame.gameObject().transform().localRotationZ = 180;
    auto& an = flame.gameObject().addComponent<Animator>();
    AnimationClip flicker(0.24f, true);
    flicker.scale({{0, {1, 1, 1}}, {0.12f, {0.8f, 1.25f, 1}}, {0.24f, {1, 1, 1}}});
    an.addState("alevTitre", flicker);
    auto& sparks = engine::createUiObject(scene, "kivilcim", &fx, {10, 10});
    auto& ps = sparks.addComponent<engine::ParticleSystem>();
    ps.settings.count = 12;
    ps.settings.lifetimeMin = 0.25f;
    ps.settings.lifetimeMax = 0.5f;
    ps.settings.speedMin = 160;
    ps.settings.speedMax = 320;
    ps.settings.directionDeg = 250;
    ps.settings.spreadDeg = 50;
    ps.settings.gravity = {0, 0};
    ps.settings.sizeMin = 16;
    ps.settings.sizeMax = 28;
    ps.settings.endSizeFactor = 0.2f;
    ps.settings.palette = {look::kStar, look::kPrimary, Color::hex(0xFFF3B0)};
    ps.settings.shape = engine::ParticleShape::Circle;
    // jump() shows this object and then plays the particles itself, on repeat jumps too, when the
    // flame is already visible.
    ps.playOnEnable = false;
    // The character starts on the floor; jump() shows the flame and touching the floor strip hides
    // it again.
    fx.hide();
    return fx;
}

// ---- The character ----

GameObject& buildPlayer(Scene& scene, GameObject* field, spacePlatformController& ctrl) {
    auto& player = engine::createUiObject(scene, "player", field, kPlayerSize);
    // -400 + 65 + 2 = -333 puts the box's lower edge 2 units above the ground, so the two solid
    // boxes do not start inside each other. The feet are already within the floor's trigger strip.
    player.transform().localPosition = {kPlayerX, kFloorTop + kPlayerBox.y / 2 + 2, 0};
    auto& body = player.addComponent<engine::Rigidbody2D>();
    // Contacts with the floor or ceiling could otherwise tip the character over; its lean comes
    // from the animation alone.
    body.setFreezeRotation(true);
    body.setGravityScale(1.6f);
    auto& box = player.addComponent<engine::BoxCollider2D>();
    box.size = kPlayerBox;

    // The clips move this child and not the player object, whose position belongs to the physics
    // body. Animating the root would shift the collider and work against the jump.
    auto& look = engine::createUiObject(scene, "govde", &player, kPlayerSize);
    picture(scene, "astronot", &look, kPlayerSize,
            emoji(scene, "astronaut-default", Icon::Smile, 256));
    auto& jet = buildJetFlame(scene, player);
    auto& head = engine::createUiObject(scene, "kafaPos", &player, {4, 4});
    head.transform().localPosition = {0, kPlayerBox.y / 2, 0};
    auto& feet = engine::createUiObject(scene, "ayakPos", &player, {4, 4});
    feet.transform().localPosition = {0, -kPlayerBox.y / 2, 0};

    // Idle: a slow bob; jumping: leaning forward, arms of the jet pushing up.
    auto& an = player.addComponent<Animator>();
    AnimationClip idle(1.2f, true);
    idle.position({{0, {0, 0, 0}}, {0.6f, {0, 8, 0}, Ease::InOut}, {1.2f, {0, 0, 0}, Ease::InOut}},
                  "govde");
    // A constant key that straightens the body, so the jump clip's lean does not carry over into
    // idling. The jump clip's constant position key does the same for the bob.
    idle.rotationZ({{0, 0}}, "govde");
    // spacePlayerControl plays this state and the jump state by these exact names; rename them in
    // both places.
    an.addState("spacePlatformPlayerIdle", idle);
    AnimationClip jumpAnim(0.5f, true);
    jumpAnim.rotationZ({{0, -8}, {0.25f, -14, Ease::InOut}, {0.5f, -8, Ease::InOut}}, "govde");
    jumpAnim.position({{0, {0, 0, 0}}}, "govde");
    an.addState("spacePlatformJumpAnim", jumpAnim);

    auto& control = player.addComponent<spacePlayerControl>();
    control.controller = &ctrl;
    control.canvas = field;
    // Effects, sounds and markers are handed over here because spacePlayerControl does not look
    // them up; its start() fetches just the body and the animator from its own object.
    control.jumpFx = &jet;
    control.kafaPos = &head;
    control.ayakPos = &feet;
    control.bataryaFx = blastTemplate("bataryaFx", 18, 420, 40,
                                      {look::kStar, look::kSuccess, Color::hex(0xFFF3B0)});
    control.bombaFx =
        blastTemplate("bombaFx", 24, 520, 46, {look::kError, look::kPrimary, look::kStar});
    control.ustDuvarTemasFx = puffTemplate("ustDuvarTemasFx", kGirder, 270);
    control.altDuvarTemasFx = puffTemplate("altDuvarTemasFx", kMoon, 90);
    control.jumpSFX = sfx("jump");
    control.yerTemas = sfx("pop");
    control.bataryaSFX = sfx("levelup");
    auto& as = scene.createObject("playerAS", &player).addComponent<engine::AudioSource>();
    control.playerAS = &as;
    ctrl.player = &player;
    return player;
}

// ---- Items ----

GameObject& pictureItem(Scene& scene) {
    // Called as a template for a new item, so it has no parent yet. The name is a placeholder: the
    // end marker compares an item's name with the current word, so the item must carry its word by
    // then.
    auto& item = engine::createUiObject(scene, "soruItem", nullptr, {kItemSide, kItemSide});
    item.tag = spacePlatformController::kPictureTag;
    // Smaller than the 150-unit bubble, so the character has to reach into the bubble before the
    // picture is judged.
    trigger(item, {120, 120});
    auto& bob = engine::createUiObject(scene, "kabarcik", &item, {kItemSide, kItemSide});
    auto& bubble = shape(scene, "balon", &bob, {kItemSide, kItemSide}, {0, 0},
                         Image::Shape::Ellipse, Color(1, 1, 1, 0.92f));
    (void)bubble;
    auto& ring = shape(scene, "halka", &bob, {kItemSide + 16, kItemSide + 16}, {0, 0},
                       Image::Shape::Ellipse, Color(kGirder.r, kGirder.g, kGirder.b, 0.35f));
    // Siblings draw in order and the ring was made after the bubble, so it is moved to the front
    // of the list to lie behind it.
    ring.gameObject().setSiblingIndex(0);
    // itemPicture finds this child by the name "resim". A 104-unit square has a diagonal of about
    // 147, so it fits inside the round 150-unit bubble.
    auto& pic = picture(scene, "resim", &item, {104, 104}, nullptr);
    (void)pic;
    auto& an = item.addComponent<Animator>();
    AnimationClip hover(1.4f, true);
    // Bubble and picture are separate children and need identical curves to float as one. The item
    // itself stays on its slot, so its trigger box does not bob.
    hover.position(
        {{0, {0, 0, 0}}, {0.7f, {0, 10, 0}, Ease::InOut}, {1.4f, {0, 0, 0}, Ease::InOut}},
        "kabarcik");
    hover.position(
        {{0, {0, 0, 0}}, {0.7f, {0, 10, 0}, Ease::InOut}, {1.4f, {0, 0, 0}, Ease::InOut}}, "resim");
    an.addState("soruHover", hover);
    return item;
}

GameObject& enemyItem(Scene& scene) {
    // The name is what marks an alien: spacePlayerControl compares it on contact, so it must stay
    // kEnemyName on the finished item.
    auto& item = engine::createUiObject(scene, spacePlatformController::kEnemyName, nullptr,
                                        {kItemSide, kItemSide});
    trigger(item, {110, 110});
    // A pale danger bubble in a red rim, so the purple alien reads on the dark sky.
    shape(scene, "kenar", &item, {kItemSide + 16, kItemSide + 16}, {0, 0}, Image::Shape::Ellipse,
          Color(look::kError.r, look::kError.g, look::kError.b, 0.75f));
    // Drawn over the 166-unit red disc, this 150-unit one leaves a rim 8 units wide.
    shape(scene, "parilti", &item, {kItemSide, kItemSide}, {0, 0}, Image::Shape::Ellipse,
          Color::hex(0xFFE3E4));
    picture(scene, "uzayli", &item, {128, 128}, emoji(scene, "alien-monster", Icon::Close, 192));
    auto& an = item.addComponent<Animator>();
    AnimationClip wobble(1.0f, true);
    // Swings the alien picture alone; the bubble and the trigger box stay upright.
    wobble.rotationZ({{0, -10}, {0.5f, 10, Ease::InOut}, {1.0f, -10, Ease::InOut}}, "uzayli");
    an.addState("uzayliSallan", wobble);
    return item;
}

GameObject& batteryItem(Scene& scene) {
    // Recognised by name like the alien, and left without the picture tag so that it is not judged
    // as an answer.
    auto& item = engine::createUiObject(scene, spacePlatformController::kBatteryName, nullptr,
                                        {kItemSide, kItemSide});
    trigger(item, {100, 120});
    shape(scene, "parilti", &item, {kItemSide, kItemSide}, {0, 0}, Image::Shape::Ellipse,
          Color(look::kStar.r, look::kStar.g, look::kStar.b, 0.35f));
    picture(scene, "pil", &item, {120, 120}, emoji(scene, "battery", Icon::StarLit, 192));
    auto& an = item.addComponent<Animator>();
    AnimationClip pulse(0.8f, true);
    // Pulses the glow behind the battery, up to 150 * 1.12 = 168 units, without changing the
    // trigger's size.
    pulse.scale({{0, {1, 1, 1}}, {0.4f, {1.12f, 1.12f, 1}, Ease::InOut}, {0.8f, {1, 1, 1}}},
                "parilti");
    an.addState("pilParla", pulse);
    return item;
}

// ---- Platforms ----

// One girder of a platform: a glowing bar with lights along it, at `y` in field units.
void girder(Scene& scene, GameObject& platform, const std::string& name, float x, float width,
            float y) {
    // Made before the bar so that it lies behind it, reaching 20 units past each end.
    auto& glow = shape(scene, name + "Isik", &platform, {width + 40, 70}, {x, y - 20},
                       Image::Shape::Ellipse, Color(kGirder.r, kGirder.g, kGirder.b, 0.18f));
    (void)glow;
    auto& bar = engine::createUiObject(scene, name, &platform, {width, 34});
    bar.transform().localPosition = {x, y, 0};
    auto& img = bar.addComponent<Image>();
    engine::PanelStyle st = look::buttonStyle(kGirder, kGirderLip, 16);
    st.outlineWidth = 4;
    st.outline = look::kInk;
    img.setPanel(st);
    img.raycastTarget = false;
    // One light per full 90 units, the first 45 from the left end, in the bar's own coordinates. A
    // 670-wide girder gets 7, at -290 to 250; a 210-wide one gets 2, at -60 and 30.
    for (int i = 0; i < static_cast<int>(width / 90); ++i)
        shape(scene, name + "Lamba" + std::to_string(i), &bar, {12, 12},
              {-width / 2 + 45 + i * 90.0f, 4}, Image::Shape::Ellipse, Color::hex(0xFFF3B0));
}

// Both values are relative to the platform's root. The root sits at height 0 of the field, so
// `row` can be compared directly with the field's row constants.
struct SlotSpec {
    float x, row;
};

// A platform: tagged "Platform", a box over its width (the end marker's trigger), the girders
// and three item slots; its root sits at the field's centre height.
engine::Template platformTemplate(std::string name, std::vector<SlotSpec> slots) {
    // The builder runs later, whenever a platform is created, so it captures the name and slots by
    // value; references to the parameters would dangle by then.
    return [name, slots](Scene& scene) -> GameObject& {
        auto& p = engine::createUiObject(scene, name, nullptr, {kPlatformWidth, 40});
        p.tag = spacePlatformController::kPlatformTag;
        // This is the platform's sole collider, and it is there for the end marker. The girders
        // have none, so the character passes through them and lands on the ground alone.
        trigger(p, {kPlatformWidth, 40});
        auto& move = p.addComponent<platformMove>();
        // Girders under each run of slots at one height.
        size_t i = 0;
        int g = 0;
        // Joins neighbouring slots of equal row under one girder, so slots must be listed from
        // left to right. Three slots on one row give a single girder; the stair platform's three
        // different rows give three.
        while (i < slots.size()) {
            size_t j = i;
            while (j + 1 < slots.size() && slots[j + 1].row == slots[i].row) ++j;
            // Each girder reaches 30 units past the outer items. Slots at -230 to 230 give -335 to
            // 335, a width of 670; a single slot gives 75 + 30 on each side, a width of 210.
            const float left = slots[i].x - kItemSide / 2 - 30;
            const float right = slots[j].x + kItemSide / 2 + 30;
            // Girders lie 95 below their slots, at -205 for the low row and -5 for the high one.
            // The floor row would land at -417, under the ground's surface, so its girder is set
            // at -390 instead.
            const float y = slots[i].row == kRowFloor ? kFloorTop + 10 : slots[i].row - 95;
            girder(scene, p, "kiris" + std::to_string(g++), (left + right) / 2, right - left, y);
            i = j + 1;
        }
        int n = 0;
        for (const SlotSpec& s : slots) {
            auto& slot = engine::createUiObject(scene, "itemPos" + std::to_string(n++), &p, {4, 4});
            slot.transform().localPosition = {s.x, s.row, 0};
            // The list belongs to this platform instance, so slots used up here do not affect the
            // next platform.
            move.itemPos.emplace_back(&slot);
        }
        return p;
    };
}

// ---- Field ----

void buildBand(Scene& scene, GameObject* field) {
    // The moon floor: a solid ground, its craters, and the trigger strip the character lands on.
    auto& ground = engine::createUiObject(scene, "zemin", field, {6000, 700});
    // The ground is 700 tall and centred 350 below kFloorTop, which puts its upper edge exactly at
    // -400.
    ground.transform().localPosition = {0, kFloorTop - 350, 0};
    ground.addComponent<engine::BoxCollider2D>();
    auto& groundImg = ground.addComponent<Image>();
    engine::PanelStyle gs;
    gs.fill = kMoon;
    gs.radius = 0;
    gs.outlineWidth = 6;
    gs.outline = Color::hex(0xC9CBEA);
    groundImg.setPanel(gs);
    groundImg.raycastTarget = false;
    auto& craters = engine::createUiObject(scene, "kraterler", &ground, {6000, 700});
    // Each row is x, y and size, relative to the ground's centre. The surface is at y = 350 there,
    // so heights of 190 to 270 keep the craters below it. The x values lie within the 2400 wrap
    // distance of zeminKaydir.
    const float cr[][3] = {{-1500, 250, 90}, {-1100, 200, 60}, {-700, 270, 120}, {-250, 210, 70},
                           {150, 260, 100},  {520, 190, 54},   {900, 250, 130},  {1300, 215, 76},
                           {1700, 260, 96},  {-1850, 210, 64}, {2100, 230, 84},  {-2300, 250, 110}};
    int i = 0;
    for (const auto& c : cr)
        shape(scene, "krater" + std::to_string(++i), &craters, {c[2] * 1.8f, c[2] * 0.6f},
              {c[0], c[1]}, Image::Shape::Ellipse, kMoonDark);
    // The drift sits on this holder, not on the ground, because it moves all children of its
    // object. Its defaults apply: full platform speed, and still whenever fieldMoves() is false.
    craters.addComponent<zeminKaydir>();

    auto& floorTrigger = engine::createUiObject(scene, "zeminCollider", field, {6000, 30});
    // The strip covers -422 to -392, so it reaches 8 units above the solid ground. The character
    // rests on the ground with its feet inside the strip; were the strip level with or below the
    // surface, landings could go unreported.
    floorTrigger.transform().localPosition = {0, kFloorTop - 7, 0};
    trigger(floorTrigger, {6000, 30});

    // The ceiling: an energy line the character bumps its head on.
    auto& roof = engine::createUiObject(scene, "tavan", field, {6000, 600});
    // 600 tall and centred 300 above kCeiling, so its lower edge is exactly at 360 and stops the
    // character there.
    roof.transform().localPosition = {0, kCeiling + 300, 0};
    roof.addComponent<engine::BoxCollider2D>();
    auto& line = shape(scene, "tavanCizgi", field, {6000, 10}, {0, kCeiling}, Image::Shape::Panel,
                       Color(kGirder.r, kGirder.g, kGirder.b, 0.55f));
    line.panel.radius = 5;
    auto& roofTrigger = engine::createUiObject(scene, "ustConllider", field, {6000, 30});
    // Covers 352 to 382, 8 units below the solid roof, so a bump is reported as the head reaches
    // it.
    roofTrigger.transform().localPosition = {0, kCeiling + 7, 0};
    trigger(roofTrigger, {6000, 30});
}

// Two star fields over the space gradient, drifting left with the run: the far one slower. Small
// dots, each drawn from the shape cache, wrap round past the widest screen.
void buildScrollingSpace(Scene& scene, const ActivityScene& parts) {
    struct Layer {
        const char* name;
        unsigned seed;
        int count;
        float radius, factor;
    };
    for (const Layer& l : {Layer{"yildizlarUzak", 11u, 46, 3.0f, 0.04f},
                           Layer{"yildizlarYakin", 29u, 18, 5.5f, 0.12f}}) {
        auto& stars = makeStretched(scene, l.name, parts.background);
        unsigned s = l.seed;
        // A small generator with a fixed seed per layer, so the sky looks the same on each start.
        // Unsigned overflow is well defined, and 16 bits of the state are scaled to 0 to 1, both
        // ends included.
        auto next = [&s] {
            s = s * 1103515245u + 12345u;
            return static_cast<float>((s >> 8) & 0xFFFF) / 65535.0f;
        };
        for (int i = 0; i < l.count; ++i) {
            const float r = l.radius * (0.6f + 0.4f * next());
            // x spans the same 2400 units as one wrap cycle, so the stars stay evenly spread as
            // they return. y reaches 20 units past the 1080-unit view at top and bottom.
            const float x = -1200 + next() * 2400, y = -560 + next() * 1120;
            shape(scene, std::string(l.name) + std::to_string(i), &stars, {2 * r, 2 * r}, {x, y},
                  Image::Shape::Ellipse, Color(1, 1, 1, 0.55f + 0.45f * next()));
        }
        auto& drift = stars.addComponent<zeminKaydir>();
        drift.factor = l.factor;
        // The sky keeps drifting when fieldMoves() is false, unlike the craters.
        drift.always = true;
        // Must equal half the width the stars are scattered over: one that passes -1200 comes back
        // near +1200.
        drift.wrap = 1200;
    }
    // A ringed planet and a moon far away, drifting slowly.
    auto& planet = engine::createUiObject(scene, "gezegen", parts.background, {300, 300});
    placeAt(planet, {0.78f, 0.62f}, {0, 0});
    picture(scene, "gezegenResim", &planet, {300, 300},
            emoji(scene, "ringed-planet", Icon::StarLit, 256))
        .color = Color(1, 1, 1, 0.9f);
    planet.addComponent<decor::RotateAnim>().speed = 3;
    auto& moon = engine::createUiObject(scene, "ay", parts.background, {120, 120});
    placeAt(moon, {0.3f, 0.7f}, {0, 0});
    picture(scene, "ayResim", &moon, {120, 120},
            emoji(scene, "first-quarter-moon", Icon::StarLit, 128))
        .color = Color(1, 1, 1, 0.8f);
}

// ---- HUD ----

void buildHud(Scene& scene, const ActivityScene& parts, spacePlatformController& ctrl) {
    // The battery and the points in one pill at the top centre.
    auto& pill = makePanel(scene, "durumPanel", parts.hud, {560, 130}, 50);
    pill.getComponent<Image>()->raycastTarget = false;
    placeAt(pill, {0.5f, 1}, {0, -90});
    // Ordered from fullest to emptiest, because gaugeIndex() yields positions in this list.
    // Reordering or dropping an entry would show the wrong charge.
    const std::pair<int, Color> levels[5] = {{5, look::kSuccess},
                                             {4, look::kSuccess},
                                             {3, look::kStar},
                                             {2, look::kPrimary},
                                             {1, look::kError}};
    for (int i = 0; i < 5; ++i)
        ctrl.bataryaSprite.push_back(gaugeSprite(levels[i].first, levels[i].second, i));
    // The first picture is the full gauge, which matches the starting charge of 100.
    auto& gauge = picture(scene, "bataryaImg", &pill, {200, 100}, ctrl.bataryaSprite[0]);
    gauge.gameObject().transform().localPosition = {-140, 0, 0};
    auto& gaugeAn = gauge.gameObject().addComponent<Animator>();
    // An empty resting state, so that the gauge has something to be in other than the pulse of
    // "bataryaUp".
    gaugeAn.addState("bataryaIdle");
    AnimationClip up(0.5f);
    up.scale({{0, {1, 1, 1}}, {0.15f, {1.25f, 1.25f, 1}, Ease::Out}, {0.5f, {1, 1, 1}, Ease::In}});
    gaugeAn.addState("bataryaUp", up);
    ctrl.bataryaImg = &gauge;

    auto& star = picture(scene, "puanYildiz", &pill, {84, 84}, icon(scene, Icon::StarLit, 128));
    star.gameObject().transform().localPosition = {70, 0, 0};
    auto& points = makeLabel(scene, "puanText", &pill, {170, 100}, "0", 72);
    points.gameObject().transform().localPosition = {185, 0, 0};
    ctrl.puanText = &points;

    // The countdown of the battery's last units, big under the pill.
    auto& countdown =
        makeLabel(scene, "geriSayimText", parts.hud, {300, 220}, "", 180, look::kError);
    placeAt(countdown.gameObject(), {0.5f, 1}, {0, -290});
    auto& cdAn = countdown.gameObject().addComponent<Animator>();
    AnimationClip beat(1.0f, true);
    // Swells to 1.3 and settles within a quarter of a second, once per second, the same pace at
    // which the battery loses units.
    beat.scale({{0, {1.3f, 1.3f, 1}}, {0.25f, {1, 1, 1}, Ease::Out}, {1.0f, {1, 1, 1}}});
    cdAn.addState("geriSayimAnim", beat);
    countdown.gameObject().hide();
    ctrl.geriSayimText = &countdown;

    // The word again, beside the pause button, over a bubble that stays hidden.
    auto& bg = makePanel(scene, "soruBg", parts.hud, {150, 150}, 40);
    placeAt(bg, {0, 1}, {244, -90});
    bg.getComponent<Image>()->raycastTarget = false;
    ctrl.soruBg = &bg;
    auto& repeat =
        makeButton(scene, "questionSBtn", parts.hud, {120, 120}, look::kSuccess, look::kSuccessLip,
                   emoji(scene, "speaker-high-volume", Icon::MusicOn, 128));
    placeAt(repeat.gameObject(), {0, 1}, {244, -90});
    // Being a real button also matters to the character: pressOnButton() finds it under the press,
    // so asking for the word again does not cause a jump.
    engine::bindClick(repeat, ctrl, [](spacePlatformController& c) { c.playQuestionSound(); });
    ctrl.questionSBtn = &repeat.gameObject();

    // Hearts at the top right; the rightmost goes first.
    auto& heartsRow = buildHearts(scene, parts.hud, ctrl.kalpler, 3);
    // Three 88-unit hearts with two 14-unit gaps are 292 wide; half of that plus 190 puts the
    // row's centre 336 from the right edge. Changing the number of hearts means changing this sum
    // too.
    placeAt(heartsRow, {1, 1}, {-(3 * 88 + 2 * 14) / 2.0f - 190, -90});
    ctrl.playerCanSprite.clear();
    // Reverses the icons, since playerCanSprite is used up from its first entry: 0, 1, 2 becomes
    // 2, 1, 0. The test comes before the decrement, so the unsigned index works down to 0 and an
    // empty list is skipped. buildHearts must have filled the icons first.
    for (size_t i = ctrl.kalpler.icons.size(); i-- > 0;)
        ctrl.playerCanSprite.push_back(ctrl.kalpler.icons[i]);
    ctrl.kalpExpFx = ctrl.kalpler.burst;
}

}  // namespace

// The controller is made first, because the later steps store handles in it or bind to it. The
// field follows, since the floor, spawn point, end marker and character are its children.
void buildScene(Scene& scene, const ActivityKind& kind) {
    ActivityScene parts = buildActivityScene(scene, Backdrop::Space);
    buildScrollingSpace(scene, parts);

    // platformMove and zeminKaydir find the controller through this object name, so renaming it
    // would stop the floor and the stars.
    auto& ctrlObj = scene.createObject("gameController");
    auto& ctrl = ctrlObj.addComponent<spacePlatformController>(kind);
    buildControllerSounds(scene, parts, ctrl, ctrlObj);
    // Falls back to a fixed title when no name has been set.
    buildPlayPanel(scene, parts, ctrl, DBMenager::csmsName.value_or("Uzay Koşusu"));

    auto& field = makeStretched(scene, "oyunAlani", parts.play);
    ctrl.canvas = &field;
    buildBand(scene, &field);

    auto& spawn = engine::createUiObject(scene, "preFabPos", &field, {4, 4});
    // The spawn point is tied to the right edge, so it stays out of sight on any screen width. A
    // platform is 360 to each side of its centre, which leaves its leading edge 460 - 360 = 100
    // units beyond the screen.
    placeAt(spawn, {1, 0.5f}, {kSpawnBeyondRight, 0});
    ctrl.preFabPos = &spawn;
    // Tall enough to cross the whole field, so it meets the platform box at height 0 as well as
    // items on any of the three rows.
    auto& end = engine::createUiObject(scene, "spacePlatformEndCollider", &field, {20, 3000});
    end.transform().localPosition = {kEndMarkerX, 0, 0};
    trigger(end, {20, 3000});
    end.addComponent<spacePlatformEndCollider>()._control = &ctrl;

    // The first three kinds keep their slots on one row, so a single height serves the whole
    // platform; the last climbs through all three rows. The list can grow without other changes
    // here.
    ctrl.platformItems = {
        platformTemplate("platformAlcak",
                         {{kSlotX[0], kRowFloor}, {kSlotX[1], kRowFloor}, {kSlotX[2], kRowFloor}}),
        platformTemplate("platformOrta",
                         {{kSlotX[0], kRowLow}, {kSlotX[1], kRowLow}, {kSlotX[2], kRowLow}}),
        platformTemplate("platformYuksek",
                         {{kSlotX[0], kRowHigh}, {kSlotX[1], kRowHigh}, {kSlotX[2], kRowHigh}}),
        platformTemplate("platformMerdiven",
                         {{kSlotX[0], kRowFloor}, {kSlotX[1], kRowLow}, {kSlotX[2], kRowHigh}}),
    };
    // The order is fixed by the meaning of the indices: 0 picture, 1 alien, 2 battery.
    ctrl.items = {pictureItem, enemyItem, batteryItem};
    buildPlayer(scene, &field, ctrl);

    ctrl.soruCorrectFx = cardBurstTemplate(true);
    ctrl.soruWrongFx = cardBurstTemplate(false);
    ctrl.playerDeadFx = blastTemplate("playerDeadFx", 40, 700, 60,
                                      {look::kStar, look::kPrimary, look::kError, Color::white()});

    auto& sfxAS = scene.createObject("sfxAS", &ctrlObj).addComponent<engine::AudioSource>();
    ctrl.sfxAS = &sfxAS;
    ctrl.yes = sfx("right");
    ctrl.no = sfx("wrong");
    auto& question =
        scene.createObject("questionSource", &ctrlObj).addComponent<engine::AudioSource>();
    question.setRole(engine::AudioRole::Voice);  // the word waits for a tutorial line to end
    ctrl.questionSource = &question;

    buildPauseButton(scene, parts, ctrl);
    buildHud(scene, parts, ctrl);
    buildSideMenu(scene, parts, ctrl);
    buildScoreboard(scene, parts, ctrl);

    auto& tutorialObj = scene.createObject("spacePlatformTutorial");
    auto& tutorial = tutorialObj.addComponent<spacePlatformTutorial>(kind);
    buildInfoPanel(scene, parts, tutorial,
                   "Bir kelime duyulur. Ekrana dokun, astronot yukarı zıplasın ve o kelimenin "
                   "resmine değsin: 10 puan! Yanlış resim ya da uzaylı bir kalp götürür. Pil her "
                   "saniye azalır, pilleri toplayarak doldur. Pil biterse ya da üç kalp giderse "
                   "oyun biter.");
    GameObject& hint = buildTapHint(scene, parts.tutorial, {0, -60});
    buildTutorialPanel(scene, parts, tutorial, {{2, &hint}});
}

}  // namespace game::space_runner
