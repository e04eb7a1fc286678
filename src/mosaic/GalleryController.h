// The gallery of completed pictures: the grid, the zoomed view and the replay item.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/Component.h"
#include "platform/Routine.h"
#include "puzzle/Playboard.h"

class UIController;
class OnboardingController;

class GalleryController : public engine::Behaviour<GalleryController> {
  public:
    const char* typeName() const override { return "GalleryController"; }
    bool readFields(engine::ComponentFields& fields) override;
    void remapReferences(const std::function<engine::GameObject*(engine::GameObject*)>& remap) override;

    static constexpr int32_t kItemReplay = 5;
    // The replay item's allowed-tap code while a tutorial step runs.
    static constexpr int32_t kReplayTapCode = 0x8000;

    // Rebuilds the grid from the completed pictures.
    virtual void rePopulateGallery();
    // Opens `picture` in the zoomed view 0.35 s later.
    virtual void externalViewImage(int32_t picture);
    // Closes the zoomed view and the replay size pane, re-arms the replay item; harmless when closed.
    virtual void dismissImage();
    // The replace-replay dialog's answer.
    virtual void replaceReplayMosaic(bool replace);
    virtual void preExecuteItem(int32_t itemNum);
    virtual void cancelItem(int32_t itemNum);
    virtual void executeItem(int32_t itemNum, Coord touchPt, bool trackUse, bool accountedFor);
    virtual void showOutOfGoldDialog();

    UIController* uiController = nullptr;
    // The interface named in the scene file, or the main scene's "GameSetup" one.
    UIController* ui();
    OnboardingController* onboardingController = nullptr;
    engine::GameObject* replaySizePane = nullptr;

    // Picture numbers in the grid, newest first.
    std::vector<int32_t> galleryImages;
    // The picture in the zoomed view, 0 when none.
    int32_t viewedImage = 0;
    // The replay item is armed (waiting for a size) and its size buttons show.
    bool replayArmed = false;
    bool replaySizeShowing = false;
    // The switch to the replay mosaic has been asked for.
    bool replaySwitchRequested = false;
    // The replace-replay dialog was asked for.
    bool replaceDialogAsked = false;

  private:
    engine::GameObject* uiObject_ = nullptr;
    // Opens the interface's replace-replay dialog.
    virtual void askReplaceReplay();
    engine::Routine viewImageAfterDelay(int32_t picture);
    engine::RoutineHandle viewRoutine_;
};
