// The click sounds of the interface's named buttons: which button makes which sound.
#include "ui/AudioController.h"

#include "model/GameModel.h"
#include "platform/Audio.h"
#include "platform/ComponentFields.h"
#include "platform/GameObject.h"

// Fills a table from button names to sound-carrying objects, which playSound consults on a press;
// a name outside the table stays silent. The table copies the three references, so they must be
// set before awake runs.
void AudioController::awake() {
    sounds.clear();
    for (const char* name :
         {"settings", "invitefriends", "appearanceset", "gameset", "rules", "faq", "privacyset",
          "leaderboard", "avatar", "tournamentinfo", "landmarks", "mosaicmain", "mosaicgame", "gallery"})
        sounds[name] = click;
    sounds["nope"] = nope;
    sounds["back"] = close;
}

void AudioController::playSound(const std::string& buttonName) {
    if (!GameModel::gamePrefs || GameModel::gamePrefs->sfxOn != 1) return;
    auto it = sounds.find(buttonName);
    // The table may hold a null object, when its reference was unset in awake.
    if (it == sounds.end() || !it->second) return;
    if (auto* a = it->second->getComponent<engine::AudioSource>()) a->play();
}

bool AudioController::readFields(engine::ComponentFields& fields) {
    return fields.ref("click", &click) && fields.ref("close", &close) && fields.ref("nope", &nope);
}

void AudioController::remapReferences(const std::function<engine::GameObject*(engine::GameObject*)>& remap) {
    click = remap(click);
    close = remap(close);
    nope = remap(nope);
    // The table's own pointers need remapping too, or they would still lead to the old objects.
    for (auto& [name, go] : sounds) go = remap(go);
}
