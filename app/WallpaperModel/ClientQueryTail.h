#pragma once

#include <string>

namespace talvex {

// The client query tail that every request of the program ends with, built in this one place:
// the bundle's version, the system version, the device's name, its screen in the servers' terms, the
// device identifier, and the channels of the installation's first build and of this one.
//
//     ClientQueryTail::ofThisInstallation().text()
//     -> "v=2.3.0&dv=7.0&dn=iPhone5_2&width=640&height=1136&dr=640*1136&h=...&r=0005-0005"
class ClientQueryTail {
  public:
    // Records this build's channel as the installation's first when none is recorded yet; a tail keeps
    // the channels it was made with.
    static ClientQueryTail ofThisInstallation();

    // Built afresh each call, from the device profile and the bundle of the moment.
    std::string text() const;
    // The device's name as the servers know it ("iPhone5_2"); the machine identifier when unknown.
    static std::string deviceName();

  private:
    explicit ClientQueryTail(std::string channels) : channels_(std::move(channels)) {}

    std::string channels_;
};

}  // namespace talvex
