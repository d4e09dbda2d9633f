#pragma once

#include "kit/ui/IndexPath.h"
#include "kit/ui/ScrollView.h"

#include <optional>

namespace kit {

// A scroll view of items a tap chooses (a table's rows, a grid's items): a finger down highlights the
// item under it, and lifting it there, still a tap, chooses the item. A finger that slides, a second
// finger or a drag of the view chooses nothing; a finger that stopped a scroll only stops it.
class ItemScrollView : public ScrollView {
  public:
    using ScrollView::ScrollView;

    void touchesBegan(const Touches& touches) override;
    void touchesMoved(const Touches& touches) override;
    void touchesEnded(const Touches& touches) override;
    void touchesCancelled(const Touches& touches) override;

  protected:
    // The item at a point of the view, if any.
    virtual std::optional<IndexPath> itemAtPoint(Point point) = 0;
    virtual void setItemHighlighted(const IndexPath& indexPath, bool highlighted) = 0;
    virtual void itemTapped(const IndexPath& indexPath) = 0;
    // A reload forgets the item a finger holds, whose cell goes with it.
    void forgetPress() { pressed_.reset(); }

  private:
    // The item under a single touch; none for several touches.
    std::optional<IndexPath> itemUnderTouches(const Touches& touches);
    void endPress();

    std::optional<IndexPath> pressed_;
};

}  // namespace kit
