// The program's entry point: the game in a window or headless, from its first scene (or any scene), the
// content check and the tournament authoring mode.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "bot/GalleryVisit.h"
#include "bot/HeadlessPlay.h"
#include "bot/LeaderboardTour.h"
#include "bot/MosaicVisit.h"
#include "bot/PlayBot.h"
#include "bot/SettingsTour.h"
#include "bot/ShotReport.h"
#include "bot/SignInErrand.h"
#include "bot/StoreBot.h"
#include "content/ContentCheck.h"
#include "model/GameModel.h"
#include "online/GameCore.h"
#include "platform/AssetDelivery.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Presentation.h"
#include "platform/Resources.h"
#include "platform/SampleComponents.h"
#include "platform/SceneLoader.h"
#include "platform/Services.h"
#include "platform/Settings.h"
#include "platform/Time.h"
#include "platform/WallClock.h"
#include "platform/desktop/DesktopUrlOpener.h"
#include "platform/desktop/FileNotifications.h"
#include "platform/desktop/LocalGoogleSignIn.h"
#include "platform/desktop/LocalStore.h"
#include "platform/headless/HeadlessDriver.h"
#include "platform/headless/HeadlessServices.h"
#include "platform/net/EmbeddedBackend.h"
#include "platform/net/HttpBackend.h"
#include "platform/sdl/SdlBackend.h"
#include "service/IdToken.h"
#include "startup/GameComponents.h"
#include "startup/SplashScreenController.h"
#include "startup/TournamentAuthoring.h"
#include "storage/CustCrypto.h"
#include "ui/UIController.h"

