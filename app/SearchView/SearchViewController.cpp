#include "SearchViewController.h"

#include "kit/components/SidePanelController.h"
#include "kit/graphics/Image.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/View.h"

namespace talvex {

void SearchViewController::viewDidLoad() {
    auto background = std::make_shared<kit::ImageView>(view()->bounds());
    background->setImage(kit::Image::named("testbg"));
    view()->addSubview(background);
}

void SearchViewController::searchBarTextEndEdit() {
    if (auto container = kit::SidePanelController::sidePanelController(*this))
        container->setCenterPanelHidden(false, true, 0.3);
}

}  // namespace talvex
