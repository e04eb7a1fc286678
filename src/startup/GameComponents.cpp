// Registration of every component type the game's scene files name.
#include "startup/GameComponents.h"

#include "content/GetLocalText.h"
#include "platform/Presentation.h"
#include "platform/SampleComponents.h"
#include "startup/SplashScreenController.h"
#include "ui/SoundtrackController.h"
#include "ui/UIGradient.h"

void registerGameComponents() {
    engine::registerPresentationComponents();
    engine::registerSampleComponents();
    registerContentComponents();
    registerStartupComponents();
    registerGradientComponents();
    registerSoundtrackComponents();
}
