// Key-frame curves, clips on named properties, the clip player and the animator.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/Animation.h"
#include "platform/ComponentFields.h"
#include "platform/GameObject.h"
#include "platform/Graphics.h"
#include "platform/Log.h"
#include "platform/Scene.h"

namespace {

using engine::Animation;
using engine::AnimationClip;
using engine::AnimationCurve;
using engine::Animator;
using engine::Keyframe;
using engine::WrapMode;

// The tile pop-in the board draws: scale x and y through four flat keys, starting late.
AnimationClip showTileClip(float t0, float s) {
    AnimationClip clip("ShowTile");
    // The scale overshoots to 1.2 of the final size, dips to 0.9 and settles at s, all shifted by
    // the delay t0. With s = 0.454 that is 0.5448, 0.4086 and 0.454.
    const AnimationCurve xy{{t0, 0}, {t0 + 0.25f, 1.2f * s}, {t0 + 0.4167f, 0.9f * s}, {t0 + 0.55f, s}};
    clip.setCurve("", "localScale.x", xy);
    clip.setCurve("", "localScale.y", xy);
    // Depth is held at 1 throughout; its last key falls at the same time as that of x and y.
    clip.setCurve("", "localScale.z", AnimationCurve{{t0, 1}, {t0 + 0.55f, 1}});
    return clip;
}

TEST(AnimationCurveTest, SampledAtKeyTimesGivesTheKeyValues) {
    const float t0 = 0.3f, s = 0.454f;
    const AnimationClip clip = showTileClip(t0, s);
    struct Case {
        float time;
        float scale;
    } cases[] = {
        {0.0f, 0.0f},  // before the first key the first value holds
        {t0, 0.0f},   {t0 + 0.25f, 1.2f * s}, {t0 + 0.4167f, 0.9f * s}, {t0 + 0.55f, s},
        {5.0f, s},  // after the last key the last value holds
    };
    for (const auto& c : cases) {
        // A new object for each row, so a value left by an earlier sample cannot pass for a
        // correct one.
        engine::GameObject tile("char0307");
        clip.sample(tile, c.time);
        EXPECT_NEAR(tile.transform().localScale.x, c.scale, 1e-5f) << "t=" << c.time;
        EXPECT_NEAR(tile.transform().localScale.y, c.scale, 1e-5f) << "t=" << c.time;
        EXPECT_FLOAT_EQ(tile.transform().localScale.z, 1) << "t=" << c.time;
    }
    // The length runs from zero to the last key, start delay included: 0.3 + 0.55 = 0.85.
    EXPECT_NEAR(clip.length(), t0 + 0.55f, 1e-6f);
}

TEST(AnimationCurveTest, FlatKeysEaseAndTangentsShapeTheSegment) {
    // Flat keys: halfway between 0 and 1 is exactly the middle, a quarter is eased (below linear).
    const AnimationCurve flat{{0, 0}, {1, 1}};
    EXPECT_FLOAT_EQ(flat.evaluate(0.5f), 0.5f);
    // With zero slopes the blend is 3s² - 2s³; at s = 0.25 that is 0.1875 - 0.03125 = 0.15625.
    EXPECT_NEAR(flat.evaluate(0.25f), 0.15625f, 1e-6f);
    // Hermite with slopes: p(s) = h00*0 + h10*2 + h01*1 + h11*(-15) for a one-second segment.
    const AnimationCurve sloped{Keyframe{0, 0, 0, 2}, Keyframe{1, 1, -15, 0}};
    const float s = 0.5f;
    const float expected =
        (s * s * s - 2 * s * s + s) * 2 + (-2 * s * s * s + 3 * s * s) * 1 + (s * s * s - s * s) * -15;
    EXPECT_NEAR(sloped.evaluate(s), expected, 1e-6f);
    // An infinite slope holds the earlier value until the next key (a switch, not a blend).
    const AnimationCurve step{Keyframe{0, 0, 0, INFINITY}, Keyframe{1, 1, 0, 0}};
    EXPECT_FLOAT_EQ(step.evaluate(0.99f), 0);
    // The switch takes effect at the key's own time, not after it.
    EXPECT_FLOAT_EQ(step.evaluate(1.0f), 1);
}

TEST(AnimationCurveTest, KeysAreCopiedAndSortedSoABufferCanBeRefilled) {
    // The later key comes first on purpose: evaluation needs the keys in time order, so the curve
    // has to sort its copy.
    std::vector<Keyframe> buffer{{0.15f, 2}, {0, 1}};
    const AnimationCurve curve(buffer);
    buffer[0].value = 99;  // refilled for the next curve
    EXPECT_FLOAT_EQ(curve.evaluate(0), 1);
    EXPECT_FLOAT_EQ(curve.evaluate(0.15f), 2);
}

TEST(AnimationClipTest, WrapModesMapPlayingTimeIntoTheClip) {
    AnimationClip clip;
    // Two keys make a clip two seconds long, against which the table is worked out. Looping takes
    // the remainder, so 2.5 gives 0.5 and 4 gives 0, not 2. Ping-pong has a period of four
    // seconds: 3 is on the way back at 4 - 3 = 1, and 4.5 is on the next way out at 0.5. The other
    // two modes stop at the end, 2.
    clip.setCurve("", "localPosition.x", AnimationCurve{{0, 0}, {2, 2}});
    struct Case {
        WrapMode mode;
        float time;
        float clipTime;
    } cases[] = {
        {WrapMode::Once, 3, 2}, {WrapMode::ClampForever, 3, 2}, {WrapMode::Loop, 2.5f, 0.5f},
        {WrapMode::Loop, 4, 0}, {WrapMode::PingPong, 3, 1},     {WrapMode::PingPong, 4.5f, 0.5f},
    };
    for (const auto& c : cases) {
        clip.wrapMode = c.mode;
        EXPECT_FLOAT_EQ(clip.wrapTime(c.time), c.clipTime) << static_cast<int>(c.mode) << " t=" << c.time;
    }
}

TEST(AnimationClipTest, DrivesColoursMaterialsAndChildren) {
    engine::GameObject tile("Tile");
    auto* face = tile.addComponent<engine::SpriteRenderer>();
    auto* label = tile.createChild("Char")->addComponent<engine::Text>();
    AnimationClip clip;
    // An empty path means the sampled object itself, and any other path names a child. The
    // property then picks the target: the sprite's colour, a float on its material, or the text's
    // face colour.
    clip.setCurve("", "m_Color.a", AnimationCurve{{0, 0}, {1, 1}});
    clip.setCurve("", "material._Border", AnimationCurve{{0, 0}, {1, 2}});
    clip.setCurve("Char", "faceColor.g", AnimationCurve{{0, 1}, {1, 0}});
    clip.setCurve("Missing", "localPosition.x", AnimationCurve{{0, 5}});  // skipped, no crash
    clip.sample(tile, 1);
    EXPECT_FLOAT_EQ(face->color.a, 1);
    EXPECT_FLOAT_EQ(face->material.getFloat("_Border"), 2);
    EXPECT_FLOAT_EQ(label->faceColor.g, 0);

    engine::LogCapture log;
    // An unknown property is refused when the curve is set, with an error naming it. A missing
    // child is different: it can only be noticed while sampling, and that curve is passed over.
    EXPECT_FALSE(clip.setCurve("", "localSkew.x", AnimationCurve{{0, 1}}));
    EXPECT_TRUE(log.containsError("localSkew.x"));
}

// The members are initialised in the order declared, each from the one before, so scene, tile and
// anim must stay in this order. Tests move time on by calling update() on the player directly.
class AnimationPlayTest : public ::testing::Test {
  protected:
    engine::Scene scene;
    engine::GameObject* tile = scene.createRoot("Letters")->createChild("char0101");
    Animation* anim = tile->addComponent<Animation>();
};

TEST_F(AnimationPlayTest, PlayedClipReachesItsEndValuesAndStops) {
    anim->addClip(showTileClip(0.1f, 1.0f), "ShowTile");
    ASSERT_TRUE(anim->play("ShowTile"));
    EXPECT_FLOAT_EQ(tile->transform().localScale.x, 0);  // first frame applied at once
    // Forty frames are about 0.667 s, just past the clip's 0.1 + 0.55 = 0.65 s. A longer start
    // delay would need more frames.
    for (int i = 0; i < 40; ++i) anim->update(1.0f / 60);
    EXPECT_FALSE(anim->isPlaying());
    EXPECT_FLOAT_EQ(tile->transform().localScale.x, 1.0f);
}

TEST_F(AnimationPlayTest, ANewClipOfTheSameNameReplacesTheOld) {
    AnimationClip slideA, slideB;
    slideA.setCurve("", "localPosition.x", AnimationCurve{{0, 0}, {0.15f, 1}});
    slideB.setCurve("", "localPosition.x", AnimationCurve{{0, 0}, {0.15f, -1}});
    anim->addClip(slideA, "TileReturn");
    anim->play("TileReturn");
    // The replacement arrives while the first clip is playing. The two slide in opposite
    // directions, so the end position of -1 shows that the second one was used.
    anim->addClip(slideB, "TileReturn");
    anim->play("TileReturn");
    anim->update(0.2f);
    EXPECT_FLOAT_EQ(tile->transform().localPosition.x, -1);
    EXPECT_EQ(anim->clipCount(), 1u);
}

TEST_F(AnimationPlayTest, DisablingTheObjectStopsTheAnimation) {
    AnimationClip spin;
    spin.wrapMode = WrapMode::Loop;
    spin.setCurve("", "localRotation.z", AnimationCurve{{0, 0}, {1, 360}});
    anim->addClip(spin, "Spin");
    anim->play("Spin");
    anim->update(0.25f);
    // It is the parent that is switched off, so the player has to stop for an inactive ancestor as
    // well as for its own object.
    scene.find("Letters")->setActive(false);
    EXPECT_FALSE(anim->isPlaying());
    // The angle is read back, not written as a number, because flat keys ease the turn: a quarter
    // second gives 0.15625 of 360, not 90 degrees.
    const float angle = tile->transform().localRotationZ;
    scene.find("Letters")->setActive(true);
    anim->update(0.25f);
    EXPECT_FLOAT_EQ(tile->transform().localRotationZ, angle);  // nothing moves until played again
    EXPECT_FALSE(anim->play("Nope"));
}

TEST_F(AnimationPlayTest, RewindPlaySampleStopShowsTheFirstFrame) {
    AnimationClip fade;
    fade.setCurve("", "localScale.x", AnimationCurve{{0, 3}, {1, 7}});
    anim->addClip(fade, "IBlockFade");
    anim->play("IBlockFade");
    anim->update(0.5f);
    // Half way through, x is 5. Reading 3 afterwards shows that the rewound time was written to
    // the object and that stopping left it there.
    anim->rewind();
    anim->sample();
    anim->stop();
    EXPECT_FLOAT_EQ(tile->transform().localScale.x, 3);
    // A clip can also be applied at a given time while nothing is playing.
    EXPECT_TRUE(anim->sampleAt("IBlockFade", 1));
    EXPECT_FLOAT_EQ(tile->transform().localScale.x, 7);
}

// Notes the integer of each "changeSprite" event in order of arrival. It sits on the same object
// as the player, which is where the events are delivered.
struct FrameRecorder : engine::Behaviour<FrameRecorder>, engine::AnimationEventReceiver {
    std::vector<int> frames;
    const char* typeName() const override { return "FrameRecorder"; }
    void onAnimationEvent(const engine::AnimationEvent& e) override {
        if (e.functionName == "changeSprite") frames.push_back(e.intParameter);
    }
};

TEST_F(AnimationPlayTest, ClipEventsFireOnceEachAsTimePasses) {
    auto* rec = tile->addComponent<FrameRecorder>();
    AnimationClip chest;
    // Events fall at 0, 0.1, 0.2 and 0.3 s, each carrying its own number. The clip has no curves,
    // so events alone must be enough to play it.
    for (int n = 0; n < 4; ++n) chest.addEvent({n * 0.1f, "changeSprite", n, 0, ""});
    anim->addClip(chest, "ChestJump");
    anim->play("ChestJump");
    // The steps reach 0.05, 0.15 and 1.15 s. The event at time 0 must not be missed, and the last
    // step crosses two events, which must both arrive, in time order and without repeats.
    anim->update(0.05f);
    anim->update(0.1f);
    anim->update(1.0f);
    EXPECT_EQ(rec->frames, (std::vector<int>{0, 1, 2, 3}));
}

TEST(AnimationFieldsTest, SceneFileClipsLoadAndBadKeysAreRefused) {
    // A key in a scene file is either time and value, or those two followed by both slopes. Both
    // forms appear here.
    const auto good = nlohmann::json::parse(R"({
        "defaultClip": "Show",
        "clips": [{"name": "Show", "wrapMode": "once",
                   "curves": [{"property": "localScale.x", "keys": [[0, 0], [0.333, 1, 0, 0]]}]}]})");
    engine::ComponentFields f(good, "Canvas/Pane", "Animation");
    Animation a;
    ASSERT_TRUE(a.readFields(f)) << (f.errors().empty() ? "" : f.errors()[0]);
    ASSERT_NE(a.getClip("Show"), nullptr);
    EXPECT_NEAR(a.getClip("Show")->length(), 0.333f, 1e-6f);

