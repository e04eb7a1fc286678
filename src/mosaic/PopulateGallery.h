// The gallery grid's population: a thumbnail per finished picture in two columns, section labels,
// and each thumbnail's depth for the lazy loader.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Component.h"

class GalleryController;

class PopulateGallery : public engine::Behaviour<PopulateGallery> {
  public:
    const char* typeName() const override { return "PopulateGallery"; }
    bool readFields(engine::ComponentFields& fields) override;
    void remapReferences(const std::function<engine::GameObject*(engine::GameObject*)>& remap) override;
    // The grid is built when it first becomes active.
    void start() override;

    static constexpr float kLeftColumn = 187;
    static constexpr float kRightColumn = 522;
    static constexpr float kRowStep = 335;
    static constexpr float kFirstRow = -187;
    static constexpr float kFirstHeight = 370;
    // A section label sits this far below the last row, its first row this far.
    static constexpr float kLabelDrop = 205;
    static constexpr float kSectionDrop = 397;
    static constexpr float kGridWidth = 740;
    static constexpr float kLabelX = 20;

    // Scene templates: a thumbnail (a button with an image and a text child "ImageIdx"), a label (a text).
    std::string thumbnailTemplate = "GalleryThumb";
    std::string labelTemplate = "GalleryLabel";
    // The object carrying the GalleryController that thumbnails open pictures with.
    engine::GameObject* controller = nullptr;

    // Rebuilds every thumbnail and label and GameModel::galleryImgYVal.
    void Populate();
    // The grid height of the last population.
    float gridHeight = 0;

  private:
    GalleryController* gallery() const;
};