namespace {

// Printed by --help on the standard output and by usageError on the error output. Both add
// engine::kWindowUsage after it, which is why the window options are just mentioned in the first
// line.
const char* kUsage =
    "usage: vantoril [--headless] [--seconds N] [--scene NAME] [--data DIR] [window options]\n"
    "       vantoril --author-tournament SCHEDULE.json [--data DIR]\n"
    "       vantoril [--headless] --play N [--seed S] [--landmarks] [--hold card|pane] [--data DIR]\n"
    "       vantoril [--headless] --visit daily|wheel|mosaic [--hold mosaic] [--data DIR]\n"
    "       vantoril --check-content\n"
    "  --headless        run with no window at a fixed 1/60 s time step, as fast as possible\n"
    "  --seconds N       how long to run: seconds of game time headless (default 1); in a window,\n"
    "                    seconds of real time (default until the window is closed)\n"
    "  --scene NAME      the scene to load from Assets/Scenes (default Startup, the first scene)\n"
    "  --scene-dir DIR   look for scenes in DIR first\n"
    "  --resources DIR   the folder of sprites, atlases and sounds (default the build's)\n"
    "  --data DIR        the player's data folder (default $XDG_DATA_HOME/vantoril or\n"
    "                    ~/.local/share/vantoril)\n"
    "  --author-tournament SCHEDULE.json\n"
    "                    build the boards of the tournaments in a schedule and write tdat.json\n"
    "                    to the data folder\n"
    "  --play N          the play bot plays N levels from the first scene, touching the board's cells\n"
    "                    (headless) or working the window's mouse; one line per level, then a summary;\n"
    "                    exit status 1 when a level cannot be solved or the game stops making progress.\n"
    "                    --play 0 stops once a board is on screen and prints its cells' screen points\n"
    "  --seed S          the play bot's seed (default 1)\n"
    "  --shots DIR       with --play in a window: a screenshot of every board while its first letter\n"
    "                    is dragged, DIR/board-NN.png, and of the board leaving for the rewards,\n"
    "                    DIR/handover-NN-KK.png, each followed by what it shows where\n"
    "  --shot-hold S     with --shots: the first letter is held S seconds before the screenshot\n"
    "                    (default 0.67; the first board's tutorial shows its drag hand after 1.5)\n"
    "  --settings-tour   after its levels (with --play 0 at once) the play bot opens the settings, turns "
    "sound effects off,\n"
    "                    hides clues, picks a default background and an avatar, and prints the choices\n"
    "  --open-pane PANE  after its levels the play bot opens PANE (settings, gameset, appearance,\n"
    "                    privacy or avatar) and leaves it on screen\n"
    "  --sign-in [chooser|switch|name|delete|deleted] [--account N] [--nickname NAME]  after its levels\n"
    "                    the play bot signs in with Google through the account chooser (test account N,\n"
    "                    0 first), accepts a switch, types NAME on the profile pane and picks an avatar;\n"
    "                    chooser or switch stays on that screen, name on the profile pane's answer to\n"
    "                    NAME, delete on the profile pane's delete confirmation; deleted confirms it\n"
    "  --leaderboard-tour  after its levels the play bot opens the leaderboards with their button, taps\n"
    "                    each tab and its own row (the profile pane opens); --leaderboard-hold stays\n"
    "                    on the daily board instead, for a screenshot\n"
    "  --backend URL     use the backend service at URL instead of starting one in-process\n"
    "  --visit daily|wheel  the play bot's errand instead of levels: solve the daily puzzle from the\n"
    "                    daily button, watch the calendar and leave it; or spin the reward wheel from\n"
    "                    its button (touch, lift, touch to stop) and wait for the prize\n"
    "  --store [pane|sheet|confirm]\n"
    "                    after its levels (with --play 0 at once) the play bot opens the store from the\n"
    "                    gold indicator, buys gold pack 1 on the purchase sheet, cancels one, tries a\n"
    "                    background and buys it with gold; or stays on the pane, the sheet or the\n"
    "                    confirm dialog (for screenshots, which wait until it is up)\n"
    "  --visit gallery   after its levels (with --play 0 at once) the play bot opens the gallery with\n"
    "                    its button, scrolls it by dragging and back, zooms a thumbnail, past 28 games\n"
    "                    buys a replay of it at 4 x 4, and with five pictures done chooses mosaic path\n"
    "                    2 and a larger side; --hold gallery|zoom|paths stays there for a screenshot\n"
    "  --visit mosaic    after its levels (with --play 0 at once) the play bot opens the mosaic with\n"
    "                    the main screen's mosaic button, swaps to the replay picture and back when\n"
    "                    there is one, and leaves with back; --hold mosaic keeps it on screen\n"
    "  --place-mosaic    after each level the play bot puts the mosaic's pieces home by touches\n"
    "                    (scrolling the tray by its end slots) and rates finished pictures\n"
    "  --landmarks       after its levels the play bot opens the landmarks pane, collects one\n"
    "                    landmark's coins, unveils or upgrades one its gold pays for, collects all\n"
    "  --hold card|pane|mosaic  the play bot stays on the first landmark update card, or in the landmarks\n"
    "                    pane (with --landmarks), instead of going on: for screenshots, which wait\n"
    "                    until the card or pane is up\n"
    "  --check-content   resolve every name the game uses against the built content; lists what is missing\n"
    "  --help            this text\n";

// Returns the exit status so that main can leave with one statement. 2 marks a bad command line,
// apart from the 1 of a run that failed.
int usageError(const std::string& message) {
    std::fprintf(stderr, "vantoril: %s\n%s%s", message.c_str(), kUsage, engine::kWindowUsage);
    return 2;
}

// Counts the object itself and everything below it: a root with two childless children gives 3.
size_t countObjects(const engine::GameObject& go) {
    size_t n = 1;
    for (auto& ch : go.children()) n += countObjects(*ch);
    return n;
}

// A variable that is set but empty counts as unset. With neither one usable, the folder is
// relative to the directory the program was started in.
std::string defaultDataFolder() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/vantoril";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/vantoril";
    return "vantoril-data";
}