    // Each entry breaks one rule: a key without a value, an unknown property, a clip without a
    // name, and a default clip that is not in the list.
    for (const char* bad :
         {R"({"clips": [{"name": "X", "curves": [{"property": "localScale.x", "keys": [[0]]}]}]})",
          R"({"clips": [{"name": "X", "curves": [{"property": "warp", "keys": []}]}]})",
          R"({"clips": [{"curves": []}]})", R"({"defaultClip": "Missing"})"}) {
        const auto j = nlohmann::json::parse(bad);
        engine::ComponentFields bf(j, "Canvas/Pane", "Animation");
        Animation b;
        EXPECT_FALSE(b.readFields(bf)) << bad;
    }
}

class AnimatorTest : public ::testing::Test {
  protected:
    engine::Scene scene;
    engine::GameObject* pane = scene.createRoot("RewardBox");
    Animation* anim = pane->addComponent<Animation>();
    Animator* animator = nullptr;

    // The clips go onto the Animation of the same object under the names that the states refer to.
    // "Idle" has an empty clip name and so plays nothing.
    void SetUp() override {
        AnimationClip open, bump;
        open.setCurve("", "localScale.x", AnimationCurve{{0, 1}, {0.5f, 2}});
        bump.setCurve("", "localPosition.y", AnimationCurve{{0, 0}, {0.2f, 1}});
        anim->addClip(open, "ChestOpen");
        anim->addClip(bump, "ChestBump");
        animator = pane->addComponent<Animator>();
        animator->addParameter("Open", Animator::ParamType::Bool);
        animator->addParameter("Bump", Animator::ParamType::Trigger);
        animator->addState({"Idle", ""});
        animator->addState({"Opened", "ChestOpen"});
        animator->addState({"Bumped", "ChestBump"});
        animator->addTransition({"Idle", "Opened", {{"Open", Animator::Condition::Mode::If}}});
        animator->addTransition({"Opened", "Idle", {{"Open", Animator::Condition::Mode::IfNot}}});
        // An empty source state means the transition can be taken from whichever state is current.
        animator->addTransition({"", "Bumped", {{"Bump", Animator::Condition::Mode::If}}});
        // With no conditions this one is taken on the next update, without waiting for the 0.2 s
        // clip to finish.
        animator->addTransition({"Bumped", "Idle", {}});
        animator->play("Idle");
    }
};

