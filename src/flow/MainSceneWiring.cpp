// The main scene's controller wiring: crossword pane, event handlers, backend client, first frame,
// timed routines, pause and resume, and the reachability result.
#include <cstdlib>

#include "commerce/MobileAdController.h"
#include "commerce/NotificationController.h"
#include "content/Tournaments.h"
#include "flow/GameSetupController.h"
#include "model/GameModel.h"
#include "onboarding/OnboardingController.h"
#include "online/GameCore.h"
#include "platform/Application.h"
#include "platform/Audio.h"
#include "platform/Camera.h"
#include "platform/ComponentFields.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Graphics.h"
#include "platform/Log.h"
#include "platform/Scene.h"
#include "platform/Services.h"
#include "platform/Time.h"
#include "puzzle/CrosswordController.h"
#include "ui/CurrencyController.h"
#include "ui/SoundtrackController.h"
#include "ui/UIController.h"

namespace {

// Searches by name through the running engine, so it can reach objects the scene file gives this
// controller no reference to. With no engine running the result is null, and callers treat null as
// "skip this step".
engine::GameObject* findAnywhere(const std::string& name) {
    engine::Engine* eng = engine::Engine::current();
    return eng ? eng->findGlobal(name) : nullptr;
}

// The music player: the first scene's, kept across scene loads, before the main scene's own object,
// which plays only when the game was started straight into the main scene.
engine::GameObject* findSoundtrack() {
    engine::Engine* eng = engine::Engine::current();
    if (!eng) return nullptr;
    if (engine::GameObject* kept = eng->keptScene().findGlobal("Soundtrack")) return kept;
    return eng->activeScene().findGlobal("Soundtrack");
}

// Folds two misses into one null: no music object, or an object without the component. Callers
// therefore need a single test before touching the volume.
SoundtrackController* player(engine::GameObject* soundtrack) {
    return soundtrack ? soundtrack->getComponent<SoundtrackController>() : nullptr;
}

}  // namespace

// The chain stops at the first reference that fails to read, leaving the later fields as they
// were. The interface and the tutorial are read as plain objects here, because awake() fetches
// their components afterwards.
bool GameSetupController::readFields(engine::ComponentFields& f) {
    return f.ref("goldIndicator", &goldIndicator) && f.ref("mosaicTokenIndicator", &mosaicTokenIndicator) &&
           f.ref("tournamentRewardPane", &tournamentRewardPane) &&
           f.ref("referralRewardPane", &referralRewardPane) && f.ref("theCanvas", &theCanvas) &&
           f.ref("crosswordSolverPane0", &crosswordSolverPane0) &&
           f.ref("crosswordSolverPane1", &crosswordSolverPane1) && f.ref("mosaicSolver", &mosaicSolver) &&
           f.ref("tournamentsMainButton", &tournamentsMainButton) &&
           f.ref("lightningController", &lightningController) &&
           f.ref("landmarkController", &landmarkController) && f.ref("repBannerAd", &repBannerAd) &&
           f.ref("repInterstitialAd", &repInterstitialAd) && f.ref("theUIController", &uiObject_) &&
           f.ref("onboardingController", &onboardingObject_);
}

void GameSetupController::remapReferences(
    const std::function<engine::GameObject*(engine::GameObject*)>& remap) {
    // The list holds the addresses of the fields, so each assignment rewrites the member itself.
    // It must match the references in readFields: one left out would keep pointing at the object
    // from before the remap. crosswordSolverPane and soundtrack are absent because awake() fills
    // them.
    for (engine::GameObject** r :
         {&goldIndicator, &mosaicTokenIndicator, &tournamentRewardPane, &referralRewardPane, &theCanvas,
          &crosswordSolverPane0, &crosswordSolverPane1, &mosaicSolver, &tournamentsMainButton,
          &lightningController, &landmarkController, &repBannerAd, &repInterstitialAd, &uiObject_,
          &onboardingObject_})
        *r = remap(*r);
}

