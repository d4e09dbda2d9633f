#pragma once

#include "kit/base/Geometry.h"
#include "kit/ui/IndexPath.h"

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace kit {

class CollectionView;

// Lays a grid's items out in lines from the top down, filling each line from left to right: per section
// a header (as wide as the grid), the section inset, the lines of items and a footer. As many items as
// fit with the minimum spacing stand in a line, and the room left over is shared out between them, so
// three 106-point items with 1-point spacing fill a 320-point line exactly.
class CollectionViewFlowLayout {
  public:
    Size itemSize() const { return itemSize_; }
    void setItemSize(Size size);
    float minimumInteritemSpacing() const { return interitemSpacing_; }
    void setMinimumInteritemSpacing(float spacing);
    float minimumLineSpacing() const { return lineSpacing_; }
    void setMinimumLineSpacing(float spacing);
    EdgeInsets sectionInset() const { return sectionInset_; }
    void setSectionInset(EdgeInsets inset);
    // Only the heights count; the grid's delegate may give each section's header a size of its own.
    Size headerReferenceSize() const { return headerSize_; }
    void setHeaderReferenceSize(Size size);
    Size footerReferenceSize() const { return footerSize_; }
    void setFooterReferenceSize(Size size);

    // As the grid's data and width are now: a reload or a change of the layout since the grid's last
    // layout pass counts at once (the grid reads the data source's counts then, not later).
    Size collectionViewContentSize() const;
    // An empty rectangle for an item or section the layout does not hold.
    Rect frameForItemAtIndexPath(const IndexPath& indexPath) const;
    Rect frameForSupplementaryViewOfKind(std::string_view kind, int section) const;
    // The items whose frames meet rect, and the sections whose header or footer (when not empty) does.
    void forEachItemInRect(Rect rect, const std::function<void(const IndexPath&, const Rect&)>& visit) const;
    void forEachSupplementaryViewInRect(
        Rect rect, const std::function<void(std::string_view kind, int section, const Rect&)>& visit) const;

  private:
    friend class CollectionView;

    struct Section {
        float top = 0;
        Rect header;
        float itemsTop = 0;
        int items = 0;
        int columns = 1;
        float left = 0;
        float columnStep = 0;
        float lineStep = 0;
        Rect footer;
        float bottom = 0;
    };

    // Computes every frame for a grid of width with these item counts; headerSize gives each
    // section's header size.
    void prepare(float width, const std::vector<int>& itemCounts,
                 const std::function<Size(int section)>& headerSize);
    void invalidate();
    // Lays the grid out anew when its data or width changed since the last time.
    void update() const;
    // The frames as last computed.
    Rect itemFrame(const IndexPath& indexPath) const;
    Rect supplementaryFrame(std::string_view kind, int section) const;
    // The range of sections whose span meets the vertical range.
    std::pair<std::size_t, std::size_t> sectionsBetween(float minY, float maxY) const;

    std::weak_ptr<CollectionView> collectionView_;
    Size itemSize_{50, 50};
    float interitemSpacing_ = 10;
    float lineSpacing_ = 10;
    EdgeInsets sectionInset_;
    Size headerSize_;
    Size footerSize_;

    std::vector<Section> sections_;
    Size contentSize_;
    bool valid_ = false;
};

}  // namespace kit
