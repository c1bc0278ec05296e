// World maps are kept between calls: made again only when the object or a parent changes, and
// always equal to the product of the local maps up the hierarchy.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/core/scene.h"

using namespace engine;

namespace {

// The map made the long way, parent by parent.
Affine2 chain(const GameObject& g) {
    Affine2 m = g.transform().localMatrix();
    for (GameObject* p = g.parent(); p; p = p->parent()) m = p->transform().localMatrix() * m;
    return m;
}

::testing::AssertionResult sameMap(const Affine2& a, const Affine2& b) {
    float e = 1e-4f;
    if (std::fabs(a.a - b.a) < e && std::fabs(a.b - b.b) < e && std::fabs(a.c - b.c) < e &&
        std::fabs(a.d - b.d) < e && std::fabs(a.tx - b.tx) < e && std::fabs(a.ty - b.ty) < e)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << a.a << " " << a.b << " " << a.c << " " << a.d << " " << a.tx << " " << a.ty
           << ") vs (" << b.a << " " << b.b << " " << b.c << " " << b.d << " " << b.tx << " "
           << b.ty << ")";
}

TEST(TransformTest, WorldMapFollowsEveryChangeAndIsMadeOnlyThen) {
    Scene s("t");
    GameObject& root = s.createObject("root");
    GameObject& mid = s.createObject("mid", &root);
    GameObject& leaf = s.createObject("leaf", &mid);
    GameObject& other = s.createObject("other");
    root.transform().localPosition = {1, 2, 0};
    mid.transform().localRotationZ = 30;
    mid.transform().localScale = {2, 1, 1};
    leaf.transform().localPosition = {3, -1, 0};
    other.transform().localPosition = {-5, 0, 0};
    other.transform().localRotationY = 180;

    EXPECT_TRUE(sameMap(leaf.transform().localToWorld(), chain(leaf)));
    uint64_t made = leaf.transform().worldRebuilds();
    for (int i = 0; i < 5; ++i) leaf.transform().localToWorld();
    EXPECT_EQ(leaf.transform().worldRebuilds(), made) << "nothing moved";

    // Each kind of change, on the leaf itself or on a parent, reaches the leaf's map.
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    const Change changes[] = {
        {"root moved", [&] { root.transform().localPosition.x += 0.5f; }},
        {"mid turned", [&] { mid.transform().localRotationZ = 75; }},
        {"mid mirrored about y", [&] { mid.transform().localRotationY = 180; }},
        {"root scaled",
         [&] {
             root.transform().localScale = {0.5f, 3, 1};
         }},
        {"leaf moved", [&] { leaf.transform().localPosition.y = 4; }},
        {"leaf under another parent", [&] { leaf.setParent(&other, false); }},
        {"leaf a root", [&] { leaf.setParent(nullptr, false); }},
        {"leaf back under mid", [&] { leaf.setParent(&mid, false); }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        c.apply();
        EXPECT_TRUE(sameMap(leaf.transform().localToWorld(), chain(leaf)));
        EXPECT_TRUE(sameMap(mid.transform().localToWorld(), chain(mid)));
    }

    // A sibling's move leaves the leaf's kept map alone.
    made = leaf.transform().worldRebuilds();
    GameObject& sibling = s.createObject("sibling", &mid);
    sibling.transform().localPosition = {9, 9, 0};
    sibling.transform().localToWorld();
    leaf.transform().localToWorld();
    EXPECT_EQ(leaf.transform().worldRebuilds(), made);

    // setPosition keeps working through kept maps.
    leaf.transform().setPosition({7, 8, 0});
    Vec3 p = leaf.transform().position();
    EXPECT_NEAR(p.x, 7, 1e-4);
    EXPECT_NEAR(p.y, 8, 1e-4);
}

}  // namespace
