// Per-frame input: finger phases roll over frames, and button and key edges last one frame.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/ComponentFields.h"
#include "platform/ComponentRegistry.h"
#include "platform/Input.h"
#include "platform/Presentation.h"

namespace {

using engine::Input;
using engine::TouchPhase;

// Feeds raw finger, button and key events into the global Input state and checks what each frame
// sees of them, then checks that presentation components refuse bad field values. beginFrame() is
// the step that ages the state: what was injected before it becomes held, stationary or gone.
// Input is static, so the fixture resets it on both sides of a test.
class InputFrames : public ::testing::Test {
  protected:
    void SetUp() override { Input::reset(); }
    void TearDown() override { Input::reset(); }
};

TEST_F(InputFrames, FingersRollFromBeganToStationaryAndLeaveAfterTheyEnd) {
    Input::beginFrame();
    Input::injectTouch(4, {10, 10}, TouchPhase::Began);
    Input::injectTouch(4, {12, 10}, TouchPhase::Moved);  // still new this frame
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::touch(0).phase, TouchPhase::Began);

    Input::beginFrame();
    // With no event this frame the finger counts as resting, and it keeps its last position, {12,
    // 10}.
    EXPECT_EQ(Input::touch(0).phase, TouchPhase::Stationary);
    Input::injectTouch(4, {20, 15}, TouchPhase::Moved);
    Input::injectTouch(7, {300, 300}, TouchPhase::Moved);  // an unknown finger begins
    EXPECT_EQ(Input::touch(0).phase, TouchPhase::Moved);
    // Measured from where the finger was in the last frame, not where it began: {20 - 12, 15 - 10}
    // = {8, 5}.
    EXPECT_EQ(Input::touch(0).deltaPosition, (engine::Vec2{8, 5}));
    EXPECT_EQ(Input::touch(1).fingerId, 7);
    EXPECT_EQ(Input::touch(1).phase, TouchPhase::Began);

    Input::beginFrame();
    Input::injectTouch(4, {20, 15}, TouchPhase::Ended);
    EXPECT_EQ(Input::touchCount(), 2);  // the lifted finger is still seen in its last frame
    // Finger 4 leaves only now, one frame after Ended, and finger 7 moves down from index 1 to 0.
    // Indices are not stable between frames; fingerId is.
    Input::beginFrame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::touch(0).fingerId, 7);
    EXPECT_EQ(Input::touch(5).fingerId, 0);  // out of range reads as no finger, not a crash
}

TEST_F(InputFrames, ButtonAndKeyEdgesLastOneFrame) {
    Input::beginFrame();
    Input::injectMouseButton(0, true);
    // The test writes this key as "Return", "RETURN", "return" and Key::Return. All of them must
    // mean the same key.
    Input::injectKey("Return", true);
    Input::injectMouseButton(9, true);  // no such button: ignored
    EXPECT_TRUE(Input::getMouseButtonDown(0));
    EXPECT_TRUE(Input::getKeyDown(engine::Key::Return));
    Input::beginFrame();
    EXPECT_FALSE(Input::getMouseButtonDown(0));
    // The press edge is over but the button is still held, since only an injected release ends
    // that.
    EXPECT_TRUE(Input::getMouseButton(0));
    EXPECT_TRUE(Input::getKey("RETURN"));
    Input::injectMouseButton(0, false);
    Input::injectKey("return", false);
    EXPECT_TRUE(Input::getMouseButtonUp(0));
    EXPECT_TRUE(Input::getKeyUp("return"));
    Input::beginFrame();
    EXPECT_FALSE(Input::getMouseButtonUp(0));
    EXPECT_FALSE(Input::getKey("return"));
    EXPECT_TRUE(Input::pointers().empty());
}

TEST(SceneFieldsTest, BadFieldsOfPresentationComponentsAreRefused) {
    // create() finds types by name, so they have to be registered first.
    engine::registerPresentationComponents();
    // Every entry is well-formed JSON with a wrong value, such as a volume of 2 or a minimum of 5
    // above a maximum of 1. The refusal thus comes from readFields() and not from the parser.
    struct Case {
        const char* type;
        const char* fields;
    } cases[] = {
        {"Image", R"({"type": "wavy"})"},
        {"Image", R"({"material": {"floats": {"_Border": "thick"}}})"},
        {"Text", R"({"alignment": "middle"})"},
        {"Text", R"({"fontSize": -3})"},
        {"Canvas", R"({"renderMode": "overlay3d"})"},
        {"Camera", R"({"orthographicSize": 0})"},
        {"AudioSource", R"({"volume": 2})"},
        {"ParticleSystem", R"({"startSize": [1, 2, 3]})"},
        {"ParticleSystem", R"({"colorOverLifetime": [{"time": 0}]})"},
        {"GridLayout", R"({"padding": [1, 2]})"},
        {"Slider", R"({"minValue": 5, "maxValue": 1})"},
        {"TextInput", R"({"characterLimit": -1})"},
        {"Animator", R"({"parameters": [{"name": "Show", "type": "colour"}]})"},
        {"Animator",
         R"({"transitions": [{"to": "Shown", "conditions": [{"parameter": "Show", "mode": "maybe"}]}]})"},
        {"Toggle", R"({"onValueChanged": "all"})"},
    };
    for (const auto& c : cases) {
        auto comp = engine::ComponentRegistry::create(c.type);
        ASSERT_TRUE(comp) << c.type;
        const auto j = nlohmann::json::parse(c.fields);
        engine::ComponentFields f(j, "Canvas/Thing", c.type);
        EXPECT_FALSE(comp->readFields(f)) << c.type << " " << c.fields;
        // A false result alone is not enough; the reader must also record what was wrong.
        EXPECT_FALSE(f.errors().empty()) << c.type << " " << c.fields;
    }
}

}  // namespace
