#pragma once

#include "kit/ui/IndexPath.h"
#include "kit/ui/ScrollViewDelegate.h"

#include <optional>

namespace kit {

class TableView;

// What a table asks and tells its delegate besides the scroll view's callbacks. A height that is not
// answered is the table's rowHeight, sectionHeaderHeight or sectionFooterHeight.
class TableViewDelegate : public virtual ScrollViewDelegate {
  public:
    virtual std::optional<float> heightForRowAtIndexPath(TableView& /*tableView*/,
                                                         const IndexPath& /*indexPath*/) {
        return {};
    }
    virtual std::optional<float> heightForHeaderInSection(TableView& /*tableView*/, int /*section*/) {
        return {};
    }
    virtual std::optional<float> heightForFooterInSection(TableView& /*tableView*/, int /*section*/) {
        return {};
    }
    // A tap selected the row (also the row already selected).
    virtual void didSelectRowAtIndexPath(TableView& /*tableView*/, const IndexPath& /*indexPath*/) {}
    // The row lost its selection to a tap on another row.
    virtual void didDeselectRowAtIndexPath(TableView& /*tableView*/, const IndexPath& /*indexPath*/) {}
};

}  // namespace kit
