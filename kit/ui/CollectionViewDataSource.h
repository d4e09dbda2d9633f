#pragma once

#include "kit/ui/IndexPath.h"

#include <memory>
#include <string_view>

namespace kit {

class CollectionReusableView;
class CollectionView;
class CollectionViewCell;

// Where a grid's items come from.
class CollectionViewDataSource {
  public:
    virtual ~CollectionViewDataSource() = default;

    virtual int numberOfSectionsInCollectionView(CollectionView& /*collectionView*/) { return 1; }
    virtual int numberOfItemsInSection(CollectionView& collectionView, int section) = 0;
    // A cell dequeued from the grid; none leaves the item empty.
    virtual std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(CollectionView& collectionView,
                                                                       const IndexPath& indexPath) = 0;
    // A header or footer (kind) of the section indexPath.section, dequeued from the grid; asked only for
    // those the layout gives a size.
    virtual std::shared_ptr<CollectionReusableView> viewForSupplementaryElementOfKind(
        CollectionView& /*collectionView*/, std::string_view /*kind*/, const IndexPath& /*indexPath*/) {
        return nullptr;
    }
};

}  // namespace kit
