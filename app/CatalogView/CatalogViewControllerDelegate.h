#pragma once

#include "ListChoice.h"

namespace talvex {

// What the category menu tells the frame, which owns the centre list.
class CatalogViewControllerDelegate {
  public:
    virtual ~CatalogViewControllerDelegate() = default;

    // The centre list is to show the category (or the daily list) of a tapped row.
    virtual void CatalogViewControllerShowCategory(const ListChoice& /*choice*/) {}
};

}  // namespace talvex
