#pragma once

#include "kit/base/Geometry.h"
#include "kit/ui/CollectionViewDelegate.h"

#include <optional>

namespace kit {

class CollectionViewFlowLayout;

// What a flow layout asks the grid's delegate; no answer: the layout's own value.
class CollectionViewDelegateFlowLayout : public CollectionViewDelegate {
  public:
    virtual std::optional<Size> referenceSizeForHeaderInSection(CollectionView& /*collectionView*/,
                                                                CollectionViewFlowLayout& /*layout*/,
                                                                int /*section*/) {
        return {};
    }
};

}  // namespace kit
