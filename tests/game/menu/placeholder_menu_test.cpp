// The stand-in menu: the project's name and one label per unit, drawn with the game's kit.
#include <gtest/gtest.h>

#include "engine/core/scene_manager.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/catalogue/firebase_controller.h"
#include "game/kit/palette.h"
#include "game/menu/menu_placeholder.h"
#include "game/menu/menu_scenes.h"

namespace {

using game::firebaseController;

TEST(PlaceholderMenu, ListsTheProjectAndItsUnitsInTheKitsLook) {
    game::registerPlaceholderMenu();
    firebaseController::projeModel p;
    p.name = "Demo";
    p.units = std::vector<firebaseController::unitsModel>(2);
    (*p.units)[0].name = "Hayvanlar";
    (*p.units)[1].name = "Çok uzun bir ünite adı ki satıra sığmak için küçülmesi gerekir";
    // The project is static state, so it is filled in before the scene loads; p itself stays
    // intact because the cases below still read the unit names from it.
    firebaseController::proje = p;
    engine::SceneManager::loadImmediately("menu");
    engine::Scene& s = *engine::SceneManager::active();

    auto* sky = s.find("background")->getComponent<engine::Image>();
    EXPECT_EQ(sky->shape, engine::Image::Shape::Gradient);
    EXPECT_EQ(sky->gradientFrom, game::look::kSkyTop);
    struct Case {
        const char* name;
        std::string text;
        float y, size;
    };
    // Each label's object is looked up by name: "projectName" for the title, the unit's own name
    // for a row. Rows step down by 110, from 380 to 270 to 160. The c_str() pointer stays valid
    // because p outlives the array.
    const Case cases[] = {{"projectName", "Demo", 380, 72},
                          {"Hayvanlar", "Hayvanlar", 270, 54},
                          {(*p.units)[1].name->c_str(), *(*p.units)[1].name, 160, 54}};
    for (const Case& c : cases) {
        engine::GameObject* o = s.find(c.name);
        // Ends the test on a missing label, since the next line dereferences o.
        ASSERT_TRUE(o) << c.name;
        auto* t = o->getComponent<engine::Text>();
        EXPECT_EQ(t->text(), c.text);
        EXPECT_EQ(o->transform().localPosition.y, c.y) << c.name;
        // The long name is also expected to report 54 here; its ability to shrink shows only in
        // minSize being above zero.
        EXPECT_EQ(t->style.size, c.size) << c.name;
        EXPECT_EQ(t->style.color, game::look::kInk) << c.name;
        EXPECT_GT(t->minSize, 0) << c.name << ": a long name shrinks to fit its row";
    }
    engine::SceneManager::shutdown();
    // Static state outlives this test, so the demo project is cleared.
    firebaseController::proje.reset();
    game::registerMenuScenes();  // the other menu tests play the real one
}

}  // namespace
