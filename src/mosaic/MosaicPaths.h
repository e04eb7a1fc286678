// The mosaic paths pane: a progress banner per path, the choice of the next picture's path and the
// side of path pictures.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Component.h"
#include "platform/Routine.h"
#include "platform/Widgets.h"

class MosaicPathsController : public engine::Behaviour<MosaicPathsController>, public engine::CallReceiver {
  public:
    const char* typeName() const override { return "MosaicPathsController"; }
    bool readFields(engine::ComponentFields& fields) override;
    void remapReferences(const std::function<engine::GameObject*(engine::GameObject*)>& remap) override;
    bool receiveCall(const std::string& method, const std::string& arg) override;
    // On a tablet the arrow sits a little higher.
    void start() override;
    // Every opening draws the pane from the player record.
    void onEnable() override;

    static constexpr int32_t kMinSide = 6;
    static constexpr int32_t kMaxSide = 9;

    // Chooses path mpID (-1: the main sequence) for the next picture.
    void setMosaicPath(int32_t mpID);
    void decPuzzleSize();
    void incPuzzleSize();
    // Redraws the side label and its buttons.
    void setPuzzleSizeButton();
    // Redraws every banner, then lays the content out afresh.
    void updateMosaicPaths();
    void updateMosaicPathBanner(engine::GameObject* banner, bool refreshGrad);
    // The banner of path p ("-1" or two digits), or null.
    engine::GameObject* bannerFor(int32_t p) const;
    static std::string bannerName(int32_t p);

    engine::GameObject* mosaicPathsContent = nullptr;
    engine::GameObject* sizeLabel = nullptr;
    engine::GameObject* sizeDecButton = nullptr;
    engine::GameObject* sizeIncButton = nullptr;
    engine::GameObject* arrow = nullptr;

  private:
    void refreshGradient(engine::GameObject* banner);
    engine::Routine disableMosaicPathsFrame();
    engine::Routine reenableMosaicPathsFrame();
    engine::Routine reEnableGradient(engine::GameObject* banner, uint64_t serial);
    bool arrowPlaced_ = false;
};
