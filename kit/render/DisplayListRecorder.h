#pragma once

#include "kit/render/DisplayList.h"

#include <optional>
#include <vector>

namespace kit {

class TextField;
class View;

// Turns view trees into display lists: backgrounds, corners, clipping, borders, group opacity, and
// what each kind of view draws (pictures, text, spinners, bars, table rows, scroll indicators), from
// the views' presentation values at the clock's current time. Parts outside the clip are left out.
class DisplayListRecorder {
  public:
    // The visible windows, back to front, on the main screen, without what an opaque item over the
    // whole screen hides.
    static DisplayList recordScreen();
    // One view and its subviews, with the view's top-left corner at the origin and its bounds as clip.
    static DisplayList recordView(const View& view);

  private:
    DisplayListRecorder(Rect clip, double now);

    void visit(const View& view, Point origin);
    void drawContent(const View& view, const Rect& rect);
    void drawTextField(const TextField& field, const Rect& rect);
    void text(std::string words, const TextStyle& style, const Rect& rect);
    void drawOverlay(const View& view, const Rect& rect);
    void visitSubviews(const View& view, Point contentOrigin);

    // Adds an item whose pixels lie within extent; left out when none of them shows.
    void add(DisplayItem item, const Rect& extent);
    void fill(const Rect& rect, Color color, float radius = 0);
    void image(const std::shared_ptr<const Image>& image, const Rect& rect, ContentMode mode);
    void push(DisplayItem item);
    void pop(std::size_t pushIndex);
    DisplayList finish();

    std::vector<DisplayItem> items_;
    std::vector<Rect> clips_;
    std::optional<double> nextChange_;
    double now_;
    // How much larger than its size the view being visited draws: a scroll view's zoom scale, applied
    // to its zooming view and everything inside it.
    float zoom_ = 1;
};

}  // namespace kit