void GameSetupController::awake() {
    Prefs* p = GameModel::gamePrefs.get();
    engine::Log::info("Game setup controller created...WCR = " + std::to_string(p ? p->wcr : 0) +
                      " Mode = " + std::to_string(p ? p->wcrMd : 0));
    // Both loop clocks start from the current time, so the first interval is counted from this
    // wake and not from time zero. They are set before the authoring return, so that run has them
    // too.
    lastCEL = static_cast<float>(engine::Time::time());
    lastEL = lastCEL;
    // An authoring run ends here with no pane, no music object and no startup decision. onEnable()
    // and start() make the same test, so such a controller also has no event handlers and no timed
    // routines.
    if (authoringOnly) return;

    // Scene-file references name objects; the controllers are their components.
    if (!theUIController && uiObject_) theUIController = uiObject_->getComponent<UIController>();
    if (!onboardingController && onboardingObject_)
        onboardingController = onboardingObject_->getComponent<OnboardingController>();
    // The indicator is handed over only when the interface has none of its own, so one that is
    // already set is kept.
    if (theUIController && !theUIController->goldIndicator) theUIController->goldIndicator = goldIndicator;
    // The ad controller is not among the references of readFields, so it is looked up by name. If
    // none is found, adController stays null.
    if (!adController) {
        if (engine::GameObject* ads = findAnywhere("AdController"))
            adController = ads->getComponent<MobileAdController>();
    }
    engine::Application::setTargetFrameRate(60);
    engine::OnDemandRendering::setRenderFrameInterval(1);

    // Must come after theUIController has been resolved above, because the new pane is handed to
    // it. In the other order the interface would never receive the pane.
    makeCrosswordPane();
    GameModel::goingToPlay = false;

    if (!findAnywhere("Backend")) {
        // Started straight into the main scene: the first scene did not make the backend client.
        GameCore::InitBackendWrapper();
        startRoutine(reconnectBackendAfterNetworkCheck());
    }
    soundtrack = findSoundtrack();
    // Adding the missing component here lets the later volume calls, which go through player(),
    // find something to act on.
    if (soundtrack && !player(soundtrack)) soundtrack->addComponent<SoundtrackController>();
    startupBuildDecision();
    // With an empty profile ID nothing is sent at this point. initAttribution(), launched from
    // start(), reads the ID again half a second later and does not depend on this test.
    if (!GameModel::myProfileID.empty()) {
        auto& attribution = engine::Services::attribution();
        attribution.setCustomUserId(GameModel::myProfileID);
        attribution.start();
    }
}

void GameSetupController::makeCrosswordPane() {
    // Only device type 1 takes the tablet template; every other value, 0 or 2 for instance, falls
    // to the phone one. If the template, the scene or the copy is missing, crosswordSolverPane
    // stays null, which the tutorial helpers below allow for.
    engine::GameObject* templ = GameModel::deviceType == 1 ? crosswordSolverPane1 : crosswordSolverPane0;
    if (!templ) return;
    engine::Scene* scene = gameObject() ? gameObject()->scene() : nullptr;
    if (!scene) return;
    crosswordSolverPane = scene->instantiate(*templ, templ->parent());
    if (!crosswordSolverPane) return;
    // The copy keeps the template's name so that screens find it by the same path.
    crosswordSolverPane->setName(templ->name());
    crosswordSolverPane->setActive(false);
    if (theUIController) theUIController->crosswordSolverPane = crosswordSolverPane;
}

void GameSetupController::onEnable() {
    if (authoringOnly) return;
    // Each handler captures this controller and is registered under it as owner, which is how
    // onDisable() removes it. A new subscription needs its matching line there, or the event could
    // still call a controller that is disabled or gone.
    GameModel::GMWordPackLoaded.subscribe(this, [this](int32_t pack, bool ok) { wordPackLoaded(pack, ok); });
    // Sign-in problems are the player's to know, except a sign-in the player cancelled.
    GameCore::GCAccountFailure.subscribe(this, [this](const std::string& failure) {
        // The match is on the exact text, so only this one failure stays silent. Any other is
        // first turned into a player message by accountFailureMessage.
        if (failure != "Google Sign-In Cancelled")
            showMessageDialog(GameCore::accountFailureMessage(failure));
    });
    GameCore::GCStoredScoresSucess.subscribe(this, [](const std::string&) {});
    GameCore::GCStoredScoresFail.subscribe(this, [](const std::string&) {});
    GameCore::GCGotCloudUpdate.subscribe(
        this, [this](const std::string& c, int32_t d) { cloudSettingsUpdate(c, d); });
    GameModel::GMGotCloudUpdate.subscribe(
        this, [this](const std::string& c, int32_t d) { cloudSettingsUpdate(c, d); });
    GameCore::GCSignedInWithAccount.subscribe(this, [this] { signedIn(); });
    GameCore::GCShowMessage.subscribe(this, [this](const std::string& m) { showMessageDialog(m); });
    MobileAdController::ADBannerLoadSuccess.subscribe(this, [this](bool ok) { adBannerLoaded(ok); });
    // This service removes listeners by number and not by owner, so the number has to be kept for
    // onDisable().
    reachabilityListener_ = engine::Services::reachability().addListener(
        [this](const engine::ReachabilityResult& r) { olCheckComplete(r.connected); });
    engine::Application::onPause.subscribe(this, [this](bool paused) { onApplicationPause(paused); });
    engine::Application::onFocus.subscribe(this, [this](bool focused) { onApplicationFocus(focused); });
}

