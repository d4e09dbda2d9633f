#pragma once

#include "kit/ui/IndexPath.h"
#include "kit/ui/ScrollViewDelegate.h"

namespace kit {

class CollectionView;

// What a grid tells its delegate besides the scroll view's callbacks.
class CollectionViewDelegate : public virtual ScrollViewDelegate {
  public:
    // A tap selected the item.
    virtual void didSelectItemAtIndexPath(CollectionView& /*collectionView*/,
                                          const IndexPath& /*indexPath*/) {}
};

}  // namespace kit
