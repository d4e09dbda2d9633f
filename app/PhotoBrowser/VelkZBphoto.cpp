#include "VelkZBphoto.h"

#include "HTTPService/PingbackService.h"

#include "kit/base/Settings.h"

namespace talvex {

VelkZBphoto::VelkZBphoto(std::string pID)
    : pID_(std::move(pID)), root_site_(kit::Settings::current().downloadPrefix()) {
    photoURL_ = root_site_ + pID_ + "&" + PingbackService::sharedPingbackService()->getHRV();
}

}  // namespace talvex
