// Key-frame animation: curves, clips on named properties, the clip player and the animator's parameters.
#pragma once

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Component.h"

namespace engine {

class GameObject;

// One key: the value at a time and the slopes (value per second) arriving and leaving.
// Flat keys (both slopes 0) are what the game builds; an infinite slope holds the value until the next key.
struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;
};

// A cubic Hermite curve through its keys; before the first key and after the last it holds their values.
class AnimationCurve {
  public:
    AnimationCurve() = default;
    // The keys are copied and sorted by time, so a caller may refill its key buffer at once.
    explicit AnimationCurve(std::vector<Keyframe> keys);
    AnimationCurve(std::initializer_list<Keyframe> keys) : AnimationCurve(std::vector<Keyframe>(keys)) {}

    float evaluate(float time) const;
    // Adds a key, replacing one at the same time.
    void addKey(Keyframe key);
    const std::vector<Keyframe>& keys() const { return keys_; }
    bool empty() const { return keys_.empty(); }
    float startTime() const { return keys_.empty() ? 0 : keys_.front().time; }
    float endTime() const { return keys_.empty() ? 0 : keys_.back().time; }

  private:
    std::vector<Keyframe> keys_;
};

enum class WrapMode { Once, Loop, PingPong, ClampForever };

// What a curve drives. Property names in clips:
//   localPosition.x|y|z, localScale.x|y|z, localRotation.z (or localEulerAngles.z), in degrees;
//   color.r|g|b|a (or m_Color.*) of the object's Image, Text or SpriteRenderer;
//   faceColor.r|g|b|a and outlineColor.r|g|b|a of its Text;
//   material.<name>: a material float of its Image, Text or SpriteRenderer ("material._Border");
//   fillAmount of its Image; alpha of its CanvasGroup;
//   anchoredPosition.x|y and sizeDelta.x|y of its interface rect;
//   active (or m_IsActive): the object is active while the value is at least 0.5.
enum class AnimatedProperty {
    PositionX,
    PositionY,
    PositionZ,
    ScaleX,
    ScaleY,
    ScaleZ,
    RotationZ,
    ColorR,
    ColorG,
    ColorB,
    ColorA,
    FaceColorR,
    FaceColorG,
    FaceColorB,
    FaceColorA,
    OutlineColorR,
    OutlineColorG,
    OutlineColorB,
    OutlineColorA,
    MaterialFloat,
    FillAmount,
    GroupAlpha,
    AnchoredX,
    AnchoredY,
    SizeX,
    SizeY,
    Active
};

struct CurveBinding {
    std::string path;      // child path under the animated object; empty for the object itself
    std::string property;  // as written
    AnimatedProperty target = AnimatedProperty::PositionX;
    std::string materialName;  // for material floats
    AnimationCurve curve;
};

// A call a clip makes to its object's components when its time passes (a chest frame change).
struct AnimationEvent {
    float time = 0;
    std::string functionName;
    int intParameter = 0;
    float floatParameter = 0;
    std::string stringParameter;
};

// Components that take a clip's events implement this.
class AnimationEventReceiver {
  public:
    virtual ~AnimationEventReceiver() = default;
    virtual void onAnimationEvent(const AnimationEvent& event) = 0;
};

class AnimationClip {
  public:
    AnimationClip() = default;
    explicit AnimationClip(std::string clipName) : name(std::move(clipName)) {}

    std::string name;
    WrapMode wrapMode = WrapMode::Once;

    // Binds a curve to a property of the object at `path`, replacing a curve on the same pair.
    // False (and logged) for a property name the engine does not know.
    bool setCurve(std::string path, std::string_view property, AnimationCurve curve);
    void addEvent(AnimationEvent event);
    void clearCurves() { curves_.clear(); }

    const std::vector<CurveBinding>& curves() const { return curves_; }
    const std::vector<AnimationEvent>& events() const { return events_; }
    // The latest key or event time.
    float length() const { return length_; }

    // Sets every bound property of `root` and its children to the curves' values at `time`
    // (clip time, no wrapping). Missing children or components are skipped.
    void sample(GameObject& root, float time) const;
    // Clip time for a playing time under this clip's wrap mode.
    float wrapTime(float time) const;

    // Parses a property name; false when it is unknown.
    static bool parseProperty(std::string_view property, AnimatedProperty& target, std::string& materialName);

  private:
    void updateLength();
    std::vector<CurveBinding> curves_;
    std::vector<AnimationEvent> events_;
    float length_ = 0;
};

