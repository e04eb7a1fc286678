// The first scene's start-up sequence: creation, first frame, the loader chain, the gate, the watchdog and
// the hand-over to the main scene.
#include "startup/SplashScreenController.h"

#include <algorithm>

#include "commerce/NotificationController.h"
#include "content/WordLibrary.h"
#include "model/GameModel.h"
#include "online/GameCore.h"
#include "platform/Animation.h"
#include "platform/Application.h"
#include "platform/Audio.h"
#include "platform/Camera.h"
#include "platform/ComponentFields.h"
#include "platform/ComponentRegistry.h"
#include "platform/Engine.h"
#include "platform/Graphics.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "platform/Time.h"
#include "ui/SoundtrackController.h"

namespace {

// Runs the first scene from creation to the load of "Setup_Main". awake wires the listeners and
// loads skins, prefs and scores; firstFrame lays out the screen and starts the timed routines.
// update waits for a reachability result and attInit before it starts the loader chain, in which
// one loader starts the next. Three routines add to procsStarted, and update hands over through
// loadSetup once all three have counted, the content flags hold and no login or upload runs. A
// non-zero gameIssue shuts that gate and the watchdog.
const char* trueFalse(bool b) {
    return b ? "True" : "False";
}

engine::Engine* engineNow() {
    return engine::Engine::current();
}

// Drops one leading slash, so "/Canvas" and "Canvas" find the same object. Gives null while no
// engine is current.
engine::GameObject* findObject(std::string_view path) {
    engine::Engine* eng = engineNow();
    if (!eng) return nullptr;
    if (!path.empty() && path.front() == '/') path.remove_prefix(1);
    return eng->findQuiet(path);
}

void setActive(engine::GameObject* go, bool active) {
    if (go) go->setActive(active);
}

// A clip on local x and y scale through (time, value) keys with flat tangents, added under its own
// name and played at once.
void playScaleClip(engine::GameObject* go, const std::string& name,
                   std::initializer_list<engine::Keyframe> keys) {
    if (!go) return;
    auto* anim = go->getComponent<engine::Animation>();
    if (!anim) anim = go->addComponent<engine::Animation>();
    engine::AnimationClip clip(name);
    clip.setCurve("", "localScale.x", engine::AnimationCurve(keys));
    clip.setCurve("", "localScale.y", engine::AnimationCurve(keys));
    anim->addClip(std::move(clip), name);
    anim->play(name);
}

}  // namespace

// ---- scene bindings ----

bool SplashScreenController::readFields(engine::ComponentFields& f) {
    f.ref("theCanvas", &theCanvas);
    f.ref("noNetworkText", &noNetworkText);
    f.ref("iBlock", &iBlock);
    f.ref("skinPicker", &skinPicker);
    f.ref("issuePane", &issuePane);
    f.ref("lostProfilePane", &lostProfilePane);
    f.ref("playerIDText", &playerIDText);
    f.ref("loadingText", &loadingText);
    f.ref("backingGrad", &backingGrad);
    f.ref("pfxRoot", &pfxRoot);
    f.ref("showPickerToggle", &showPickerToggle);
    return f.ok();
}

// A binding has to stand both here and in readFields; one left out here would keep pointing at its
// old object. Unbound references go through as null, so remap must accept null.
void SplashScreenController::remapReferences(
    const std::function<engine::GameObject*(engine::GameObject*)>& remap) {
    for (engine::GameObject** g :
         {&theCanvas, &noNetworkText, &iBlock, &skinPicker, &issuePane, &lostProfilePane, &playerIDText,
          &loadingText, &backingGrad, &pfxRoot, &showPickerToggle})
        *g = remap(*g);
}

// False means the name is unknown here. A known call with a bad argument is logged and still
// returns true.
bool SplashScreenController::receiveCall(const std::string& method, const std::string& arg) {
    if (method == "continueAfterIssue") {
        continueAfterIssue();
    } else if (method == "continueAfterProfileIssue") {
        continueAfterProfileIssue();
    } else if (method == "contactSupport") {
        contactSupport();
    } else if (method == "updateApp") {
        updateApp();
    } else if (method == "showPickerPrefToggle") {
        showPickerPrefToggle();
    } else if (method == "startupGameModel") {
        startupGameModel();
    } else if (method == "pickDefaultSkin") {
        char* end = nullptr;
        // end shows where the digits stop: "7" passes, while "7x" leaves end on the x and is
        // refused. Empty text leaves end on the terminator too, hence its own test.
        const long id = std::strtol(arg.c_str(), &end, 10);
        if (arg.empty() || *end != '\0' || id < 0 || id > 9) {
            engine::Log::error("pickDefaultSkin needs a default background 0 to 9, got \"" + arg + "\"");
            return true;
        }
        pickDefaultSkin(static_cast<int32_t>(id));
    } else {
        return false;
    }
    return true;
}