// Roots of the built content, the data folder and the settings; false when the data folder cannot be made.
bool prepareGameRun(const std::string& dataDir) {
    // Missing settings are logged and the run goes on, unlike a data folder that cannot be made,
    // which ends it.
    if (!engine::Settings::loadShipped())
        engine::Log::error("Start-up: " + engine::Settings::error() + "; playing on the built-in settings");
    std::error_code ec;
    // The error code overload reports failure without throwing, and a folder that already exists
    // is no error.
    std::filesystem::create_directories(dataDir, ec);
    if (ec) {
        engine::Log::error("Start-up: cannot use the data folder " + dataDir + ": " + ec.message());
        return false;
    }
    // The roots are in place before the services below are created, so none of them can look up a
    // path under an unset root.
    engine::DataFolder::setRoot(dataDir);
    engine::Resources::setRoot(std::string(VANTORIL_BUILD_ASSETS) + "/Resources");
    engine::AssetDelivery::setRoot(std::filesystem::path(VANTORIL_BUILD_ASSETS).parent_path().string());
    // Comes first because the set calls after it put the desktop services in place of the general
    // ones; run later, it would undo them.
    engine::Services::installHeadless();
    // The store of desktop runs: its sheet over the game, its orders in the data folder.
    engine::Services::set<engine::PurchasesService>(std::make_shared<engine::LocalStore>(
        engine::Settings::getString("storeSigningKey", engine::LocalStore::kBuiltInSigningKey)));
    // The Google sign-in of desktop runs: its account chooser over the game.
    engine::Services::set<engine::GoogleSignInService>(std::make_shared<engine::LocalGoogleSignIn>(
        engine::Settings::getString("googleSigningKey", ""),
        engine::Settings::getString("googleTokenIssuer", backend::idtoken::kLocalIdentityIssuer)));
    // The game's own backend service: standalone at the setting's address, or started in-process on
    // first use with backend.db in the data folder.
    engine::HttpBackend::Options backend;
    // A callback instead of a fixed address: main stores the --backend value in the settings after
    // this function has returned, so the lookup has to wait until a request needs it.
    backend.resolveBaseUrl = [] { return engine::EmbeddedBackend::serviceAddress(); };
    // seal and open take the same key from GameCore::ek(), so what one side seals the other can
    // read. Changing one without the other breaks every exchange with the backend.
    backend.seal = [](const std::string& plain) { return CustCrypto::EncryptString(GameCore::ek(), plain); };
    backend.open = [](const std::string& sealed) {
        return CustCrypto::DecryptString(GameCore::ek(), sealed);
    };
    backend.appVersion = VANTORIL_VERSION;
    backend.countryCode = engine::HttpBackend::deviceCountryCode();
    backend.timeZoneOffset = engine::HttpBackend::deviceUtcOffsetHours();
    engine::Services::setBackend(std::make_shared<engine::HttpBackend>(std::move(backend)));
    engine::Services::set<engine::NotificationService>(std::make_shared<engine::FileNotifications>());
    // The component types must be known before a scene is loaded. --check-content makes this call
    // itself, since it returns before prepareGameRun.
    registerGameComponents();
    return true;
}

// The play bot's hand in a window: the mouse, through the window's own event queue.
class MouseHand : public BotHand {
  public:
    // Not owned. Null until the window's first frame callback with a running engine sets it; until
    // then the three calls do nothing.
    engine::WindowMouse* mouse = nullptr;
    void press(engine::Vec2 p) override {
        if (mouse) mouse->button(p.x, p.y, true);
    }
    void move(engine::Vec2 p) override {
        if (mouse) mouse->move(p.x, p.y);
    }
    void release(engine::Vec2 p) override {
        if (mouse) mouse->button(p.x, p.y, false);
    }
};

// Accepts a whole number from lo to hi. Since strtod reads it, "1e3" gives 1000, while "2.5",
// "12x" and an empty string are refused. out is written even when the result is false, so callers
// must test the result before using it.
bool parseCount(const std::string& value, double lo, double hi, double& out) {
    char* end = nullptr;
    out = std::strtod(value.c_str(), &end);
    return !value.empty() && *end == '\0' && std::isfinite(out) && out >= lo && out <= hi &&
           out == std::floor(out);
}