// Reads one clip from scene-file JSON:
// {"name": n, "wrapMode": "once|loop|pingPong|clampForever",
//  "curves": [{"path": "", "property": "localScale.x", "keys": [[t, v], [t, v, in, out], ...]}],
//  "events": [{"time": t, "function": f, "int": i, "float": x, "string": s}]}
// On a bad field returns nullptr with the reason in `error`.
std::shared_ptr<AnimationClip> readClip(const nlohmann::json& j, std::string& error);

// Plays named clips on its object. One clip plays at a time (playing another stops the first).
// Its frame step is update(dt); disabling the component or its object stops the clip where it is.
class Animation : public Behaviour<Animation> {
  public:
    struct State {
        std::shared_ptr<AnimationClip> clip;
        float time = 0;
        float speed = 1;
        WrapMode wrapMode = WrapMode::Once;
    };

    const char* typeName() const override { return "Animation"; }
    bool readFields(ComponentFields& fields) override;
    void onEnable() override;
    void onDisable() override { stop(); }
    // Frame step: advances the playing clip by dt x speed, applies it and fires its events.
    void update(float dt) override;

    // Adds a clip under `name`, replacing (and stopping) a clip of that name.
    void addClip(std::shared_ptr<AnimationClip> clip, const std::string& name);
    void addClip(AnimationClip clip, const std::string& name);
    void removeClip(const std::string& name);
    AnimationClip* getClip(const std::string& name) const;
    State* state(const std::string& name);
    size_t clipCount() const { return states_.size(); }

    // Starts a clip from its beginning (the default clip without a name), applying its first frame at once.
    // False when there is no such clip or the component is not active and enabled.
    bool play(const std::string& name);
    bool play();
    void stop();
    void stop(const std::string& name);
    bool isPlaying() const { return !playing_.empty(); }
    bool isPlaying(const std::string& name) const { return playing_ == name && !name.empty(); }
    const std::string& playingClip() const { return playing_; }
    // Puts every clip back to time 0 (or one by name) without applying anything.
    void rewind();
    void rewind(const std::string& name);
    // Applies the playing clip (or, when none plays, the last one played) at its current time.
    void sample();
    // Applies a clip at a given time without playing it (tests, scrubbing).
    bool sampleAt(const std::string& name, float time);

    float speed = 1;
    bool playAutomatically = true;
    std::string defaultClip;

  private:
    void fireEvents(AnimationClip& clip, float from, float to, bool includeFrom);
    std::map<std::string, State> states_;
    std::string playing_;
    std::string lastPlayed_;
    bool freshStart_ = false;
};

// Drives a small state table from parameters the game sets (bools, triggers, ints, floats).
// Entering a state plays its clip on the object's Animation component when there is one.
// Setting a parameter the table does not declare creates it.
class Animator : public Behaviour<Animator> {
  public:
    enum class ParamType { Bool, Trigger, Int, Float };
    struct Condition {
        enum class Mode { If, IfNot, Greater, Less, Equals, NotEqual };
        std::string parameter;
        Mode mode = Mode::If;
        float threshold = 0;
    };
    struct Transition {
        std::string from;  // empty: from any state
        std::string to;
        std::vector<Condition> conditions;
    };
    struct StateInfo {
        std::string name;
        std::string clip;
    };

    const char* typeName() const override { return "Animator"; }
    bool readFields(ComponentFields& fields) override;
    void onEnable() override;
    // Frame step: takes the first transition whose conditions hold, consuming the triggers it used.
    void update(float dt) override;

    void setBool(const std::string& name, bool v);
    bool getBool(const std::string& name) const;
    void setTrigger(const std::string& name);
    void resetTrigger(const std::string& name);
    // Whether a trigger is set and not yet consumed.
    bool isTriggerSet(const std::string& name) const;
    void setInteger(const std::string& name, int v);
    int getInteger(const std::string& name) const;
    void setFloat(const std::string& name, float v);
    float getFloat(const std::string& name) const;
    bool hasParameter(const std::string& name) const { return params_.count(name) > 0; }

    void addParameter(const std::string& name, ParamType type, float value = 0);
    void addState(StateInfo state);
    void addTransition(Transition t);
    void setDefaultState(std::string name) { defaultState_ = std::move(name); }
    // Moves to a state now (playing its clip).
    void play(const std::string& stateName);
    const std::string& currentState() const { return current_; }

  private:
    struct Param {
        ParamType type = ParamType::Bool;
        float value = 0;
    };
    void set(const std::string& name, ParamType type, float v);
    bool holds(const Condition& c) const;
    void enter(const std::string& stateName);
    std::map<std::string, Param> params_;
    std::vector<StateInfo> states_;
    std::vector<Transition> transitions_;
    std::string defaultState_;
    std::string current_;
};

}  // namespace engine