// ---- creation ----

void SplashScreenController::awake() {
    engine::Application::setTargetFrameRate(60);
    engine::OnDemandRendering::setRenderFrameInterval(2);
    GameCore::InitBackendWrapper();
    if (auto* t = playerIDText ? playerIDText->getComponent<engine::Text>() : nullptr)
        t->text = GameModel::myProfileID;
    // First base time for the watchdog in update; getATTAuthroization moves it on.
    lastStartupCheckTime = engine::Time::realtimeSinceStartup();
    setActive(issuePane, true);
    engine::Log::info("My Profile ID = " + GameModel::myProfileID);

    auto& reach = engine::Services::reachability();
    const int listener =
        reach.addListener([this](const engine::ReachabilityResult& r) { olCheckComplete(r.connected); });
    // The listener holds this, so it has to go when the component is disabled.
    releaseOnDisable([listener] { engine::Services::reachability().removeListener(listener); });
    GameModel::GMWordPackLoaded.subscribe(this, [this](int32_t p, bool ok) { wordPackLoaded(p, ok); });
    GameModel::GMSkinAtlasLoaded.subscribe(this, [this](int32_t s) { stageSkin(s); });
    GameModel::GMSkinSoundtrackLoaded.subscribe(this, [this](int32_t s) { stageSkin(s); });
    // Asked after the listener is in place, so even an immediate answer reaches olCheckComplete.
    reach.check();

    GameModel::initAnalytics();
    skinsDBSucess = GameModel::loadSkinsDB();
    if (!skinsDBSucess) {
        // Without skins the sequence stops here: the records stay unloaded, firstFrame returns
        // early and update's gate stays shut while the issue stands.
        gameIssue = 1;
        showIssuePane();
        return;
    }
    loadRecords();
    showPickerOrCover();
}

void SplashScreenController::loadRecords() {
    GameModel::LoadPrefs();
    engine::Log::info("Prefs loaded");
    GameModel::LoadScores();
    engine::Log::info("Scores loaded");
}

// Missing prefs count as no. The limit of 10 matches the default backgrounds 0 to 9 that
// pickDefaultSkin accepts. firstFrame asks again to decide whether to set skin and tip itself.
bool SplashScreenController::pickerDue() const {
    return GameModel::gamePrefs && GameModel::gamePrefs->sPick && GameModel::currentSkin() < 10;
}

void SplashScreenController::showPickerOrCover() {
    if (pickerDue())
        showSkinPicker();
    else
        setActive(iBlock, true);
}

void SplashScreenController::onDisable() {
    // The reachability and event listeners tied to this component are released by the engine.
}

// ---- first frame ----

void SplashScreenController::start() {
    firstFrame();
}

void SplashScreenController::firstFrame() {
    engine::Log::info("Splash Screen Start");
    if (gameIssue != 0) return;
    setActive(issuePane, false);
    startRoutine(getATTAuthroization());
    startRoutine(getGDPRAuthorization());
    sizeCanvas(findObject("Canvas"));

    const float aspect = static_cast<float>(engine::Screen::height()) / std::max(1, engine::Screen::width());
    // Screens shorter than 2.13 times their width shift the scenery. 1080 x 1920 has an aspect of
    // 1.778, so bgOffset is 0.352 and both layers go to y = 1.41; 1080 x 2400 gives 2.22 and an
    // offset of 0.
    GameModel::bgOffset = std::max(0.0f, 2.13f - aspect);
    if (auto* bg = findObject("Background"))
        bg->transform().localPosition = {0, 4 * GameModel::bgOffset, 1000};
    if (auto* fg = findObject("Foreground"))
        fg->transform().localPosition = {0, 4 * GameModel::bgOffset, 500};

    if (engine::Engine* eng = engineNow()) {
        for (const char* name :
             {"Soundtrack", "NotificationController", "AdController", "CrashReport", "Attribution"}) {
            engine::GameObject* go = eng->activeScene().findQuiet(name);
            if (go && !go->parent()) eng->dontDestroyOnLoad(go);
        }
    }
    startRoutine(setScreenEdges());
    engine::AudioListener::setPaused(false);
    engine::AudioListener::setVolume(1);
    initGameServices();
    startRoutine(waitForNetworkCheck());
    if (!pickerDue()) {
        setSkin();
        loadDidYouKnowMessage();
    }
    // More than 4 in the local record but no profile id is taken as a lost profile. Issue 9 keeps
    // update from starting the loader chain while it stands.
    if (GameModel::myProfileID.empty() && GameModel::gameScores && GameModel::gameScores->local.tgp > 4) {
        gameIssue = 9;
        setActive(lostProfilePane, true);
    }
}

