// Sound sources tell the back end's output when to start, stop and pause, including when they go away.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/Audio.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"

namespace {

using engine::AudioSource;

// Writes down what the output is told, naming sources by their clip.
class RecordingOutput : public engine::AudioOutput {
  public:
    // Calls are kept in the order they arrive, so a test can compare the whole sequence or just
    // look at the last entry.
    std::vector<std::string> heard;
    // Addresses tell apart sources that share a clip. Once a source is destroyed its entry may
    // still be compared but no longer followed.
    std::vector<const AudioSource*> stopped;
    void play(const AudioSource& s) override { heard.push_back("play " + s.clip()); }
    void playOneShot(const AudioSource&, const std::string& clip, float scale) override {
        // to_string(0.5f) gives "0.500000" and the first three characters leave "0.5", so scales
        // in these tests should have one decimal.
        heard.push_back("oneShot " + clip + " " + std::to_string(scale).substr(0, 3));
    }
    void stop(const AudioSource& s) override {
        heard.push_back("stop " + s.clip());
        stopped.push_back(&s);
    }
    void pause(const AudioSource& s, bool paused) override {
        heard.push_back((paused ? "pause " : "resume ") + s.clip());
    }
};

class AudioOutputTest : public ::testing::Test {
  protected:
    RecordingOutput output;
    engine::Scene scene;
    // The output is one static pointer shared by every source, and it points into this fixture.
    // TearDown clears it before the scene and the recorder are destroyed.
    void SetUp() override { AudioSource::setOutput(&output); }
    void TearDown() override { AudioSource::setOutput(nullptr); }
    AudioSource* source(const std::string& clip, bool playOnAwake = false) {
        auto* go = scene.createRoot(clip);
        auto* s = go->addComponent<AudioSource>();
        s->playOnAwake = playOnAwake;
        s->setClip(clip);
        return s;
    }
};

TEST_F(AudioOutputTest, PlayDelayedStartsPausesAndOneShotsReachTheOutput) {
    auto* swap = source("SFX/Swap");
    swap->play();
    swap->pause();
    // A second pause while already paused is not passed on: the expected list holds a single
    // "pause".
    swap->pause();
    swap->unPause();
    swap->playOneShot("SFX/Click", 0.5f);
    swap->playDelayed(0.3f);
    // 0.2 of the 0.3 seconds have gone by, so no "play" is heard yet; the next 0.2 brings the
    // total to 0.4 and starts the clip.
    swap->update(0.2f);
    EXPECT_EQ(output.heard.back(), "stop SFX/Swap") << "a delayed start silences the source until it is due";
    swap->update(0.2f);
    swap->stop();
    EXPECT_EQ(output.heard, (std::vector<std::string>{"play SFX/Swap", "pause SFX/Swap", "resume SFX/Swap",
                                                      "oneShot SFX/Click 0.5", "stop SFX/Swap",
                                                      "play SFX/Swap", "stop SFX/Swap"}));
}

TEST_F(AudioOutputTest, ASourceSwitchedOffOrDestroyedWhilePlayingIsSilencedBeforeItGoes) {
    auto* music = source("Music/Theme3");
    music->play();
    music->gameObject()->setActive(false);
    EXPECT_EQ(output.heard.back(), "stop Music/Theme3");

    auto* word = source("SFX/WordFound");
    word->play();
    const AudioSource* gone = word;
    // Forgets the stop of the music above, so that only the destruction below can satisfy the
    // checks.
    output.stopped.clear();
    // detachRoot hands over ownership, so the reset on the next line is what destroys the object
    // and its source.
    auto root = scene.detachRoot(word->gameObject());
    root.reset();
    ASSERT_FALSE(output.stopped.empty());
    EXPECT_EQ(output.stopped.back(), gone) << "the output forgets the source before its memory goes";
}

}  // namespace
