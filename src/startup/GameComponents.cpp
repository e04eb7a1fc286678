// Registration of every component type the game's scene files name.
#include "startup/GameComponents.h"

#include "commerce/IAPManager.h"
#include "commerce/MobileAdController.h"
#include "content/GetLocalText.h"
#include "flow/GameSetupController.h"
#include "onboarding/OnboardingController.h"
#include "platform/ComponentRegistry.h"
#include "platform/Presentation.h"
#include "platform/SampleComponents.h"
#include "puzzle/CrosswordController.h"
#include "puzzle/ItemController.h"
#include "puzzle/PlayboardController.h"
#include "startup/SplashScreenController.h"
#include "ui/CurrencyController.h"
#include "ui/SoundtrackController.h"
#include "ui/UIController.h"
#include "ui/UIGradient.h"

void registerGameComponents() {
    engine::registerPresentationComponents();
    engine::registerSampleComponents();
    registerContentComponents();
    registerStartupComponents();
    registerGradientComponents();
    registerSoundtrackComponents();
    // The main scene's controllers.
    engine::ComponentRegistry::add<GameSetupController>("GameSetupController");
    engine::ComponentRegistry::add<UIController>("UIController");
    engine::ComponentRegistry::add<OnboardingController>("OnboardingController");
    engine::ComponentRegistry::add<MobileAdController>("MobileAdController");
    engine::ComponentRegistry::add<IAPManager>("IAPManager");
    engine::ComponentRegistry::add<CurrencyController>("CurrencyController");
    engine::ComponentRegistry::add<CrosswordController>("CrosswordController");
    engine::ComponentRegistry::add<ItemController>("ItemController");
    engine::ComponentRegistry::add<PlayboardController>("PlayboardController");
}