void SplashScreenController::sizeCanvas(engine::GameObject* canvas) {
    if (!canvas) return;
    // The canvas is 768 units wide and as tall as the screen's shape asks. 1080 x 2400 gives 768 *
    // 2.222 = 1707, and device type 0 takes nine tenths of that, 1536.
    const float ratio = static_cast<float>(engine::Screen::height()) / std::max(1, engine::Screen::width());
    const float height = GameModel::deviceType == 0 ? 0.9f * 768 * ratio : 768 * ratio;
    canvas->rect().sizeDelta = {768, height};
}

void SplashScreenController::initGameServices() {
    engine::Services::onlineServices().initialize("production", [](const std::optional<std::string>& error) {
        if (error) engine::Log::error("Online services failed to start: " + *error);
    });
}

// After one second it sets attInit, without which update does not start the loader chain, and
// restarts the watchdog's 30 seconds from that moment.
engine::Routine SplashScreenController::getATTAuthroization() {
    co_await engine::wait(1);
    lastStartupCheckTime = engine::Time::realtimeSinceStartup();
    attInit = true;
    engine::Log::info("ATT Initialized");
}

engine::Routine SplashScreenController::getGDPRAuthorization() {
    co_await engine::wait(1.25);
    engine::Log::info("Get GDPR Auth if required");
    engine::ConsentRequest request;
    request.underAgeOfConsent = false;
    // The consent state is refreshed first, then the form is shown if needed. canShowAds is set
    // only when both succeed and otherwise keeps its value. The callbacks capture nothing, so they
    // may arrive after this component has gone.
    engine::Services::consent().requestInfoUpdate(request, [](const std::optional<std::string>& error) {
        if (error) {
            engine::Log::error(*error);
            return;
        }
        engine::Services::consent().loadAndShowFormIfRequired(
            [](const std::optional<std::string>& formError) {
                if (formError) {
                    engine::Log::error(*formError);
                    return;
                }
                GameModel::canShowAds = engine::Services::consent().canRequestAds();
                engine::Log::info(GameModel::canShowAds ? "GDPR Ads Allowed" : "GDPR Ads Not Allowed");
            });
    });
}

engine::Routine SplashScreenController::setScreenEdges() {
    co_await engine::endOfFrame();
    if (theCanvas) {
        sizeCanvas(theCanvas);
        co_return;
    }
    // Tries again while the canvas is unbound. The 30th run raises sseCount to 30 and is the last.
    if (++sseCount < 30) startRoutine(setScreenEdges());
}

engine::Routine SplashScreenController::waitForNetworkCheck() {
    co_await engine::wait(1);
    if (GameModel::internetState == -1) {
        startRoutine(waitForNetworkCheck());
        co_return;
    }
    setActive(noNetworkText, !GameModel::hasNetworkConnection());
}

void SplashScreenController::olCheckComplete(bool connected) {
    engine::Log::info(std::string("Online Check Is Connected = ") + trueFalse(connected));
    // Either value replaces the -1 that update and waitForNetworkCheck wait on, so a device
    // without network still runs the loader chain.
    GameModel::internetState = connected ? 1 : 0;
}

// ---- each frame: gate, lost profile, watchdog ----

