// The fixed-width camera fit for phone and tablet shapes, refitted when the screen turns.
#include <gtest/gtest.h>

#include "model/GameModel.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/Time.h"
#include "support/GameTestFixture.h"
#include "ui/CameraFixedWidth.h"

namespace {

// Checks that the fit sets an orthographic size of 5 * height / width, so that ten world units
// span the screen. A test sets engine::Screen first, then builds the camera and steps the engine.
// The size is already right after activation, while the edges in GameModel are read only after a
// frame. Screen and Time are shared static state, so the fixture resets them.
class CameraFixedWidthTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        engine::Time::reset();
        engine_ = std::make_unique<engine::Engine>();
        engine_->setScene(std::make_unique<engine::Scene>("Camera"));
    }
    void TearDown() override {
        engine_.reset();
        engine::Screen::reset();
        GameTest::TearDown();
    }
    std::pair<engine::Camera*, CameraFixedWidth*> makeCamera() {
        engine::GameObject* go = engine_->activeScene().createRoot("Main Camera");
        // Inactive while the parts are added, so that both start together when the object is
        // switched on.
        go->setActive(false);
        auto* camera = go->addComponent<engine::Camera>();
        auto* fit = go->addComponent<CameraFixedWidth>();
        go->setActive(true);
        return {camera, fit};
    }
    std::unique_ptr<engine::Engine> engine_;
};

TEST_F(CameraFixedWidthTest, OrthographicSizeShowsTenUnitsAcrossPhoneAndTablet) {
    struct Case {
        int w, h;
        float size;
    };
    // 5 * 2340 / 1080 = 10.833 for the upright phone, 5 * 1080 / 2340 = 2.308 for the same phone
    // on its side.
    const Case cases[] = {{1080, 2340, 10.833f}, {1536, 2048, 6.667f}, {2340, 1080, 2.308f}};
    for (const Case& c : cases) {
        engine::Screen::set(c.w, c.h, 420);
        auto [camera, fit] = makeCamera();
        EXPECT_NEAR(camera->orthographicSize, c.size, 1e-3) << c.w << "x" << c.h;
        EXPECT_EQ(fit->lsw, c.w);
        EXPECT_EQ(fit->lsh, c.h);
        engine_->step(0.02f);
        EXPECT_NEAR(GameModel::worldLeft, camera->screenToWorld({0, 0, 0}).x, 1e-4);
        EXPECT_NEAR(GameModel::worldLeft, -5.0f, 1e-3) << "the left edge is half the width off centre";
        // The camera goes before the next shape is set, so that one fit at a time writes the
        // edges.
        camera->gameObject()->destroy();
        engine_->step(0.02f);
    }
}

TEST_F(CameraFixedWidthTest, TurningTheScreenRefitsInTheNextFrameAndRecordsTheEdges) {
    engine::Screen::set(1080, 2340, 420);
    auto [camera, fit] = makeCamera();
    engine_->step(0.02f);
    EXPECT_NEAR(GameModel::worldBottom, -10.833f, 1e-3);
    // Nothing is called on the fit itself; the next step has to notice the new size.
    engine::Screen::set(2340, 1080, 420);
    engine_->step(0.02f);
    EXPECT_NEAR(camera->orthographicSize, 2.308f, 1e-3);
    EXPECT_NEAR(GameModel::worldBottom, -2.308f, 1e-3);
    EXPECT_EQ(fit->lsw, 2340);
}

}  // namespace
