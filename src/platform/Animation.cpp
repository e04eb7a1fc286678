// Key-frame curves, clips, the clip player and the animator's parameters.
#include "platform/Animation.h"

#include <algorithm>
#include <cmath>

#include "platform/ComponentFields.h"
#include "platform/GameObject.h"
#include "platform/Graphics.h"
#include "platform/Log.h"
#include "platform/UiLayout.h"

namespace engine {
namespace {

// Turns key-framed curves into changes on game objects, and picks which clip runs from named
// parameters. Clips come from JSON through readClip or are built in code; each curve names a child
// path and a property, which sampling resolves and writes through apply. Animation keeps clips by
// name, advances the one that is playing in update, samples it and then fires the events whose
// times were passed. Animator sits above it: its update tests transitions against the parameters,
// and entering a state plays that state's clip on the Animation of the same object.
struct PropertyName {
    const char* name;
    AnimatedProperty target;
};

// Maps the property spellings of clip data to targets. Several spellings may share one target, as
// "color.r" and "m_Color.r" do. The "material." properties are not listed, because parseProperty
// handles them by prefix.
constexpr PropertyName kProperties[] = {
    {"localPosition.x", AnimatedProperty::PositionX},
    {"localPosition.y", AnimatedProperty::PositionY},
    {"localPosition.z", AnimatedProperty::PositionZ},
    {"localScale.x", AnimatedProperty::ScaleX},
    {"localScale.y", AnimatedProperty::ScaleY},
    {"localScale.z", AnimatedProperty::ScaleZ},
    {"localRotation.z", AnimatedProperty::RotationZ},
    {"localEulerAngles.z", AnimatedProperty::RotationZ},
    {"color.r", AnimatedProperty::ColorR},
    {"color.g", AnimatedProperty::ColorG},
    {"color.b", AnimatedProperty::ColorB},
    {"color.a", AnimatedProperty::ColorA},
    {"m_Color.r", AnimatedProperty::ColorR},
    {"m_Color.g", AnimatedProperty::ColorG},
    {"m_Color.b", AnimatedProperty::ColorB},
    {"m_Color.a", AnimatedProperty::ColorA},
    {"faceColor.r", AnimatedProperty::FaceColorR},
    {"faceColor.g", AnimatedProperty::FaceColorG},
    {"faceColor.b", AnimatedProperty::FaceColorB},
    {"faceColor.a", AnimatedProperty::FaceColorA},
    {"outlineColor.r", AnimatedProperty::OutlineColorR},
    {"outlineColor.g", AnimatedProperty::OutlineColorG},
    {"outlineColor.b", AnimatedProperty::OutlineColorB},
    {"outlineColor.a", AnimatedProperty::OutlineColorA},
    {"fillAmount", AnimatedProperty::FillAmount},
    {"alpha", AnimatedProperty::GroupAlpha},
    {"anchoredPosition.x", AnimatedProperty::AnchoredX},
    {"anchoredPosition.y", AnimatedProperty::AnchoredY},
    {"sizeDelta.x", AnimatedProperty::SizeX},
    {"sizeDelta.y", AnimatedProperty::SizeY},
    {"active", AnimatedProperty::Active},
    {"m_IsActive", AnimatedProperty::Active},
};

// Channels 0, 1 and 2 are red, green and blue; anything else, in practice 3, is alpha.
void setChannel(Color& c, int channel, float v) {
    switch (channel) {
        case 0:
            c.r = v;
            break;
        case 1:
            c.g = v;
            break;
        case 2:
            c.b = v;
            break;
        default:
            c.a = v;
            break;
    }
}

// Points into the component itself, so the result is for immediate use. A Graphic is preferred to
// a SpriteRenderer; null means the object has neither, and apply then skips the write.
Color* colorOf(GameObject& go) {
    if (auto* g = go.getComponent<Graphic>()) return &g->color;
    if (auto* s = go.getComponent<SpriteRenderer>()) return &s->color;
    return nullptr;
}

// Looks in the same order as colorOf, so colour and material values go to the same component.
MaterialParams* materialOf(GameObject& go) {
    if (auto* g = go.getComponent<Graphic>()) return &g->material;
    if (auto* s = go.getComponent<SpriteRenderer>()) return &s->material;
    return nullptr;
}

// Writes one curve value to the object. Where the needed component is looked up and missing, the
// value is dropped without a message, so a clip can run on objects that have only some of its
// targets.
void apply(GameObject& go, const CurveBinding& b, float v) {
    auto& t = go.transform();
    const int base = static_cast<int>(b.target);
    switch (b.target) {
        case AnimatedProperty::PositionX:
            t.localPosition.x = v;
            break;
        case AnimatedProperty::PositionY:
            t.localPosition.y = v;
            break;
        case AnimatedProperty::PositionZ:
            t.localPosition.z = v;
            break;
        case AnimatedProperty::ScaleX:
            t.localScale.x = v;
            break;
        case AnimatedProperty::ScaleY:
            t.localScale.y = v;
            break;
        case AnimatedProperty::ScaleZ:
            t.localScale.z = v;
            break;
        case AnimatedProperty::RotationZ:
            t.localRotationZ = v;
            break;
        case AnimatedProperty::ColorR:
        case AnimatedProperty::ColorG:
        case AnimatedProperty::ColorB:
        case AnimatedProperty::ColorA:
            // The channel is the distance from the red entry: ColorB minus ColorR is 2, which is
            // blue. The four entries of each colour group must therefore stay adjacent and in r,
            // g, b, a order in the enum; the same holds for the face and outline groups.
            if (Color* c = colorOf(go)) setChannel(*c, base - static_cast<int>(AnimatedProperty::ColorR), v);
            break;
        case AnimatedProperty::FaceColorR:
        case AnimatedProperty::FaceColorG:
        case AnimatedProperty::FaceColorB:
        case AnimatedProperty::FaceColorA:
            if (auto* txt = go.getComponent<Text>())
                setChannel(txt->faceColor, base - static_cast<int>(AnimatedProperty::FaceColorR), v);
            break;
        case AnimatedProperty::OutlineColorR:
        case AnimatedProperty::OutlineColorG:
        case AnimatedProperty::OutlineColorB:
        case AnimatedProperty::OutlineColorA:
            if (auto* txt = go.getComponent<Text>())
                setChannel(txt->outlineColor, base - static_cast<int>(AnimatedProperty::OutlineColorR), v);
            break;
        case AnimatedProperty::MaterialFloat:
            if (auto* m = materialOf(go)) m->setFloat(b.materialName, v);
            break;
        case AnimatedProperty::FillAmount:
            if (auto* img = go.getComponent<Image>()) img->setFillAmount(v);
            break;
        case AnimatedProperty::GroupAlpha:
            if (auto* g = go.getComponent<CanvasGroup>()) g->alpha = v;
            break;
        case AnimatedProperty::AnchoredX:
            go.rect().anchoredPosition.x = v;
            break;
        case AnimatedProperty::AnchoredY:
            go.rect().anchoredPosition.y = v;
            break;
        case AnimatedProperty::SizeX:
            go.rect().sizeDelta.x = v;
            break;
        case AnimatedProperty::SizeY:
            go.rect().sizeDelta.y = v;
            break;
        case AnimatedProperty::Active:
            // Curves carry floats, so the switch sits at one half: 0.5 turns the object on, 0.49
            // turns it off. This can disable the very object being animated, which
            // Animation::update checks for after sampling.
            go.setActive(v >= 0.5f);
            break;
    }
}

// The type is tested first because get<double> throws on a value that is not a number.
bool finiteNumber(const nlohmann::json& j) {
    return j.is_number() && std::isfinite(j.get<double>());
}

// An unknown name returns false and leaves out as it was; "clamp" is accepted as a second spelling
// of "clampForever".
bool readWrapMode(const std::string& name, WrapMode& out) {
    if (name == "once") {
        out = WrapMode::Once;
    } else if (name == "loop") {
        out = WrapMode::Loop;
    } else if (name == "pingPong") {
        out = WrapMode::PingPong;
    } else if (name == "clampForever" || name == "clamp") {
        out = WrapMode::ClampForever;
    } else {
        return false;
    }
    return true;
}

}  // namespace

// --- AnimationCurve ---

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
    // The lookups in evaluate and addKey are binary searches and need keys in time order. The
    // stable sort keeps keys with equal times in the order given, which decides the values on the
    // two sides of a jump.
    std::stable_sort(keys_.begin(), keys_.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

// Inserts in time order, so no new sort is needed. A key at exactly the same time is replaced, not
// doubled.
void AnimationCurve::addKey(Keyframe key) {
    auto it = std::lower_bound(keys_.begin(), keys_.end(), key.time,
                               [](const Keyframe& k, float t) { return k.time < t; });
    if (it != keys_.end() && it->time == key.time) {
        *it = key;
    } else {
        keys_.insert(it, key);
    }
}

// Holds the first value before the first key and the last value after the last key, and blends
// with a cubic Hermite curve in between. A curve without keys gives 0.
float AnimationCurve::evaluate(float time) const {
    if (keys_.empty()) return 0;
    if (time <= keys_.front().time) return keys_.front().value;
    if (time >= keys_.back().time) return keys_.back().value;
    // upper_bound finds the first key later than time. The two end checks above guarantee that it
    // exists and has a key before it, so hi - 1 is valid. With several keys at one time, k0 is the
    // last of them.
    auto hi = std::upper_bound(keys_.begin(), keys_.end(), time,
                               [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& k1 = *hi;
    const Keyframe& k0 = *(hi - 1);
    const float dt = k1.time - k0.time;
    if (dt <= 0) return k1.value;
    // An infinite tangent on either side of the segment marks a step: the earlier value is held
    // until the next key's time, and no infinity enters the formula below.
    if (!std::isfinite(k0.outTangent) || !std::isfinite(k1.inTangent)) return k0.value;
    const float s = (time - k0.time) / dt;
    const float s2 = s * s, s3 = s2 * s;
    const float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
    // Tangents are slopes per second while s runs from 0 to 1, hence the factor dt. From value 0
    // at time 0 to 10 at time 1 with zero tangents, time 0.25 gives h01 = 0.15625 and a result of
    // 1.5625.
    return h00 * k0.value + h10 * k0.outTangent * dt + h01 * k1.value + h11 * k1.inTangent * dt;
}

// --- AnimationClip ---

bool AnimationClip::parseProperty(std::string_view property, AnimatedProperty& target,
                                  std::string& materialName) {
    constexpr std::string_view kMaterial = "material.";
    // The prefix needs a name behind it: "material.glow" yields "glow", while "material." alone
    // falls through to the table and is not found there.
    if (property.substr(0, kMaterial.size()) == kMaterial && property.size() > kMaterial.size()) {
        target = AnimatedProperty::MaterialFloat;
        materialName = std::string(property.substr(kMaterial.size()));
        return true;
    }
    for (const auto& p : kProperties) {
        if (property == p.name) {
            target = p.target;
            // Clears a name left over from an earlier parse, since callers may reuse the string.
            materialName.clear();
            return true;
        }
    }
    return false;
}

// Adds a curve, or replaces the one with the same path and property text. An unknown property is
// logged and leaves the clip unchanged.
bool AnimationClip::setCurve(std::string path, std::string_view property, AnimationCurve curve) {
    CurveBinding b;
    if (!parseProperty(property, b.target, b.materialName)) {
        Log::error("Clip " + name + ": unknown property " + std::string(property));
        return false;
    }
    b.path = std::move(path);
    b.property = std::string(property);
    b.curve = std::move(curve);
    auto it = std::find_if(curves_.begin(), curves_.end(), [&](const CurveBinding& c) {
        // Properties are compared as written, so "color.r" and "m_Color.r" on one path are two
        // curves; sample applies them in list order and the later one decides.
        return c.path == b.path && c.property == b.property;
    });
    if (it != curves_.end()) {
        *it = std::move(b);
    } else {
        curves_.push_back(std::move(b));
    }
    updateLength();
    return true;
}

// Keeps events sorted by time; upper_bound puts a new event behind those with the same time, so
// they fire in the order they were added.
void AnimationClip::addEvent(AnimationEvent event) {
    auto it = std::upper_bound(events_.begin(), events_.end(), event.time,
                               [](float t, const AnimationEvent& e) { return t < e.time; });
    events_.insert(it, std::move(event));
    updateLength();
}

// Recomputed from the start because a replaced curve may end earlier than the old one. Events
// count too: curves ending at 1 and an event at 1.5 give a length of 1.5, so playback lasts long
// enough to reach the event.
void AnimationClip::updateLength() {
    float len = 0;
    for (const auto& c : curves_) len = std::max(len, c.curve.endTime());
    for (const auto& e : events_) len = std::max(len, e.time);
    length_ = len;
}

// Poses root and its children at a time taken as given; callers fold it with wrapTime first where
// needed. Paths are looked up on each call, an empty path means root, and a path that finds
// nothing is skipped.
void AnimationClip::sample(GameObject& root, float time) const {
    for (const auto& b : curves_) {
        GameObject* target = b.path.empty() ? &root : root.findQuiet(b.path);
        if (target) apply(*target, b, b.curve.evaluate(time));
    }
}

// Folds a running play time into the clip. With length 2, time 5 becomes 1 in a loop; in ping-pong
// the period is 4, so time 3 becomes 1 on the way back. Once and ClampForever stay within 0 and 2.
float AnimationClip::wrapTime(float time) const {
    const float len = length_;
    // Also keeps fmod from dividing by zero, which would give NaN.
    if (len <= 0) return 0;
    switch (wrapMode) {
        case WrapMode::Once:
        case WrapMode::ClampForever:
            return std::clamp(time, 0.0f, len);
        case WrapMode::Loop:
            // A time exactly at the end maps to 0, so a loop shows its first pose there and not
            // its last.
            return time < 0 ? 0 : std::fmod(time, len);
        case WrapMode::PingPong: {
            const float m = time < 0 ? 0 : std::fmod(time, 2 * len);
            return m <= len ? m : 2 * len - m;
        }
    }
    return time;
}

// Builds a clip from JSON, or returns null with the reason in error; a half-read clip is not
// handed out. Name, wrap mode, curves and events may each be absent, and an absent one keeps the
// default of a new clip.
std::shared_ptr<AnimationClip> readClip(const nlohmann::json& j, std::string& error) {
    if (!j.is_object()) {
        error = "a clip must be an object";
        return nullptr;
    }
    auto clip = std::make_shared<AnimationClip>();
    if (j.contains("name")) {
        if (!j["name"].is_string()) {
            error = "clip 'name' must be text";
            return nullptr;
        }
        clip->name = j["name"].get<std::string>();
    }
    // Prefix for the later messages; it is built after the name has been read so that it can
    // include it.
    const std::string where = "clip '" + clip->name + "': ";
    if (j.contains("wrapMode")) {
        if (!j["wrapMode"].is_string() || !readWrapMode(j["wrapMode"].get<std::string>(), clip->wrapMode)) {
            error = where + "'wrapMode' must be \"once\", \"loop\", \"pingPong\" or \"clampForever\"";
            return nullptr;
        }
    }
    if (j.contains("curves")) {
        const auto& curves = j["curves"];
        if (!curves.is_array()) {
            error = where + "'curves' must be a list";
            return nullptr;
        }
        for (const auto& c : curves) {
            if (!c.is_object() || !c.contains("property") || !c["property"].is_string() ||
                !c.contains("keys") || !c["keys"].is_array()) {
                error = where + "every curve needs a 'property' and a list of 'keys'";
                return nullptr;
            }
            std::string path;
            if (c.contains("path")) {
                if (!c["path"].is_string()) {
                    error = where + "curve 'path' must be text";
                    return nullptr;
                }
                path = c["path"].get<std::string>();
            }
            std::vector<Keyframe> keys;
            for (const auto& k : c["keys"]) {
                if (!k.is_array() || (k.size() != 2 && k.size() != 4)) {
                    error = where + "a key is [time, value] or [time, value, inTangent, outTangent]";
                    return nullptr;
                }
                // Tangents may be infinite (a held step); times and values must be real numbers.
                if (!finiteNumber(k[0]) || !finiteNumber(k[1]) ||
                    (k.size() == 4 && (!k[2].is_number() || !k[3].is_number()))) {
                    error = where + "key entries must be numbers";
                    return nullptr;
                }
                // A two-entry key [time, value] keeps Keyframe's default tangents; the four-entry
                // form sets both below.
                Keyframe kf{k[0].get<float>(), k[1].get<float>()};
                if (k.size() == 4) {
                    kf.inTangent = k[2].get<float>();
                    kf.outTangent = k[3].get<float>();
                }
                keys.push_back(kf);
            }
            const std::string property = c["property"].get<std::string>();
            AnimatedProperty target{};
            std::string material;
            // Checked here although setCurve parses the property again: setCurve would just log
            // and skip the curve, while here the whole clip is refused and the caller gets the
            // reason.
            if (!AnimationClip::parseProperty(property, target, material)) {
                error = where + "unknown property '" + property + "'";
                return nullptr;
            }
            clip->setCurve(path, property, AnimationCurve(std::move(keys)));
        }
    }
    if (j.contains("events")) {
        const auto& events = j["events"];
        if (!events.is_array()) {
            error = where + "'events' must be a list";
            return nullptr;
        }
        for (const auto& e : events) {
            if (!e.is_object() || !e.contains("time") || !finiteNumber(e["time"]) ||
                !e.contains("function") || !e["function"].is_string()) {
                error = where + "every event needs a 'time' and a 'function'";
                return nullptr;
            }
            AnimationEvent ev;
            ev.time = e["time"].get<float>();
            ev.functionName = e["function"].get<std::string>();
            // The three parameters are optional, and one of the wrong type is passed over and
            // keeps its default, unlike a bad time or function, which refuses the clip.
            if (e.contains("int") && e["int"].is_number_integer()) ev.intParameter = e["int"].get<int>();
            if (e.contains("float") && finiteNumber(e["float"])) ev.floatParameter = e["float"].get<float>();
            if (e.contains("string") && e["string"].is_string())
                ev.stringParameter = e["string"].get<std::string>();
            clip->addEvent(std::move(ev));
        }
    }
    return clip;
}

// --- Animation ---

bool Animation::readFields(ComponentFields& f) {
    f.get("speed", speed);
    f.get("playAutomatically", playAutomatically);
    f.get("defaultClip", defaultClip);
    if (const auto* clips = f.raw("clips")) {
        if (!clips->is_array()) {
            f.fail("field 'clips' must be a list of clips");
            return false;
        }
        for (const auto& c : *clips) {
            std::string error;
            auto clip = readClip(c, error);
            if (!clip) {
                f.fail("field 'clips': " + error);
                return false;
            }
            // The name is the key under which play and defaultClip find the clip, so one without a
            // name could not be addressed.
            if (clip->name.empty()) {
                f.fail("field 'clips': every clip needs a name");
                return false;
            }
            const std::string name = clip->name;
            addClip(std::move(clip), name);
        }
    }
    // Can only be tested once the clips above are registered.
    if (!defaultClip.empty() && !states_.count(defaultClip))
        f.fail("field 'defaultClip': no clip named \"" + defaultClip + "\"");
    return f.ok();
}

// Starts the default clip each time the component is enabled, provided one is named; unlike play()
// without a name, it does not fall back to another clip.
void Animation::onEnable() {
    if (playAutomatically && !defaultClip.empty()) play(defaultClip);
}

// Registers or replaces a clip under name, sharing ownership of it. Replacing the clip that is
// playing ends its playback, because the new state starts at time 0 and has not been started. A
// null clip is ignored.
void Animation::addClip(std::shared_ptr<AnimationClip> clip, const std::string& name) {
    if (!clip) return;
    if (playing_ == name) playing_.clear();
    State st;
    st.wrapMode = clip->wrapMode;
    st.clip = std::move(clip);
    states_[name] = std::move(st);
}

void Animation::addClip(AnimationClip clip, const std::string& name) {
    addClip(std::make_shared<AnimationClip>(std::move(clip)), name);
}

// Clears both names that may refer to the clip before its state is erased, so sample() does not go
// looking for it.
void Animation::removeClip(const std::string& name) {
    if (playing_ == name) playing_.clear();
    if (lastPlayed_ == name) lastPlayed_.clear();
    states_.erase(name);
}

// The pointer is borrowed from the state, which shares ownership; do not keep it past a removeClip
// or a replacing addClip.
AnimationClip* Animation::getClip(const std::string& name) const {
    auto it = states_.find(name);
    return it == states_.end() ? nullptr : it->second.clip.get();
}

// The result points into states_ and is no longer valid once that entry is erased.
Animation::State* Animation::state(const std::string& name) {
    auto it = states_.find(name);
    return it == states_.end() ? nullptr : &it->second;
}

// Plays the default clip, or the first registered one when no default is named. With no clips at
// all the empty name is looked up, which logs an error and returns false.
bool Animation::play() {
    return play(defaultClip.empty() && !states_.empty() ? states_.begin()->first : defaultClip);
}

// Starts a clip from its beginning, also when it is already playing. An unknown name is logged; an
// inactive or disabled component returns false without a message and leaves the current state
// alone.
bool Animation::play(const std::string& name) {
    auto it = states_.find(name);
    if (it == states_.end()) {
        Log::error("Animation on " + (gameObject() ? gameObject()->path() : std::string("?")) + ": no clip " +
                   name);
        return false;
    }
    if (!isActiveAndEnabled()) return false;
    stop();
    State& st = it->second;
    st.time = 0;
    // Takes the wrap mode from the clip again, which discards a change made to the state since the
    // last play.
    st.wrapMode = st.clip->wrapMode;
    playing_ = name;
    lastPlayed_ = name;
    // Makes the next update include its starting time, so an event at time 0 fires; otherwise just
    // times after the start would count.
    freshStart_ = true;
    auto clip = st.clip;
    // The first pose shows at once and not after the next update. The local shared pointer keeps
    // the clip alive through the sampling, which can switch objects on or off.
    clip->sample(*gameObject(), 0);
    return true;
}

// Ends playback and resets the time but leaves the objects in their last pose. lastPlayed_ stays
// set, so sample() can still pose that clip, now at time 0.
void Animation::stop() {
    if (playing_.empty()) return;
    if (auto* st = state(playing_)) st->time = 0;
    playing_.clear();
}

void Animation::stop(const std::string& name) {
    if (playing_ == name) stop();
}

// Resets the time of each state without stopping playback. The fresh flag is set when a clip is
// playing so that its events at time 0 fire again.
void Animation::rewind() {
    for (auto& [n, st] : states_) st.time = 0;
    freshStart_ = !playing_.empty();
}

void Animation::rewind(const std::string& name) {
    if (auto* st = state(name)) st->time = 0;
    if (playing_ == name) freshStart_ = true;
}

// Applies the stored time of the playing clip, or of the last one played when none is, without
// moving time or firing events. It lets a caller change the state's time and see the pose at once.
void Animation::sample() {
    const std::string& name = playing_.empty() ? lastPlayed_ : playing_;
    auto* st = state(name);
    if (!st || !gameObject()) return;
    auto clip = st->clip;
    clip->sample(*gameObject(), clip->wrapTime(st->time));
}

// Poses a clip at the given time and leaves its stored time and the current playback as they are.
// False means the clip or the object is missing.
bool Animation::sampleAt(const std::string& name, float time) {
    auto* st = state(name);
    if (!st || !gameObject()) return false;
    auto clip = st->clip;
    clip->sample(*gameObject(), clip->wrapTime(time));
    return true;
}

// Advances the playing clip by one frame in a fixed order: move the time, sample the pose, fire
// the passed events, then stop a finished clip. Handlers therefore see the pose of the new time.
void Animation::update(float dt) {
    if (playing_.empty() || !gameObject()) return;
    // A copy, because sampling and event handlers may change playing_, and the checks below
    // compare against the name this frame began with.
    const std::string name = playing_;
    State* st = state(name);
    if (!st) {
        playing_.clear();
        return;
    }
    auto clip = st->clip;  // kept alive while its own events replace it
    const float from = st->time;
    // The stored time runs on past the clip's length; wrapTime folds it just for sampling, and
    // fireEvents needs the unfolded value to tell how many passes went by.
    st->time += dt * speed * st->speed;
    const float to = st->time;
    const float len = clip->length();
    // Worked out now, so that st is not needed later, when a handler may already have removed the
    // state. With length 1, moving from 0.95 to 1.05 ends a Once clip.
    const bool ended = st->wrapMode == WrapMode::Once && to >= len;
    // The end is sampled by its exact length so the last pose is reached even when the frame
    // overshoots. It also holds when the state says Once but the clip loops, where wrapTime would
    // fold the end back to 0.
    clip->sample(*gameObject(), ended ? len : clip->wrapTime(to));
    const bool fresh = freshStart_;
    freshStart_ = false;
    if (playing_ != name) return;  // the clip switched its own object off
    fireEvents(*clip, from, to, fresh);
    // The name is tested again because a handler may have started another clip, which must not be
    // stopped here.
    if (ended && playing_ == name) stop();
}

// Fires the events between two unfolded play times. The start is excluded unless includeFrom is
// set, so an event exactly on a frame boundary fires in the earlier frame and not twice. Time
// running backwards fires nothing.
void Animation::fireEvents(AnimationClip& clip, float from, float to, bool includeFrom) {
    if (clip.events().empty() || to < from) return;
    const float len = clip.length();
    auto fire = [&](const AnimationEvent& e) {
        auto& comps = gameObject()->components();
        // Goes by index and reads the size anew on each step, since a handler may add components
        // and so invalidate iterators.
        for (size_t i = 0; i < comps.size(); ++i) {
            auto* r = dynamic_cast<AnimationEventReceiver*>(comps[i].get());
            if (r && comps[i]->isActiveAndEnabled()) r->onAnimationEvent(e);
        }
    };
    auto passes = [&](float t) { return (t > from || (includeFrom && t == from)) && t <= to; };
    const auto events = clip.events();  // a handler may change the clip
    const bool repeats = (clip.wrapMode == WrapMode::Loop || clip.wrapMode == WrapMode::PingPong) && len > 0;
    if (!repeats) {
        for (const auto& e : events)
            if (passes(e.time)) fire(e);
        return;
    }
    // A ping-pong pass covers the way out and back, so with length 1 an event at 0.25 is placed at
    // 0.25, 2.25 and so on.
    const float period = clip.wrapMode == WrapMode::PingPong ? 2 * len : len;
    // Start of the pass that contains from. In a loop of length 1 going from 2.9 to 3.2, cycle
    // begins at 2; an event at 0.1 is tested at 2.1, which is already past, and then at 3.1, where
    // it fires.
    float cycle = std::floor(from / period) * period;
    // A long frame passes a short looping clip many times; its events fire for a bounded number of passes.
    for (int n = 0; n < 64 && cycle <= to; ++n, cycle += period) {
        for (const auto& e : events)
            if (passes(cycle + e.time)) fire(e);
    }
}

// --- Animator ---

bool Animator::readFields(ComponentFields& f) {
    f.get("defaultState", defaultState_);
    auto fail = [&](const std::string& m) {
        f.fail(m);
        return false;
    };
    if (const auto* ps = f.raw("parameters")) {
        if (!ps->is_array()) return fail("field 'parameters' must be a list");
        for (const auto& p : *ps) {
            if (!p.is_object() || !p.contains("name") || !p["name"].is_string() || !p.contains("type") ||
                !p["type"].is_string())
                return fail("field 'parameters': every parameter needs a 'name' and a 'type'");
            const std::string type = p["type"].get<std::string>();
            ParamType t;
            if (type == "bool") {
                t = ParamType::Bool;
            } else if (type == "trigger") {
                t = ParamType::Trigger;
            } else if (type == "int") {
                t = ParamType::Int;
            } else if (type == "float") {
                t = ParamType::Float;
            } else {
                return fail("field 'parameters': unknown type '" + type + "'");
            }
            // Parameters of the four types share one float; a boolean is stored as 1 or 0, and a
            // missing value as 0.
            float v = 0;
            if (p.contains("value")) {
                const auto& jv = p["value"];
                if (jv.is_boolean()) {
                    v = jv.get<bool>() ? 1.0f : 0.0f;
                } else if (finiteNumber(jv)) {
                    v = jv.get<float>();
                } else {
                    return fail("field 'parameters': 'value' must be a boolean or a number");
                }
            }
            addParameter(p["name"].get<std::string>(), t, v);
        }
    }
    if (const auto* ss = f.raw("states")) {
        if (!ss->is_array()) return fail("field 'states' must be a list");
        for (const auto& s : *ss) {
            if (!s.is_object() || !s.contains("name") || !s["name"].is_string())
                return fail("field 'states': every state needs a 'name'");
            // The clip is optional; a state without one can be entered but starts no animation.
            StateInfo info{s["name"].get<std::string>(), {}};
            if (s.contains("clip")) {
                if (!s["clip"].is_string()) return fail("field 'states': 'clip' must be text");
                info.clip = s["clip"].get<std::string>();
            }
            addState(std::move(info));
        }
    }
    if (const auto* ts = f.raw("transitions")) {
        if (!ts->is_array()) return fail("field 'transitions' must be a list");
        for (const auto& t : *ts) {
            if (!t.is_object() || !t.contains("to") || !t["to"].is_string())
                return fail("field 'transitions': every transition needs a 'to'");
            Transition tr;
            tr.to = t["to"].get<std::string>();
            if (t.contains("from")) {
                if (!t["from"].is_string()) return fail("field 'transitions': 'from' must be text");
                tr.from = t["from"].get<std::string>();
                // An empty from means "from any state"; "*" and leaving the key out both lead to
                // it.
                if (tr.from == "*") tr.from.clear();
            }
            if (t.contains("conditions")) {
                if (!t["conditions"].is_array())
                    return fail("field 'transitions': 'conditions' must be a list");
                for (const auto& c : t["conditions"]) {
                    if (!c.is_object() || !c.contains("parameter") || !c["parameter"].is_string())
                        return fail("field 'transitions': every condition needs a 'parameter'");
                    Condition cond;
                    cond.parameter = c["parameter"].get<std::string>();
                    // A missing mode, or one that is not text, counts as "if"; an unknown text is
                    // an error below.
                    const std::string mode = c.contains("mode") && c["mode"].is_string()
                                                 ? c["mode"].get<std::string>()
                                                 : std::string("if");
                    static const std::pair<const char*, Condition::Mode> modes[] = {
                        {"if", Condition::Mode::If},           {"ifNot", Condition::Mode::IfNot},
                        {"greater", Condition::Mode::Greater}, {"less", Condition::Mode::Less},
                        {"equals", Condition::Mode::Equals},   {"notEqual", Condition::Mode::NotEqual}};
                    bool known = false;
                    for (auto& [n, m] : modes) {
                        if (mode == n) {
                            cond.mode = m;
                            known = true;
                        }
                    }
                    if (!known) return fail("field 'transitions': unknown condition mode '" + mode + "'");
                    if (c.contains("threshold")) {
                        if (!finiteNumber(c["threshold"]))
                            return fail("field 'transitions': 'threshold' must be a number");
                        cond.threshold = c["threshold"].get<float>();
                    }
                    tr.conditions.push_back(std::move(cond));
                }
            }
            addTransition(std::move(tr));
        }
    }
    return f.ok();
}

// Declares a parameter, or overwrites the type and value of one with the same name.
void Animator::addParameter(const std::string& name, ParamType type, float value) {
    params_[name] = {type, value};
}
void Animator::addState(StateInfo state) {
    states_.push_back(std::move(state));
}
void Animator::addTransition(Transition t) {
    transitions_.push_back(std::move(t));
}

// An undeclared parameter is created with the setter's type, but a known one keeps its declared
// type. setTrigger on a declared bool therefore sets it to 1 without making it a trigger, and
// update will not reset it.
void Animator::set(const std::string& name, ParamType type, float v) {
    auto it = params_.find(name);
    if (it == params_.end()) {
        params_[name] = {type, v};
        return;
    }
    it->second.value = v;
}

void Animator::setBool(const std::string& name, bool v) {
    set(name, ParamType::Bool, v ? 1.0f : 0.0f);
}
void Animator::setTrigger(const std::string& name) {
    set(name, ParamType::Trigger, 1);
}
void Animator::resetTrigger(const std::string& name) {
    set(name, ParamType::Trigger, 0);
}
// Stored as a float, which holds whole numbers exactly up to 16,777,216.
void Animator::setInteger(const std::string& name, int v) {
    set(name, ParamType::Int, static_cast<float>(v));
}
void Animator::setFloat(const std::string& name, float v) {
    set(name, ParamType::Float, v);
}

// Works for parameters of the four types: a value other than 0 is true, and an unknown name is
// false.
bool Animator::getBool(const std::string& name) const {
    auto it = params_.find(name);
    return it != params_.end() && it->second.value != 0;
}
bool Animator::isTriggerSet(const std::string& name) const {
    return getBool(name);
}
// Cuts the stored float toward zero, so 2.7 reads as 2; an unknown name reads as 0.
int Animator::getInteger(const std::string& name) const {
    auto it = params_.find(name);
    return it == params_.end() ? 0 : static_cast<int>(it->second.value);
}
float Animator::getFloat(const std::string& name) const {
    auto it = params_.find(name);
    return it == params_.end() ? 0 : it->second.value;
}

// A parameter that does not exist counts as 0, so "ifNot" holds for it and so does "less" with
// threshold 1. Equals and NotEqual compare floats exactly, which suits whole numbers better than
// computed fractions.
bool Animator::holds(const Condition& c) const {
    auto it = params_.find(c.parameter);
    const float v = it == params_.end() ? 0 : it->second.value;
    switch (c.mode) {
        case Condition::Mode::If:
            return v != 0;
        case Condition::Mode::IfNot:
            return v == 0;
        case Condition::Mode::Greater:
            return v > c.threshold;
        case Condition::Mode::Less:
            return v < c.threshold;
        case Condition::Mode::Equals:
            return v == c.threshold;
        case Condition::Mode::NotEqual:
            return v != c.threshold;
    }
    return false;
}

// Makes the state current even if no state of that name is declared or its clip does not start.
// The first declared state with this name and a clip decides what plays, on the Animation of the
// same object.
void Animator::enter(const std::string& stateName) {
    current_ = stateName;
    for (const auto& s : states_) {
        if (s.name != stateName || s.clip.empty()) continue;
        if (auto* anim = gameObject() ? gameObject()->getComponent<Animation>() : nullptr) anim->play(s.clip);
        break;
    }
}

void Animator::play(const std::string& stateName) {
    enter(stateName);
}

// Enters the default state just when there is no current one; enabling the object again keeps the
// state it was in and does not start its clip anew.
void Animator::onEnable() {
    if (current_.empty() && !defaultState_.empty()) enter(defaultState_);
}

// Takes at most one transition per update, the first in list order whose conditions hold. A
// transition without conditions passes at once, because all_of is true for an empty list.
void Animator::update(float) {
    // Transitions out of the current state come before those from any state.
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& t : transitions_) {
            const bool fromHere = pass == 0 ? (!t.from.empty() && t.from == current_) : t.from.empty();
            // A from-any transition into the current state is skipped; otherwise it would restart
            // the state's clip on each update for as long as its conditions hold.
            if (!fromHere || (pass == 1 && t.to == current_)) continue;
            if (!std::all_of(t.conditions.begin(), t.conditions.end(),
                             [&](const Condition& c) { return holds(c); }))
                continue;
            // A trigger is used up by the transition that is taken and by no other: one whose
            // conditions fail leaves its triggers set for a later update. Bools, ints and floats
            // keep their values.
            for (const auto& c : t.conditions) {
                auto it = params_.find(c.parameter);
                if (it != params_.end() && it->second.type == ParamType::Trigger) it->second.value = 0;
            }
            enter(t.to);
            return;
        }
    }
}

}  // namespace engine