void SplashScreenController::update(float dt) {
    const bool busy = GameModel::authenticating || GameModel::inCloudUpdate;
    if (GameModel::internetState != -1 && gameIssue == 0) {
        // The minimum splash time runs from the first reachability result and stands still in the
        // picker.
        if (!inSkinPicker) tTime += dt;
        if (attInit && !modelInit) startupGameModel();
        // procsStarted passes 2 only when activateNotifications, loadBackend and loadWordFreq have
        // all counted. loadWordFreq ends the loader chain, so the flags tested below are final by
        // then. tournamentsSuccess is not among them: a failed tournament load does not hold up
        // the splash.
        if (tTime > kMinSplashSeconds && procsStarted > 2 && !busy && !GameModel::updateRequired &&
            !loadingSetup) {
            if (wordLibDBSucess && avatarDBSucess && wordPackInfoSuccess && gameTextDBSucess &&
                mosDescDBSuccess && landmarksDBSuccess) {
                // Set before the routine starts, because loadSetup waits first and the next frames
                // would otherwise start it again.
                loadingSetup = true;
                startRoutine(loadSetup());
            } else {
                gameIssue = 2;
                showIssuePane();
            }
        }
    }
    // A player who went on past issue 2 while a login ran would otherwise stay on the splash for
    // good: the gate is shut while the issue is set, so the hand-over is tried again here.
    if (gameIssue == 2 && issue2Continued && !loadingSetup && !busy && !GameModel::updateRequired) {
        loadingSetup = true;
        startRoutine(loadSetup());
    }
    // Applies whatever issue is already set and replaces its number with 9. An open picker holds
    // the pane back.
    if (GameModel::authIssue && !inSkinPicker && !GameModel::updateRequired) {
        gameIssue = 9;
        setActive(lostProfilePane, true);
    }
    // Stands outside the reachability test, so it also catches an answer that never comes. With
    // the base time set at second 1, issue 99 comes just after second 31.
    if (gameIssue == 0 && !inSkinPicker && !GameModel::updateRequired &&
        engine::Time::realtimeSinceStartup() - lastStartupCheckTime > kWatchdogSeconds) {
        gameIssue = 99;
        showIssuePane();
    }
}

// ---- loader chain ----

void SplashScreenController::startupGameModel() {
    // The scene may bind this too; the routine starts once whoever asks first.
    if (modelInit) return;
    modelInit = true;
    startRoutine(initGameModel());
}

engine::Routine SplashScreenController::initGameModel() {
    co_await engine::endOfFrame();
    GameModel::InitGameModel();
    GameModel::determineGraphicsClass();
    startRoutine(activateNotifications());
    startRoutine(loadBackend());
    startRoutine(loadTournaments());
    engine::Services::ads().setDefaultRequestConfiguration();
}

engine::Routine SplashScreenController::activateNotifications() {
    co_await engine::endOfFrame();
    if (auto* go = findObject("NotificationController"))
        if (auto* nc = go->getComponent<NotificationController>()) nc->enableNotifications();
    // Counts even when no controller was found; otherwise procsStarted would stop at 2 and the
    // gate would stay shut.
    ++procsStarted;
    engine::Log::info("Activate Notifications procs = " + std::to_string(procsStarted));
}

engine::Routine SplashScreenController::loadBackend() {
    co_await engine::wait(0.1);
    co_await engine::endOfFrame();
    GameCore::ReconnectBackend();
    // Counts the call, not a finished login; the gate watches GameModel::authenticating for that.
    ++procsStarted;
    engine::Log::info("Authenticate Backend procs = " + std::to_string(procsStarted));
}

engine::Routine SplashScreenController::loadTournaments() {
    co_await waitForPoint15Seconds;
    tournamentsSuccess = GameModel::loadTournaments();
    // The chain goes on whatever the load returned, here and in the steps below, because the gate
    // can judge the flags only after the last step has counted.
    startRoutine(loadWordLibrary());
}

engine::Routine SplashScreenController::loadWordLibrary() {
    co_await engine::wait(0.5);
    // Has to be true before the first pack is requested, because wordPackLoaded ignores events
    // while it is false.
    GameModel::loadingWordLibrary = true;
    GameModel::requiredWordPacks = GameModel::wordPacksRequired();
    wpLoadIdx = 0;
    initialWordsChecked_ = false;
    stageWordLibrary();
}

// Requests the one pack at wpLoadIdx. The loaded event leads to wordPackLoaded, which raises the
// index and calls back here, so the packs load one after another.
void SplashScreenController::stageWordLibrary() {
    const auto& packs = GameModel::requiredWordPacks;
    if (!packs || wpLoadIdx < 0 || static_cast<size_t>(wpLoadIdx) >= packs->size()) return;
    GameModel::loadWordLibraryPack((*packs)[static_cast<size_t>(wpLoadIdx)]);
}