// Plays from the first scene with no window, prints the bot's summary and turns its final status
// into the exit status. errand may be null and stays owned by the caller.
int playHeadless(const PlayBotOptions& options, BotErrand* errand) {
    // The game's clock follows the simulated frames, as it would for a player: a level solved in a
    // few simulated seconds is not solved within one wall-clock second, whose second save the
    // once-a-second rule would drop.
    engine::ScopedManualClock clock(engine::WallClock::current().utcNow());
    HeadlessPlay play(options);
    play.bot().setErrand(errand);
    if (!play.start("Startup")) return 1;
    const PlayBot::Status status = play.run([&] {
        // Moves the manual clock by one frame's length, so that dates and times the game reads
        // keep step with the simulated frames however fast they run.
        clock->advance(play.driver().frameSeconds());
        return false;
    });
    std::printf("%s\n", play.bot().summary(play.wallSeconds()).c_str());
    return status == PlayBot::Status::Done ? 0 : 1;
}

}  // namespace

// Ends the backend client and then the in-process service before the program's statics go, on every way
// out of main: the client first, so that the service is not left waiting on its kept-alive connection.
struct BackendShutdown {
    ~BackendShutdown() {
        engine::Services::setBackend(nullptr);
        engine::EmbeddedBackend::stop();
    }
};

