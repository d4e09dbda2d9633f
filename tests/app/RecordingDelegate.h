/*
 * Turns the model's callbacks into lines of text in the order they arrive, so a test can compare a
 * whole sequence at once. Callbacks that carry a list or search payload also overwrite one shared
 * answer, while the others leave it alone. After several requests only the last payload can be
 * read.
 */
#pragma once

#include "WallpaperModel/WallpaperModelDelegrate.h"
#include "kit/testing/Recorder.h"

#include <string>
#include <vector>

namespace talvex::test {

// Writes down every callback as one line ("Needed 150", "Noneed <none>") and keeps the last answer.
class RecordingDelegate : public WallpaperModelDelegrate, public kit::testing::Recorder {
  public:
    // Errors do not reset it: after a failure it still holds the previous payload, so check the
    // events as well.
    kit::Value answer;

    void WallpaperModelUpdateWallpaperNeeded(const std::string& time) override {
        events.push_back("Needed " + time);
    }
    void WallpaperModelUpdateWallpaperNoneed(const std::optional<std::string>& time) override {
        // A missing time stays distinct from an empty one, which would give "Noneed " with nothing
        // after it.
        events.push_back("Noneed " + time.value_or("<none>"));
    }
    void WallpaperModelUpdateWallpaperListError() override { events.push_back("UpdateListError"); }
    void WallpaperModelUpdateWallpaperListComplete(const kit::Value& a, const std::string& time) override {
        answer = a;
        events.push_back("UpdateListComplete " + time);
    }
    void WallpaperModelGetWallpaperListComplete(const kit::Value& a) override {
        answer = a;
        events.push_back("GetListComplete");
    }
    void WallpaperModelGetWallpaperListError() override { events.push_back("GetListError"); }
    void WallpaperModelGetCatalogListComplete(const kit::Value& array,
                                              const std::string& defaultId) override {
        answer = array;
        events.push_back("Catalog " + defaultId);
    }
    void WallpaperModelGetSearchRecommondWordComplete(const kit::Value& a) override {
        answer = a;
        events.push_back("Words");
    }
    void WallpaperModelGetSearchRecommondWordError() override { events.push_back("WordsError"); }
    void WallpaperModelGetSearchWordComplete(const kit::Value& a) override {
        answer = a;
        events.push_back("Search");
    }
    void WallpaperModelGetSearchWordError() override { events.push_back("SearchError"); }
    void wallpaperModelGetPicInforComplete(const std::string& content) override {
        // The content goes into the line itself, and answer is not touched.
        events.push_back("Info " + content);
    }
    void wallpaperModelGetPicInforError() override { events.push_back("InfoError"); }
};

}  // namespace talvex::test