void SplashScreenController::wordPackLoaded(int32_t wpIdx, bool success) {
    // Packs loaded by anyone else (the authoring tool, a later round) are not this chain's.
    if (!GameModel::loadingWordLibrary || !GameModel::requiredWordPacks) return;
    auto& packs = *GameModel::requiredWordPacks;
    // A failed pack clears the flag but does not stop the chain; the next pack is still tried.
    if (success)
        GameModel::loadedWordPacks.push_back(wpIdx);
    else
        wordLibDBSucess = false;
    // Raised before the next request, so a pack that reports at once finds the right index.
    ++wpLoadIdx;
    if (static_cast<size_t>(wpLoadIdx) < packs.size()) {
        stageWordLibrary();
        return;
    }
    // Runs once, when the first list is through. With packs 1 and 5 loaded and an initial word
    // missing, the list becomes 1, 5, 2, 3, 4 and loading goes on at index 2. At index 5 the flag
    // is set and the chain moves on, even if words are still missing.
    if (!initialWordsChecked_) {
        initialWordsChecked_ = true;
        const auto& lib = GameModel::theWordLibrary;
        const bool missing = std::any_of(GameModel::initialWords.begin(), GameModel::initialWords.end(),
                                         [&](int32_t id) { return !lib || !lib->words.count(id); });
        if (missing) {
            engine::Log::info("Initialized Word Library missing required words");
            for (int32_t p : {2, 3, 4})
                if (std::find(packs.begin(), packs.end(), p) == packs.end()) packs.push_back(p);
        }
        if (static_cast<size_t>(wpLoadIdx) < packs.size()) {
            stageWordLibrary();
            return;
        }
    }
    const size_t words = GameModel::theWordLibrary ? GameModel::theWordLibrary->words.size() : 0;
    engine::Log::info(std::string("Word Library Loaded - Fully Successful = ") + trueFalse(wordLibDBSucess) +
                      " Words = " + std::to_string(words));
    GameModel::loadingWordLibrary = false;
    startRoutine(loadAvatarDB());
}

engine::Routine SplashScreenController::loadAvatarDB() {
    co_await waitForPoint15Seconds;
    avatarDBSucess = GameModel::loadAvatarDB();
    startRoutine(loadWordPackInfo());
}

engine::Routine SplashScreenController::loadWordPackInfo() {
    co_await waitForPoint15Seconds;
    wordPackInfoSuccess = GameModel::loadWordPackInfo();
    engine::Log::info(std::string("WordPackInfo Load Success = ") + trueFalse(wordPackInfoSuccess));
    startRoutine(loadGameTextDB());
}

engine::Routine SplashScreenController::loadGameTextDB() {
    co_await waitForPoint15Seconds;
    gameTextDBSucess = GameModel::loadGameTextDB();
    startRoutine(loadMosaicDescriptions());
}

engine::Routine SplashScreenController::loadMosaicDescriptions() {
    co_await waitForPoint15Seconds;
    mosDescDBSuccess = GameModel::loadMosDescDB();
    startRoutine(loadLandmarksDB());
}

engine::Routine SplashScreenController::loadLandmarksDB() {
    co_await waitForPoint15Seconds;
    landmarksDBSuccess = GameModel::loadLandmarksDB();
    startRoutine(loadWordFreq());
}

engine::Routine SplashScreenController::loadWordFreq() {
    co_await waitForPoint15Seconds;
    GameModel::loadWordFreq();
    if (GameModel::localGamesPlayed() > 12) GameModel::updateStoreBadgeValues();
    // The chain's last act; without this count the gate cannot open, whatever the flags say.
    ++procsStarted;
}

// ---- hand-over ----

engine::Routine SplashScreenController::loadSetup() {
    co_await waitForPoint15Seconds;
    // A login or upload may have begun during the wait. Clearing loadingSetup lets update start
    // the hand-over again once it ends.
    if (GameModel::authenticating || GameModel::inCloudUpdate) {
        loadingSetup = false;
        co_return;
    }
    playScaleClip(findObject("Logo"), "LogoDismiss", {{0, 1}, {0.15f, 1.25f}, {0.3f, 0}});
    if (auto* a = loadingText ? loadingText->getComponent<engine::Animator>() : nullptr)
        a->setBool("Dismiss", true);
    if (backingGrad && backingGrad->activeInHierarchy())
        if (auto* a = backingGrad->getComponent<engine::Animation>()) a->play("BackingGradDismiss");
    playScaleClip(noNetworkText, "NoNetworkDismiss", {{0, 1}, {0.3f, 0}});
    // Longer than the 0.3 s scale clips, so they finish before the scene changes.
    co_await engine::wait(0.4);
    // The controller may be one of the objects firstFrame keeps across scene loads, so the scene
    // change would not end it.
    deactivateNotifications();
    sceneRequested = true;
    if (engine::Engine* eng = engineNow()) eng->loadScene("Setup_Main");
}

void SplashScreenController::deactivateNotifications() {
    if (auto* go = findObject("NotificationController"))
        if (auto* nc = go->getComponent<NotificationController>()) nc->disableNotifications();
}

void registerStartupComponents() {
    engine::ComponentRegistry::add<SplashScreenController>("SplashScreenController");
    engine::ComponentRegistry::add<NotificationController>("NotificationController");
    // The first scene creates the kept "Soundtrack" object with its player.
    registerSoundtrackComponents();
}