int main(int argc, char** argv) {
    // Declared first, so it is destroyed last: the bots, errands and drivers of the run are gone
    // before the backend is taken away from them.
    BackendShutdown backendShutdown;
    bool headless = false;
    // The default of one second serves headless runs; a window run looks at secondsGiven and
    // ignores this value when the option was not used.
    double seconds = 1;
    std::string scene = "Startup";
    std::string dataDir = defaultDataFolder();
    std::string authorSchedule;
    std::string resourcesDir;
    std::string shotsDir;
    bool secondsGiven = false;
    engine::WindowOptions window;
    // -1 means no play bot, while 0 is a bot that plays no levels and goes straight to its errand.
    // Tests for the bot must therefore compare with 0 and not look for a positive number.
    int playLevels = -1;
    PlayBotOptions botOptions;
    // Holds one errand at a time: --settings-tour, --open-pane, --sign-in and the leaderboard
    // options all write here, and the last one given replaces the others.
    std::unique_ptr<BotErrand> tour;
    std::unique_ptr<StoreBot> store;
    std::string backendAddress;
    std::unique_ptr<MosaicVisit> mosaicVisit;
    bool holdMosaic = false;
    std::unique_ptr<GalleryVisit> galleryVisit;
    std::string galleryHold;
    // Options are read left to right, and rules that involve two of them wait until after the
    // loop, so that their order on the command line does not matter. --help and --check-content
    // are the exceptions: they act and return as soon as they are reached.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help") {
            std::printf("%s%s", kUsage, engine::kWindowUsage);
            return 0;
        }
        // Each missing name goes to the error output and the count to the standard output. The
        // exit status is 0 when nothing is missing, so a build script can test it.
        if (arg == "--check-content") {
            registerGameComponents();
            const auto missing = contentcheck::run(contentcheck::defaultRoots());
            for (const auto& line : missing) std::fprintf(stderr, "missing: %s\n", line.c_str());
            std::printf("Content check: %zu missing.\n", missing.size());
            return missing.empty() ? 0 : 1;
        }
        std::string error;
        if (arg == "--headless") {
            headless = true;
        } else if (engine::parseWindowArgument(argc, argv, i, window, error)) {
            // The window parser claims an option as its own even when the value is bad, and leaves
            // the reason in error. It is asked before the branches below, so a name it claims does
            // not reach them.
            if (!error.empty()) return usageError(error);
        } else if (arg == "--leaderboard-tour" || arg == "--leaderboard-hold") {
            tour = std::make_unique<LeaderboardTour>(arg == "--leaderboard-hold");
        } else if (arg == "--backend") {
            if (i + 1 >= argc) return usageError("--backend needs an address (http://127.0.0.1:N)");
            backendAddress = argv[++i];
        } else if (arg == "--sign-in") {
            std::string hold, nickname;
            // The word after --sign-in is optional: it is taken unless it begins with a dash.
            // "--sign-in --headless" leaves hold empty and --headless for the next round, while
            // "--sign-in switch" consumes both.
            if (i + 1 < argc && argv[i + 1][0] != '-') hold = argv[++i];
            if (!SignInErrand::knownHold(hold))
                return usageError("--sign-in stays on chooser, switch, name or delete, or ends deleted");
            size_t account = 0;
            // Takes --account and --nickname pairs in either order, but just directly after
            // --sign-in; elsewhere they are unknown arguments. Each round moves i by two, and the
            // i + 2 test makes sure the value exists before it is read.
            for (; i + 2 < argc &&
                   (std::string(argv[i + 1]) == "--account" || std::string(argv[i + 1]) == "--nickname");
                 i += 2) {
                if (std::string(argv[i + 1]) == "--nickname")
                    nickname = argv[i + 2];
                else
                    account = static_cast<size_t>(std::strtoul(argv[i + 2], nullptr, 10));
            }
            tour = std::make_unique<SignInErrand>(hold, account, nickname);
        } else if (arg == "--settings-tour") {
            tour = std::make_unique<SettingsTour>();
        } else if (arg == "--open-pane") {
            // The count is tested first, so argv is not read past its last argument.
            if (i + 1 >= argc || !SettingsTour::knownPane(argv[i + 1]))
                return usageError("--open-pane needs settings, gameset, appearance, privacy or avatar");
            tour = std::make_unique<SettingsTour>(argv[++i]);
        } else if (arg == "--store") {
            std::string hold;
            if (i + 1 < argc && argv[i + 1][0] != '-') hold = argv[++i];
            if (!StoreBot::knownHold(hold)) return usageError("--store stays on pane, sheet or confirm");
            store = std::make_unique<StoreBot>(hold);
        } else if (arg == "--visit") {
            if (i + 1 >= argc) return usageError(arg + " needs daily, wheel or mosaic");
            // Gallery and mosaic visits are errand objects of their own and leave through
            // continue, before the text is stored in botOptions.visit, which is for errands that
            // ProgressionBot can parse.
            if (std::string(argv[i + 1]) == "gallery") {
                ++i;
                galleryVisit = std::make_unique<GalleryVisit>();
                // Raises just the unset -1, so "--play 3 --visit gallery" still plays three levels
                // before the visit. In the reverse order --play overwrites the 0, with the same
                // result.
                if (playLevels < 0) playLevels = 0;
                continue;
            }
            if (std::string(argv[i + 1]) == "mosaic") {
                ++i;
                mosaicVisit = std::make_unique<MosaicVisit>();
                if (playLevels < 0) playLevels = 0;
                continue;
            }
            botOptions.visit = argv[++i];
            if (ProgressionBot::parse(botOptions.visit) == ProgressionBot::Errand::None)
                return usageError("--visit needs daily or wheel");
            if (playLevels < 0) playLevels = 0;
        } else if (arg == "--play" || arg == "--seed") {
            if (i + 1 >= argc) return usageError(arg + " needs a value");
            double n = 0;
            if (arg == "--play") {
                if (!parseCount(argv[++i], 0, 100000, n))
                    return usageError("--play needs a number of levels");
                playLevels = static_cast<int>(n);
            } else {
                // Limits of this size are exact in a double, so the conversion to the 64-bit seed
                // loses nothing.
                if (!parseCount(argv[++i], 0, 4e9, n)) return usageError("--seed needs a whole number");
                botOptions.seed = static_cast<uint64_t>(n);
            }
        } else if (arg == "--shot-hold") {
            // A missing value becomes an empty string and ends in the same message as a bad one.
            // The string is kept in a local because end points into it.
            const std::string value = i + 1 < argc ? argv[++i] : "";
            char* end = nullptr;
            const double n = std::strtod(value.c_str(), &end);
            if (value.empty() || *end != '\0' || !std::isfinite(n) || n < 0 || n > 30)
                return usageError("--shot-hold needs a number of seconds up to 30");
            botOptions.firstDragHold = n;
            // The tutorial's drag hand shows a second and a half of every four: the picture waits for it.
            botOptions.firstDragReady = tutorialDragHandShown;
        } else if (arg == "--landmarks") {
            botOptions.landmarks.tour = true;
        } else if (arg == "--place-mosaic") {
            botOptions.placeMosaic = true;
        } else if (arg == "--hold") {
            const std::string what = i + 1 < argc ? argv[++i] : "";
            if (what == "card") {
                botOptions.landmarks.holdOnCard = true;
            } else if (what == "pane") {
                botOptions.landmarks.holdInPane = true;
            } else if (what == "mosaic") {
                // Just noted here, since --visit mosaic may come later on the line. After the loop
                // the visit is created again with the hold switched on.
                holdMosaic = true;
            } else if (GalleryVisit::knownHold(what)) {
                galleryHold = what;
            } else {
                return usageError("--hold needs card, pane, mosaic, gallery, zoom or paths");
            }
        } else if (arg == "--seconds" || arg == "--scene" || arg == "--data" ||
                   arg == "--author-tournament" || arg == "--scene-dir" || arg == "--resources" ||
                   arg == "--shots") {
            if (i + 1 >= argc) return usageError(arg + " needs a value");
            const std::string value = argv[++i];
            if (arg == "--scene") {
                scene = value;
                continue;
            }
            if (arg == "--data") {
                if (value.empty()) return usageError("--data needs a folder");
                dataDir = value;
                continue;
            }
            if (arg == "--author-tournament") {
                authorSchedule = value;
                continue;
            }
            if (arg == "--scene-dir") {
                auto dirs = engine::SceneLoader::searchDirs();
                // Put in front of the default folders. With "--scene-dir a --scene-dir b" the
                // search goes b, a, then the defaults.
                dirs.insert(dirs.begin(), value);
                engine::SceneLoader::setSearchDirs(dirs);
                continue;
            }
            if (arg == "--resources") {
                // Kept until prepareGameRun is done, because that sets the resource root to the
                // build's folder and would overwrite it.
                resourcesDir = value;
                continue;
            }
            if (arg == "--shots") {
                if (value.empty()) return usageError("--shots needs a folder");
                shotsDir = value;
                continue;
            }
            // Reached by --seconds alone: the other options of this group have left through
            // continue.
            secondsGiven = true;
            char* end = nullptr;
            seconds = std::strtod(value.c_str(), &end);
            if (value.empty() || *end != '\0' || !std::isfinite(seconds) || seconds < 0 || seconds > 86400)
                return usageError("--seconds needs a number from 0 to 86400");
        } else {
            return usageError("unknown argument " + arg);
        }
    }
    // From here on all options are known, so combinations can be judged. This check and the next
    // come before prepareGameRun, so a refused command line makes no data folder.
    if (headless && !window.screenshotFile.empty())
        return usageError("--screenshot needs the window: a headless run draws nothing");
    if (!shotsDir.empty() && (headless || playLevels < 0))
        return usageError("--shots needs --play in a window");
    if (!prepareGameRun(dataDir)) return 1;
    // Has to follow prepareGameRun, which loads the shipped settings; the command line then wins
    // over them for this run.
    if (!backendAddress.empty())
        engine::Settings::set(engine::EmbeddedBackend::kBaseUrlSetting, backendAddress);
    if (!resourcesDir.empty()) engine::Resources::setRoot(resourcesDir);
    // Authoring needs the folders and settings prepared above but no scene or bot, so it returns
    // before the errand checks.
    if (!authorSchedule.empty()) return runTournamentAuthoring(authorSchedule) ? 0 : 1;
    if (playLevels >= 0) {
        botOptions.levels = playLevels;
        // Seeds the engine's shared generator from the same number as the bot, so that a headless
        // game can be repeated with --seed. Runs without the bot leave the generator as it is.
        engine::Random::shared().seed(botOptions.seed);
    }
    if ((tour || store) && playLevels < 0)
        return usageError(
            "--settings-tour, --open-pane, --sign-in, --leaderboard-tour and --store go with --play");
    if (holdMosaic && !mosaicVisit) return usageError("--hold mosaic goes with --visit mosaic");
    if (mosaicVisit && (tour || store))
        return usageError("--visit mosaic and the other errands go one at a time");
    if (holdMosaic) mosaicVisit = std::make_unique<MosaicVisit>(true);
    // A plain pointer for the bot to use. The unique pointers above keep ownership and live until
    // main returns, which is after the bot's run.
    BotErrand* errand = tour.get();
    if (store) errand = store.get();
    if (mosaicVisit) errand = mosaicVisit.get();
    if (!galleryHold.empty() && !galleryVisit)
        return usageError("--hold " + galleryHold + " goes with --visit gallery");
    if (galleryVisit && (tour || store || mosaicVisit))
        return usageError("--visit gallery and the other errands go one at a time");
    // Created again with the stay the player of the options asked for; an empty galleryHold means
    // the visit goes through to its end.
    if (galleryVisit) errand = (galleryVisit = std::make_unique<GalleryVisit>(galleryHold)).get();
    // Headless play goes through its own loop with a manual clock. Past this line a headless run
    // has no bot.
    if (playLevels >= 0 && headless) return playHeadless(botOptions, errand);
    if (!headless) {
        // In a window, links open in the desktop's browser and mail program.
        engine::Services::set<engine::UrlOpener>(std::make_shared<engine::DesktopUrlOpener>());
        window.scene = scene;
        std::shared_ptr<MouseHand> hand;
        std::shared_ptr<PlayBot> bot;
        if (playLevels >= 0) {
            // The bot works its way in from the first scene, so a --scene option has no effect on
            // its run.
            window.scene = "Startup";
            hand = std::make_shared<MouseHand>();
            // Breaks a circle: the screenshot callback needs the bot, but the bot is constructed
            // from options that already hold the callback. The callback keeps this slot, which is
            // filled once the bot exists.
            auto botSlot = std::make_shared<PlayBot*>(nullptr);
            // Stays empty without --shots; the frame callback tests it before taking pictures.
            std::function<void(const std::string&)> shoot;
            if (!shotsDir.empty()) {
                std::error_code ec;
                std::filesystem::create_directories(shotsDir, ec);
                shoot = [botSlot](const std::string& file) {
                    // Runs later with the draw list of the pictured frame, so it takes its own
                    // copy of the file name and looks up the board then. With no board on screen
                    // it prints nothing.
                    engine::requestWindowShot(file, [file, botSlot](const engine::DrawList& list) {
                        const PlayboardController* view = *botSlot ? (*botSlot)->boardView() : nullptr;
                        if (!view) return;
                        std::printf("Shot %s\n%sEnd of shot\n", file.c_str(),
                                    describePlayScreenShot(list, *view).c_str());
                        // Flushed so that a program reading the output through a pipe gets the
                        // report while the game is still running.
                        std::fflush(stdout);
                    });
                };
                botOptions.whileFirstDrag = [shotsDir, shoot] {
                    char name[32];
                    // One more than the games already played, so the files count from 1: after two
                    // finished games the next picture is board-03.png.
                    std::snprintf(name, sizeof name, "/board-%02d.png", GameModel::localGamesPlayed() + 1);
                    shoot(shotsDir + name);
                };
            }
            bot = std::make_shared<PlayBot>(botOptions, *hand);
            *botSlot = bot.get();
            bot->setErrand(errand);
            // A screenshot of the settings waits for the bot to have its pane open.
            if (tour) window.screenshotReady = [t = tour.get()] { return t->finished(); };
            // Ready once the bot rests on the screen it was told to hold, or has finished when no
            // hold was asked for, so the picture comes in both cases.
            if (store) window.screenshotReady = [s = store.get()] { return s->holding() || s->finished(); };
            if (mosaicVisit)
                window.screenshotReady = [m = mosaicVisit.get()] { return m->holding() || m->finished(); };
            if (galleryVisit)
                window.screenshotReady = [g = galleryVisit.get()] { return g->holding() || g->finished(); };
            // Assigned after the errands' conditions and therefore replaces them when a landmark
            // hold is given too.
            if (botOptions.landmarks.holdOnCard || botOptions.landmarks.holdInPane)
                window.screenshotReady = [bot] { return bot->landmarks().holding(); };
            // --play 0 with a screenshot: the picture waits until the board is on screen, however slow
            // the start-up.
            if (botOptions.levels == 0 && botOptions.visit.empty() && !window.screenshotReady)
                window.screenshotReady = [] { return false; };
            // With --shots, the first frames after a solved board (the board leaving for the reward
            // sequence) are pictured too, every third frame.
            auto handOverFrame = std::make_shared<int>(-1);
            window.onFrame = [hand, bot, shoot, shotsDir,
                              handOverFrame](engine::WindowMouse& mouse) -> std::optional<int> {
                engine::Engine* engine = engine::Engine::current();
                // No value means carry on: until an engine exists there is nothing for the bot to
                // work on.
                if (!engine) return std::nullopt;
                // Set again before each bot step, because the hand passes its touches to this
                // mouse during bot->frame below.
                hand->mouse = &mouse;
                if (shoot) {
                    int& n = *handOverFrame;
                    // The first frame in the state turns -1 into 0, and leaving it goes back to
                    // -1, so the next solved board starts a fresh series.
                    n = GameModel::theUIState == UIController::UI_IN_WORDSCOUNT ? n + 1 : -1;
                    // Frames 0, 3, 6 and so on to 24 are pictured, nine per board, numbered 00 to
                    // 08 by n / 3.
                    if (n >= 0 && n <= 24 && n % 3 == 0) {
                        char name[40];
                        std::snprintf(name, sizeof name, "/handover-%02d-%02d.png",
                                      GameModel::localGamesPlayed(), n / 3);
                        shoot(shotsDir + name);
                    }
                }
                // Uses unscaled time, so the bot's waits do not stretch or stop when the game
                // changes its time scale.
                const PlayBot::Status s = bot->frame(*engine, engine::Time::unscaledDeltaTime());
                if (s == PlayBot::Status::Running) return std::nullopt;
                std::printf("%s\n", bot->summary(engine::Time::realtimeSinceStartup()).c_str());
                std::fflush(stdout);
                // A value returned here ends the run and becomes the exit status: 0 when the bot
                // finished, 1 for the other ways it can stop.
                return s == PlayBot::Status::Done ? 0 : 1;
            };
        }
        // Without the option the window stays open until it is closed or the bot ends the run.
        if (secondsGiven) window.seconds = seconds;
        // Every change is saved when it happens, so closing the window has nothing left to save.
        window.onQuit = [] {};
        return engine::runWindowed(window);
    }

    // What remains is a headless run without the bot: load one scene, step it for the given time
    // and report what it holds.
    engine::HeadlessDriver driver;
    // Each frame waits for what it asked for, so that a run goes the same way on any machine however
    // fast its frames are.
    driver.setWaitForBackground(true);
    if (!driver.loadScene(scene)) return 1;
    int frames = 0;
    // The time is worked out from the frame count instead of being summed, so rounding errors do
    // not pile up. At 1/60 s a frame, half a second is 30 frames; 0 seconds runs none, yet the
    // scene is still loaded and counted.
    for (; frames * driver.frameSeconds() < seconds; ++frames) driver.advanceFrames(1);
    size_t objects = 0;
    for (auto& r : driver.engine().activeScene().roots()) objects += countObjects(*r);
    char line[160];
    // snprintf cuts the text to the buffer, so a very long scene name shortens the line and does
    // not overrun it.
    std::snprintf(line, sizeof line, "Ran scene \"%s\" for %d frames (%.2f s), %zu objects.",
                  driver.engine().activeScene().name().c_str(), frames, frames * driver.frameSeconds(),
                  objects);
    engine::Log::info(line);
    return 0;
}