TEST_F(AnimatorTest, ParametersDriveStatesAndTriggersAreConsumed) {
    animator->setBool("Open", true);
    EXPECT_TRUE(animator->getBool("Open"));
    // Updating by zero lets transitions be decided without any playing time passing.
    animator->update(0);
    EXPECT_EQ(animator->currentState(), "Opened");
    EXPECT_TRUE(anim->isPlaying("ChestOpen"));

    animator->setTrigger("Bump");
    animator->update(0);
    EXPECT_EQ(animator->currentState(), "Bumped");
    EXPECT_FALSE(animator->isTriggerSet("Bump"));  // used up by the transition
    animator->update(0);
    // "Open" is still true here, yet the state is "Idle" and not "Opened": one update takes a
    // single transition.
    EXPECT_EQ(animator->currentState(), "Idle");

    animator->setTrigger("Bump");
    // The trigger is withdrawn before an update sees it, and "Open" is lowered too, since
    // otherwise the next update would move on to "Opened".
    animator->resetTrigger("Bump");
    animator->setBool("Open", false);
    animator->update(0);
    EXPECT_EQ(animator->currentState(), "Idle");
}

TEST_F(AnimatorTest, UndeclaredParametersAreKeptForTheGameToReadBack) {
    // None of these names was added in SetUp. The values are still stored and can be read back by
    // type, and a name that was never set reads as false.
    animator->setBool("Dismiss", true);
    animator->setInteger("Ring", 3);
    animator->setFloat("Speed", 0.5f);
    EXPECT_TRUE(animator->getBool("Dismiss"));
    EXPECT_EQ(animator->getInteger("Ring"), 3);
    EXPECT_FLOAT_EQ(animator->getFloat("Speed"), 0.5f);
    EXPECT_FALSE(animator->getBool("NeverSet"));
}

}  // namespace
