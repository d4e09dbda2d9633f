#pragma once

#include "kit/ui/IndexPath.h"

#include <memory>

namespace kit {

class TableView;
class TableViewCell;

// Where a table's rows come from.
class TableViewDataSource {
  public:
    virtual ~TableViewDataSource() = default;

    virtual int numberOfSectionsInTableView(TableView& /*tableView*/) { return 1; }
    virtual int numberOfRowsInSection(TableView& tableView, int section) = 0;
    // A cell, dequeued from the table or made new; none leaves the row empty.
    virtual std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& tableView,
                                                                 const IndexPath& indexPath) = 0;
};

}  // namespace kit
