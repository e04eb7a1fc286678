// Registration of every component type the game's scene files name.
#include "startup/GameComponents.h"

#include "commerce/IAPManager.h"
#include "commerce/LeaderboardController.h"
#include "commerce/MobileAdController.h"
#include "commerce/StoreController.h"
#include "content/GetLocalText.h"
#include "flow/GameSetupController.h"
#include "mosaic/GalleryController.h"
#include "mosaic/MosaicController.h"
#include "mosaic/MosaicPaths.h"
#include "mosaic/PopulateGallery.h"
#include "mosaic/RateMosaicController.h"
#include "onboarding/OnboardingController.h"
#include "online/IdentityController.h"
#include "platform/ComponentRegistry.h"
#include "platform/Presentation.h"
#include "platform/SampleComponents.h"
#include "progression/DailyProgressController.h"
#include "progression/LandmarkController.h"
#include "progression/RewardWheelController.h"
#include "puzzle/CrosswordController.h"
#include "puzzle/ItemController.h"
#include "puzzle/PlayboardController.h"
#include "puzzle/ReportClueController.h"
#include "startup/SplashScreenController.h"
#include "ui/AudioController.h"
#include "ui/CameraFixedWidth.h"
#include "ui/CameraHolder.h"
#include "ui/CelebrationController.h"
#include "ui/ChestController.h"
#include "ui/CurrencyController.h"
#include "ui/ParticleEndSound.h"
#include "ui/PopulateAvatars.h"
#include "ui/SettingsController.h"
#include "ui/SoundtrackController.h"
#include "ui/UIController.h"
#include "ui/UIGradient.h"

// Fills the component registry, tying each type to the name by which scene files ask for it. The
// engine's own groups go in first, then the game groups that have a registration function of their
// own, and last the controllers listed here one by one. It keeps no state itself; everything ends
// up in the registry.
void registerGameComponents() {
    engine::registerPresentationComponents();
    engine::registerSampleComponents();
    // These four calls cover groups of components that register themselves, so their types are not
    // repeated in the list below. A new component belongs either in its group's function or in
    // this list.
    registerContentComponents();
    registerStartupComponents();
    registerGradientComponents();
    registerSoundtrackComponents();
    // The main scene's controllers.
    engine::ComponentRegistry::add<GameSetupController>("GameSetupController");
    // The template argument picks the class and the string is its key in the registry. If a class
    // is renamed, the string has to stay as the scene files spell it.
    engine::ComponentRegistry::add<UIController>("UIController");
    engine::ComponentRegistry::add<OnboardingController>("OnboardingController");
    engine::ComponentRegistry::add<MobileAdController>("MobileAdController");
    engine::ComponentRegistry::add<IAPManager>("IAPManager");
    engine::ComponentRegistry::add<CurrencyController>("CurrencyController");
    engine::ComponentRegistry::add<CrosswordController>("CrosswordController");
    engine::ComponentRegistry::add<ItemController>("ItemController");
    engine::ComponentRegistry::add<PlayboardController>("PlayboardController");
    // The class returns this same string from typeName(), so the two have to be changed together.
    engine::ComponentRegistry::add<ReportClueController>("ReportClueController");
    engine::ComponentRegistry::add<CelebrationController>("CelebrationController");
    engine::ComponentRegistry::add<ParticleEndSound>("ParticleEndSound");
    // Declared in the same header as ParticleEndSound, but a type of its own: each needs its own
    // entry, as one name does not stand for the other.
    engine::ComponentRegistry::add<ParticleEndSound2>("ParticleEndSound2");
    engine::ComponentRegistry::add<AudioController>("AudioController");
    engine::ComponentRegistry::add<ChestController>("ChestController");
    engine::ComponentRegistry::add<CameraFixedWidth>("CameraFixedWidth");
    engine::ComponentRegistry::add<CameraHolder>("CameraHolder");
    engine::ComponentRegistry::add<MosaicController>("MosaicController");
    engine::ComponentRegistry::add<GalleryController>("GalleryController");
    engine::ComponentRegistry::add<PopulateGallery>("PopulateGallery");
    // The name follows the class and not its header, which is MosaicPaths.h.
    engine::ComponentRegistry::add<MosaicPathsController>("MosaicPathsController");
    engine::ComponentRegistry::add<RateMosaicController>("RateMosaicController");
    engine::ComponentRegistry::add<LandmarkController>("LandmarkController");
    engine::ComponentRegistry::add<DailyProgressController>("DailyProgressController");
    engine::ComponentRegistry::add<RewardWheelController>("RewardWheelController");
    engine::ComponentRegistry::add<StoreController>("StoreController");
    engine::ComponentRegistry::add<LeaderboardController>("LeaderboardController");
    engine::ComponentRegistry::add<IdentityController>("IdentityController");
    engine::ComponentRegistry::add<SettingsController>("SettingsController");
    engine::ComponentRegistry::add<PopulateAvatars>("PopulateAvatars");
}
