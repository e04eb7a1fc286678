// The daily calendar and the reward wheel in a real window under a virtual display, phone and tablet
// shape: a returning player's record, the play bot's errand to the screen, a screenshot and its pixels.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/sdl/ProgramRun.h"
#include "storage/RecordJson.h"
#include "support/GameTestFixture.h"

namespace {

using testing_support::haveXvfb;
using testing_support::ProgramRun;

struct Rgb {
    int r = 0, g = 0, b = 0;
};
int distance(Rgb a, Rgb b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

struct Shape {
    const char* name;
    int width, height;
    const char* flag;
};
const Shape kShapes[] = {{"phone", 384, 832, ""}, {"tablet", 600, 800, " --tablet"}};

class ProgressionWindowTest : public GameTest {
  protected:
    void SetUp() override {
        if (!haveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
        GameTest::SetUp();
        engine::Settings::loadShipped();
    }

    // A returning player with 20 games and every tutorial seen; `edit` sets the rest.
    void returningPlayer(const std::function<void(Prefs&)>& edit) {
        Prefs p;
        p.pbrd.clear();
        p.pDone = true;
        p.obFlag = (1 << GameModel::OB_NIL) - 1;
        p.wni = GameModel::whatsNewIndex;
        const std::time_t now = std::time(nullptr);
        std::tm tm{};
        localtime_r(&now, &tm);
        p.dpMon = tm.tm_mon + 1;
        // Today's daily puzzle and prize are drawn already (days counted from 2021-01-01, local time).
        p.dpDay = p.ddDay = static_cast<int32_t>((now + tm.tm_gmtoff - 1609459200) / 86400);
        edit(p);
        GameScores s;
        s.local.tgp = 20;
        s.local.twf = 80;
        s.local.gps = 300;
        writeFile(GameModel::kPrefsV2File, sealed(recordjson::toJsonText(p)));
        writeFile(GameModel::kScoresV2File, sealed(recordjson::toJsonText(s)));
    }

    // One window run: a shape, the bot's errand, when to take the screenshot and where to write it.
    struct Job {
        Shape shape;
        std::string visit;
        double after = 0;
        std::string shot;
        ProgramRun result;
        int moment = 0;
    };
    // Runs the jobs side by side, each in a window of its shape on a copy of the test's data folder.
    void runAll(std::vector<Job>& jobs) {
        std::vector<FILE*> pipes;
        for (size_t i = 0; i < jobs.size(); ++i) {
            const std::filesystem::path data = dir_ / ("run" + std::to_string(i));
            std::filesystem::remove_all(data);
            std::filesystem::create_directories(data);
            for (const char* f : {GameModel::kPrefsV2File, GameModel::kScoresV2File})
                std::filesystem::copy_file(dir_ / std::string(f).substr(1), data / std::string(f).substr(1));
            char at[32];
            std::snprintf(at, sizeof at, "%.2f", jobs[i].after);
            const Job& j = jobs[i];
            const std::string cmd = "env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy xvfb-run -a '" +
                                    std::string(VANTORIL_BINARY) + "' --window " +
                                    std::to_string(j.shape.width) + "x" + std::to_string(j.shape.height) +
                                    j.shape.flag + " --data '" + data.string() + "' --visit " + j.visit +
                                    " --screenshot '" + j.shot + "' --after " + at + " 2>&1";
            pipes.push_back(popen(cmd.c_str(), "r"));
        }
        for (size_t i = 0; i < jobs.size(); ++i) {
            if (!pipes[i]) continue;
            char buf[512];
            while (size_t n = fread(buf, 1, sizeof buf, pipes[i])) jobs[i].result.output.append(buf, n);
            const int status = pclose(pipes[i]);
            jobs[i].result.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
    }
    std::string shotPath(const std::string& name) {
        // VANTORIL_SHOT_DIR keeps the screenshots for a look.
        if (const char* keep = std::getenv("VANTORIL_SHOT_DIR"))
            return std::string(keep) + "/" + name + ".png";
        return (dir_ / (name + ".png")).string();
    }

    // "Title: path@x,y ..." printed by the bot: screen points from the lower-left, by path.
    static std::map<std::string, std::pair<int, int>> points(const std::string& output,
                                                             const std::string& title) {
        std::map<std::string, std::pair<int, int>> out;
        const size_t at = output.find(title);
        if (at == std::string::npos) return out;
        std::istringstream line(output.substr(at + title.size(), output.find('\n', at) - at - title.size()));
        for (std::string item; line >> item;) {
            const size_t a = item.find('@');
            int x = 0, y = 0;
            if (a != std::string::npos && std::sscanf(item.c_str() + a + 1, "%d,%d", &x, &y) == 2)
                out[item.substr(0, a)] = {x, y};
        }
        return out;
    }
    // The colours of a screenshot at points given from the lower-left.
    static std::map<std::string, Rgb> colours(const std::string& shot, int height,
                                              const std::map<std::string, std::pair<int, int>>& at) {
        std::string args;
        std::map<std::string, std::string> byPoint;
        for (const auto& [name, p] : at) {
            const std::string q = std::to_string(p.first) + "," + std::to_string(height - p.second);
            args += " " + q;
            byPoint[q] = name;
        }
        const ProgramRun probe =
            testing_support::run("'" + std::string(VANTORIL_BINARY) + "' --pixels '" + shot + "'" + args);
        std::map<std::string, Rgb> out;
        std::istringstream seen(probe.output);
        for (std::string p, hex; seen >> p >> hex;)
            if (byPoint.count(p) && hex.size() == 7)
                out[byPoint[p]] = {std::stoi(hex.substr(1, 2), nullptr, 16),
                                   std::stoi(hex.substr(3, 2), nullptr, 16),
                                   std::stoi(hex.substr(5, 2), nullptr, 16)};
        return out;
    }
};

TEST_F(ProgressionWindowTest, TheCalendarAtTwelveSolvesAndPastTheLastAvatarsInBothShapes) {
    struct Case {
        const char* name;
        int32_t solves, avs;
    } cases[] = {{"calendar12", 12, 0}, {"calendar0-avs50", 0, 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        returningPlayer([&](Prefs& p) {
            p.dpSlv = c.solves;
            p.dpFlg = 3;  // today's puzzle solved: the daily button opens the calendar
            p.dpAvS = c.avs;
        });
        std::vector<Job> jobs;
        for (const Shape& shape : kShapes)
            jobs.push_back({shape, "daily", 11, shotPath(std::string(c.name) + "-" + shape.name), {}, 0});
        runAll(jobs);
        // A busy machine may start too slowly for the calendar to be up at 11 s: those runs again, later.
        std::vector<Job> late;
        for (Job& j : jobs)
            if (j.result.output.find("Calendar on screen:") == std::string::npos) {
                j.after += 5;
                j.result = {};
                late.push_back(j);
            }
        if (!late.empty()) {
            runAll(late);
            for (Job& j : late)
                for (Job& k : jobs)
                    if (k.shot == j.shot) k = j;
        }
        for (Job& j : jobs) {
            SCOPED_TRACE(j.shape.name);
            ASSERT_NE(j.result.output.find("Screenshot written"), std::string::npos) << j.result.output;
            auto at = points(j.result.output, "Calendar on screen:");
            ASSERT_EQ(at.count("Series0/Check0"), 1u) << j.result.output;
            for (const auto& [name, p] : at) {
                EXPECT_GT(p.first, 0) << name;
                EXPECT_LT(p.first, j.shape.width) << name;
                EXPECT_GT(p.second, 0) << name;
                EXPECT_LT(p.second, j.shape.height) << name;
            }
            const auto col = colours(j.shot, j.shape.height, at);
            if (c.avs == 0) {
                // Solved, open in the current series, open in a later one: three looks.
                EXPECT_GT(distance(col.at("Series0/Check0"), col.at("Series2/Check12")), 40);
                EXPECT_GT(distance(col.at("Series2/Check12"), col.at("Series3/Check25")), 40);
            } else {
                // Series 2 stands for a wheel: the frame's colour does not show where it is drawn.
                EXPECT_GT(distance(col.at("Series2/Wheel"), col.at("Month")), 40);
            }
        }
    }
}

TEST_F(ProgressionWindowTest, TheWheelAtRestMidSpinAndShowingItsPrizeInBothShapes) {
    // When each moment comes, after the wheel opens: the bot looks 3 s, touches for half a second,
    // stops the spin 3 s later; the prize shows a second after the stop.
    struct Moment {
        const char* name;
        double from, to;
    } moments[] = {{"rest", 0.8, 3.2}, {"spin", 4.2, 6.8}, {"prize", 8.7, 10.8}};
    returningPlayer([](Prefs& p) {
        p.dpFlg = 3;
        p.ddItem = 31;
        p.ddQuant = 50;
    });
    // The wheel opens about this long after the program starts; a run that missed its moment is
    // taken again with the opening time it reported.
    double opens = 3.0;
    std::vector<Job> jobs;
    for (const Shape& shape : kShapes)
        for (const Moment& m : moments)
            jobs.push_back({shape,
                            "wheel",
                            opens + (m.from + m.to) / 2,
                            shotPath(std::string("wheel-") + m.name + "-" + shape.name),
                            {}});
    for (int attempt = 0; attempt < 3 && !jobs.empty(); ++attempt) {
        runAll(jobs);
        std::vector<Job> again;
        for (Job& j : jobs) {
            const Moment& m = moments[j.moment];
            SCOPED_TRACE(std::string(j.shape.name) + " " + m.name);
            ASSERT_NE(j.result.output.find("Screenshot written"), std::string::npos) << j.result.output;
            const size_t at = j.result.output.find("Wheel on screen at ");
            double t = -1, opened = j.after;
            if (at != std::string::npos) {
                opened = std::atof(j.result.output.c_str() + at + 19);
                EXPECT_EQ(points(j.result.output.substr(at), "s:").size(), 3u) << j.result.output;
                t = j.after - opened;
            }
            if (t >= m.from && t <= m.to) continue;
            // Too early or too late on a busy machine: again, at the moment the run reported.
            ASSERT_LT(attempt, 2) << "the screenshot missed its moment three times\n" << j.result.output;
            j.after = at == std::string::npos ? j.after + 4 : opened + (m.from + m.to) / 2;
            j.result = {};
            again.push_back(j);
        }
        jobs = again;
    }
}

}  // namespace