void GameSetupController::onDisable() {
    GameModel::GMWordPackLoaded.unsubscribeAll(this);
    GameCore::GCAccountFailure.unsubscribeAll(this);
    GameCore::GCStoredScoresSucess.unsubscribeAll(this);
    GameCore::GCStoredScoresFail.unsubscribeAll(this);
    GameCore::GCGotCloudUpdate.unsubscribeAll(this);
    GameModel::GMGotCloudUpdate.unsubscribeAll(this);
    GameCore::GCSignedInWithAccount.unsubscribeAll(this);
    GameCore::GCShowMessage.unsubscribeAll(this);
    MobileAdController::ADBannerLoadSuccess.unsubscribeAll(this);
    engine::Application::onPause.unsubscribeAll(this);
    engine::Application::onFocus.unsubscribeAll(this);
    // A negative number means nothing is registered. Resetting it to -1 afterwards keeps a
    // repeated disable from removing the same number twice.
    if (reachabilityListener_ >= 0) engine::Services::reachability().removeListener(reachabilityListener_);
    reachabilityListener_ = -1;
    // The disable stops the reconnect poller; a flag left set would keep every later one from starting.
    reconnectRunning = false;
}

void GameSetupController::start() {
    if (authoringOnly) return;
    engine::Log::info("Start Game Setup Controller");
    const int32_t tIdx = GameModel::theTournaments ? GameModel::theTournaments->curTournamentIdx() : -1;
    engine::Log::info("Cur Tournament idx = " + std::to_string(tIdx));
    GameModel::inView = 1;
    engine::Log::info("Adding Store Listener");
    startRoutine(activateNotifications());
    // Music counts as on only when the preferences exist and musOn is exactly 1. Without
    // preferences the volume is set to 0.
    const bool music = GameModel::gamePrefs && GameModel::gamePrefs->musOn == 1;
    if (SoundtrackController* st = player(soundtrack))
        st->setVolume(music ? SoundtrackController::kMusicOnVolume : 0.0f);
    GameModel::bannerAdShowing = 0;
    if (auto* gold = goldIndicator ? goldIndicator->getComponent<CurrencyController>() : nullptr)
        gold->updateNewItemsBadge();
    engine::Log::info("Screen width = " + std::to_string(engine::Screen::width()) +
                      " Height = " + std::to_string(engine::Screen::height()));
    startRoutine(bringInInterface());
    if (GameModel::gamePrefs) GameModel::preloadMosaicSprite(GameModel::gamePrefs->mImg);
    startRoutine(initAttribution());
}

engine::Routine GameSetupController::bringInInterface() {
    // Waiting for the end of the frame lets the rest of start() run first, including the mosaic
    // preload that is requested after this routine is launched.
    co_await engine::endOfFrame();
    if (theUIController) theUIController->initializeInterface();
}

engine::Routine GameSetupController::activateNotifications() {
    co_await engine::endOfFrame();
    if (engine::GameObject* o = findAnywhere("NotificationController"))
        if (auto* n = o->getComponent<NotificationController>()) n->enableNotifications();
}

engine::Routine GameSetupController::initAttribution() {
    co_await engine::wait(0.5);
    auto& attribution = engine::Services::attribution();
    // The ID is read after the wait, so one that arrived during that half second is the one used.
    attribution.setCustomUserId(GameModel::myProfileID);
    attribution.start();
}

engine::Routine GameSetupController::reconnectBackendAfterNetworkCheck() {
    // One poller at a time, however often the scene wakes up offline.
    if (reconnectRunning) co_return;
    // Raised before the first wait, so a second call made while this one sleeps sees it and leaves
    // at once.
    reconnectRunning = true;
    for (;;) {
        co_await engine::wait(1.0);
        // Both 0 (offline) and -1 (not known) keep the loop going. The test follows the wait, so
        // even a connected device waits one second; a result arriving 2.4 seconds in is noticed at
        // about the third second.
        if (GameModel::internetState == 1) break;
    }
    // Lowered before reconnecting, so a poller requested from then on can start.
    reconnectRunning = false;
    GameCore::ReconnectBackend();
}

