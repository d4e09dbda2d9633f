#pragma once

#include "kit/base/Value.h"

namespace talvex {

// What the category menu tells the frame, which owns the centre list.
class CatalogViewControllerDelegate {
  public:
    virtual ~CatalogViewControllerDelegate() = default;

    // The centre list is to show entry (a category entry, {"cate_id", "cate_name"}).
    virtual void CatalogViewControllerShowCategory(const kit::Value& /*entry*/) {}
};

}  // namespace talvex
