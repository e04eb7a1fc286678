// The gallery grid's population: a thumbnail per finished picture in two columns, section labels,
// and each thumbnail's depth for the lazy loader.
#include "mosaic/PopulateGallery.h"

#include <cstdio>

#include "model/GameModel.h"
#include "mosaic/GalleryController.h"
#include "platform/ComponentFields.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Graphics.h"
#include "platform/Log.h"
#include "platform/Scene.h"
#include "platform/Widgets.h"
#include "storage/Prefs.h"

namespace {

std::string fourDigits(int32_t n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d", static_cast<int>(n));
    return buf;
}

// The running placement of one population: the last row's y and the grid height.
struct Placement {
    float lastY = PopulateGallery::kFirstRow;
    float height = 0;
    bool rightTaken = true;  // a section starts in the left column
    bool anyPlaced = false;
};

}  // namespace

bool PopulateGallery::readFields(engine::ComponentFields& f) {
    f.get("thumbnailTemplate", thumbnailTemplate);
    f.get("labelTemplate", labelTemplate);
    f.ref("controller", &controller);
    return f.ok();
}

void PopulateGallery::remapReferences(const std::function<engine::GameObject*(engine::GameObject*)>& remap) {
    controller = remap(controller);
}

GalleryController* PopulateGallery::gallery() const {
    return controller ? controller->getComponent<GalleryController>() : nullptr;
}

void PopulateGallery::start() {
    Populate();
}

void PopulateGallery::Populate() {
    GameModel::galleryImgYVal.clear();
    engine::Log::info("Populating Gallery placeholders");
    engine::GameObject* grid = gameObject();
    engine::Engine* eng = engine::Engine::current();
    if (!grid) return;
    for (const auto& child : grid->children()) {
        // The old thumbnails stay until the frame ends; unnamed, no lookup finds them meanwhile.
        child->setActive(false);
        child->setName("");
        child->destroy();
    }
    const Prefs* p = GameModel::gamePrefs.get();
    Placement at;
    auto label = [&](const std::string& name, const std::string& text) {
        engine::GameObject* go = eng ? eng->activeScene().instantiate(labelTemplate, grid) : nullptr;
        if (!go) {
            engine::Log::error("Gallery: no label template \"" + labelTemplate + "\"");
            return;
        }
        go->setName(name);
        if (auto* t = go->getComponent<engine::Text>()) t->text = text;
        go->transform().localPosition = {kLabelX, at.lastY - kLabelDrop, 0};
    };
    auto thumbnail = [&](int32_t number, const std::string& caption) {
        float x = kLeftColumn;
        if (!at.rightTaken) {
            x = kRightColumn;
            at.rightTaken = true;
        } else if (at.anyPlaced) {
            at.lastY -= kRowStep;
            at.height += kRowStep;
            at.rightTaken = false;
        } else {
            at.rightTaken = false;
        }
        at.anyPlaced = true;
        const std::string name = GameModel::pictureKey(number);
        GameModel::galleryImgYVal[name] = static_cast<int32_t>(-at.lastY);
        engine::GameObject* go = eng ? eng->activeScene().instantiate(thumbnailTemplate, grid) : nullptr;
        if (!go) {
            engine::Log::error("Gallery: no thumbnail template \"" + thumbnailTemplate + "\"");
            return;
        }
        go->setName(name);
        go->transform().localPosition = {x, at.lastY, 0};
        if (engine::GameObject* idx = go->findQuiet("ImageIdx"))
            if (auto* t = idx->getComponent<engine::Text>()) t->text = caption;
        if (auto* b = go->getComponent<engine::Button>())
            b->onClick.addListener([this, name] {
                if (GalleryController* g = gallery()) g->viewImage(name);
            });
    };
    // A new section: its label below the last row, its first row in the left column further down.
    auto section = [&](const std::string& name, const std::string& text) {
        label(name, text);
        at.lastY -= kSectionDrop;
        at.height += kSectionDrop;
        // The section's first thumbnail takes the row just opened.
        at.rightTaken = true;
        at.anyPlaced = false;
    };

    at.height = kFirstHeight;
    const int32_t lastMain = p ? std::min(p->mMax - 1, GameModel::maxMosaics) : 0;
    for (int32_t i = 1; i <= lastMain; ++i) thumbnail(i, fourDigits(i));
    if (p) {
        for (size_t i = 0; i < p->mpIdx.size(); ++i) {
            const int32_t done = p->mpIdx[i];
            if (done <= 0) continue;
            const std::string title = i < GameModel::mpLongName.size() ? GameModel::mpLongName[i] : "";
            section(title, title);
            for (int32_t j = 0; j < done; ++j)
                thumbnail(1000 + 200 * static_cast<int32_t>(i) + j, fourDigits(j + 1));
        }
    }
    section("TournamentsLabel", "Tournaments");
    for (int32_t n = 9001; n <= GameModel::maxTMosaic; ++n) thumbnail(n, fourDigits(n - 9000));
    gridHeight = at.height;
    grid->rect().sizeDelta = {kGridWidth, at.height};
    // The new thumbnails get their pictures from the next window pass.
    if (GalleryController* g = gallery()) g->lastIdx = -1;
}