engine::Routine GameSetupController::RequestNotificationAuthorization() {
    // The platform asks no authorisation for local notices.
    co_await engine::nextFrame();
}

PlayboardController* GameSetupController::crosswordPlayboardController() const {
    auto* cw = crosswordSolverPane ? crosswordSolverPane->getComponent<CrosswordController>() : nullptr;
    return cw ? cw->playboardController : nullptr;
}

void GameSetupController::dropCrosswordCurrentTile() {
    if (auto* cw = crosswordSolverPane ? crosswordSolverPane->getComponent<CrosswordController>() : nullptr)
        cw->dropCurrentTile();
}

void GameSetupController::olCheckComplete(bool connected) {
    GameModel::internetState = connected ? 1 : 0;
}

void GameSetupController::onApplicationFocus(bool focused) {
    // Marks the connection as unknown until olCheckComplete() stores a fresh result. Regaining
    // focus changes nothing here; the new check is requested on resume.
    if (!focused) GameModel::internetState = -1;
}

void GameSetupController::onApplicationPause(bool paused) {
    if (paused) {
        GameModel::internetState = -1;
        return;
    }
    engine::Log::info("Coming out of sleep.");
    // Pausing set the state to -1, so a new result is needed before the poller started below can
    // finish.
    engine::Services::reachability().check();
    // A play request right after waking is not a stuck one.
    lastGTP = GameModel::timestamp();
    // While runningOB is set no reconnect is started on resume, though the connection check above
    // still runs.
    if (!GameModel::runningOB) startRoutine(reconnectBackendAfterNetworkCheck());
}

// Both cloud events end here, and their code and direction are ignored: whatever changed, the
// whole display is refreshed.
void GameSetupController::cloudSettingsUpdate(const std::string&, int32_t) {
    if (theUIController) theUIController->updateFullDisplay();
}

void GameSetupController::signedIn() {
    // The skin is applied again only if the current one differs from the last, so signing in
    // without a change leaves the interface alone.
    if (GameModel::currentSkin() != GameModel::lastSkin && theUIController) theUIController->setSkin();
}

void GameSetupController::showMessageDialog(const std::string& message) {
    if (!theCanvas) return;
    // The text is set before the dialog is activated, so an earlier message does not show first.
    // Both paths must match the scene's object names; if the dialog is not found, nothing is
    // shown.
    if (engine::GameObject* text = theCanvas->findQuiet("MessageDialog/Image/Message"))
        if (auto* t = text->getComponent<engine::Text>()) t->text = message;
    if (engine::GameObject* dialog = theCanvas->findQuiet("MessageDialog")) dialog->setActive(true);
}

void GameSetupController::dismissMessageDialog() {
    if (!theCanvas) return;
    if (engine::GameObject* dialog = theCanvas->findQuiet("MessageDialog")) dialog->setActive(false);
}

void GameSetupController::externalForceOBCheck() {
    if (onboardingController) onboardingController->forceOBCheck();
}

void GameSetupController::updateApp() {
    if (!GameModel::updateURL.empty()) engine::Services::urlOpener().open(GameModel::updateURL);
}

void GameSetupController::muteAudioListener() {
    engine::AudioListener::setPaused(true);
    engine::AudioListener::setVolume(0);
}

// Undoes both halves of muteAudioListener(). The volume goes to full, not to whatever it was
// before muting.
void GameSetupController::restoreAudioListener() {
    engine::AudioListener::setPaused(false);
    engine::AudioListener::setVolume(1);
}

void GameSetupController::muteSoundtrack() {
    if (SoundtrackController* st = player(soundtrack)) st->setVolume(0);
}

void GameSetupController::restoreSoundtrack() {
    startRoutine(restoreMusicVolume());
}

engine::Routine GameSetupController::restoreMusicVolume() {
    co_await engine::wait(0.5);
    // The setting is read after the half-second wait, so music switched off in the meantime stays
    // off. Muting, by contrast, takes effect without a wait.
    if (GameModel::gamePrefs && GameModel::gamePrefs->musOn == 1)
        if (SoundtrackController* st = player(soundtrack))
            st->stVolumeShouldBe = SoundtrackController::kMusicOnVolume;
}

void GameSetupController::deactivateNotifications() {
    if (engine::GameObject* o = findAnywhere("NotificationController"))
        if (auto* n = o->getComponent<NotificationController>()) n->disableNotifications();
}
