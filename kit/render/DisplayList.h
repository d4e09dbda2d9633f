#pragma once

#include "kit/base/Color.h"
#include "kit/base/Geometry.h"
#include "kit/ui/Label.h"
#include "kit/ui/TextField.h"
#include "kit/ui/View.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {

class Image;

// How a text item is set.
struct TextStyle {
    std::string family;
    float size = 17;
    bool bold = false;
    bool italic = false;
    Color color;
    TextAlignment alignment = TextAlignment::Left;
    int lines = 1;  // 0: as many as fit
    LineBreakMode lineBreak = LineBreakMode::TruncateTail;
    ContentVerticalAlignment vertical = ContentVerticalAlignment::Center;
    bool operator==(const TextStyle&) const = default;
};

// The smallest rect that holds both; an empty one adds nothing.
Rect unite(const Rect& a, const Rect& b);

// One drawing step of a frame. Coordinates are screen points, so an item means the same pixels
// wherever it stands in the list; equal items in the same context draw the same pixels.
struct DisplayItem {
    enum class Kind {
        Fill,       // rect with color, rounded by radius
        Border,     // a line of width inside rect, rounded by radius
        Image,      // image placed in rect by mode (stretched by its caps when it fills), at opacity
        Text,       // text set in rect by style, placed vertically by it, clipped to rect
        Spinner,    // an activity indicator in rect, showing step phase of its turn
        Chevron,    // a disclosure indicator centred in rect
        ClearMark,  // a text field's clear button centred in rect
        PushClip,   // what follows up to the matching Pop shows only inside rect, rounded by radius
        PushGroup,  // what follows up to the matching Pop is composed at opacity
        Pop,
    };

    Kind kind = Kind::Fill;
    Rect rect;
    // Where the item may change pixels (for a push: everything up to its Pop), inside the clip.
    Rect bounds;
    Color color;
    float radius = 0;
    float width = 0;
    float opacity = 1;
    int phase = 0;
    std::shared_ptr<const Image> image;
    ContentMode mode = ContentMode::ScaleToFill;
    std::string text;
    TextStyle style;

    bool operator==(const DisplayItem&) const = default;
};

// What one frame shows: the drawing steps of the visible windows, back to front, recorded from the
// view trees (presentation values, so running animations show where they are now). Comparing two
// lists tells what part of the screen changed.
class DisplayList {
  public:
    // A text that shows on screen: its words and its visible part.
    struct ShownText {
        std::string text;
        Rect rect;  // the visible part of the item's rect
    };
    // A picture that shows on screen, and its visible part.
    struct ShownImage {
        std::shared_ptr<const Image> image;
        Rect rect;
    };

    DisplayList() = default;
    explicit DisplayList(std::vector<DisplayItem> items, std::optional<double> nextChange = std::nullopt);

    const std::vector<DisplayItem>& items() const { return items_; }
    // When the list would next change with nothing else happening (an activity indicator's next step).
    std::optional<double> nextChange() const { return nextChange_; }

    // The same frame without what an opaque item over all of area hides: the items before the last
    // such item are left out, but for the clips and groups still open around it. Drawn, it gives the
    // same pixels in area.
    DisplayList visibleIn(const Rect& area) const;

    // The part of the screen whose pixels may differ from before's; none when nothing changed.
    std::optional<Rect> damageSince(const DisplayList& before) const;

    // The texts a person sees: items that no opaque fill or picture drawn after them covers whole.
    std::vector<ShownText> shownTexts() const;
    // The pictures a person sees, back to front, by the same rule.
    std::vector<ShownImage> shownImages() const;

    bool operator==(const DisplayList&) const = default;

  private:
    bool covers(std::size_t index, const Rect& area) const;
    bool isCovered(std::size_t index) const;

    std::vector<DisplayItem> items_;
    std::optional<double> nextChange_;
};

}  // namespace kit
