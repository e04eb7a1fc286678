// The gallery of completed pictures: the lazy thumbnail window, the zoomed view and the replay item.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Component.h"
#include "platform/Routine.h"
#include "platform/Widgets.h"
#include "puzzle/Playboard.h"

class UIController;
class OnboardingController;
class MosaicController;
class ItemController;

class GalleryController : public engine::Behaviour<GalleryController>, public engine::CallReceiver {
  public:
    const char* typeName() const override { return "GalleryController"; }
    bool readFields(engine::ComponentFields& fields) override;
    void remapReferences(const std::function<engine::GameObject*(engine::GameObject*)>& remap) override;
    bool receiveCall(const std::string& method, const std::string& arg) override;
    void start() override;
    // Subscribes to loaded pictures (the subscription ends with the enable) and forces a window pass.
    void onEnable() override;
    // Frame step: the lazy thumbnail window.
    void update(float dt) override;

    static constexpr int32_t kItemReplay = 5;
    // The replay item's allowed-tap code while a tutorial step runs.
    static constexpr int32_t kReplayTapCode = 0x8000;
    // The gallery-picture step's allowed-tap code.
    static constexpr int32_t kPictureTapCode = 8;
    // Grid units between two rows; the window's key moves by one row at a time.
    static constexpr int32_t kRowStep = 335;
    // Pictures this far above or below the scroll position are released.
    static constexpr int32_t kKeepAbove = 1500;
    static constexpr int32_t kKeepBelow = 2500;
    // More games than this and the zoomed view offers the replay item.
    static constexpr int32_t kReplayGames = 28;

    // Rebuilds the grid from the completed pictures.
    virtual void rePopulateGallery();
    // Opens picture `iIdx` in the zoomed view 0.35 s later, scrolling the grid to its row.
    virtual void externalViewImage(int32_t iIdx);
    // Opens the zoomed view of the thumbnail named `name` (four digits).
    virtual void viewImage(const std::string& name);
    // Closes the zoomed view and the size choice and hides the replay item; harmless when closed.
    virtual void dismissImage();
    // The replace-replay dialog's answer.
    virtual void replaceReplayMosaic(bool accept);
    virtual void preExecuteItem(int32_t itemNum);
    virtual void cancelItem(int32_t itemNum);
    // A board-size button: records the replay of the zoomed picture at side `size` and has the item pay.
    virtual void selectReplayPuzzleSize(int32_t size);
    virtual void executeItem(int32_t itemNum, Coord touchPt, bool trackUse, bool accountedFor);
    virtual void showOutOfGoldDialog();
    // A picture finished loading: it goes onto its thumbnail (and the zoomed view when it shows it).
    void updateMosaicSprite(int32_t mImg);
    // The lazy window's pass: pictures near the scroll position are asked for, far ones released.
    void windowPass();
    // The scroll key of the grid's current position.
    int32_t scrollKey() const;
    // The row the zoom scrolls to for picture iIdx (rows numbered as the main section's).
    static int32_t rowForImage(int32_t iIdx, int32_t mMax);

    UIController* uiController = nullptr;
    // The interface named in the scene file, or the main scene's "GameSetup" one.
    UIController* ui();
    MosaicController* mosaicController = nullptr;
    MosaicController* mosaic();
    OnboardingController* onboardingController = nullptr;
    OnboardingController* onboarding();

    engine::GameObject* zoomImage = nullptr;
    // The dimming behind the zoomed picture (a tap on it closes the view); optional.
    engine::GameObject* zoomShade = nullptr;
    engine::GameObject* replayItem = nullptr;
    engine::GameObject* replaySizePane = nullptr;
    engine::GameObject* galleryImageList = nullptr;
    engine::GameObject* mosaicDescription = nullptr;

    // Name of the picture in the zoomed view.
    std::string cImg;
    // The zoomed view is open.
    bool inImg = false;
    // The board-size choice is open.
    bool inItem = false;
    // Scroll key of the last window pass; -1 forces a pass.
    int32_t lastIdx = -1;
    engine::RoutineHandle enableItemsCR;

  private:
    engine::GameObject* uiObject_ = nullptr;
    engine::GameObject* mosaicObject_ = nullptr;
    ItemController* item() const;
    void setItemState(int32_t state);
    void resetItemState();
    void showHideMosaicReplaySizeButtons(bool show);
    // The zoom image's clip from (x, y) (the thumbnail's place) to the middle, or back.
    void playZoomClip(engine::Vec2 from, bool open);
    engine::Vec2 thumbnailPlace(const std::string& name) const;
    // The item can still be paid now: stock, enough gold, or a tutorial step.
    bool replayAffordable() const;
    void setDescription(const std::string& text);
    engine::Routine viewImageAfterDelay(float delay, int32_t iIdx);
    engine::Routine enableItems();
    engine::Routine dismissMosaicReplaySizePane();
    engine::Routine switchToReplay();
    engine::RoutineHandle viewRoutine_;
    engine::RoutineHandle sizePaneRoutine_;
    engine::RoutineHandle switchRoutine_;
};
