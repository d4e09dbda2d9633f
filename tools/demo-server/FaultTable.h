#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace talvex::demo {

// How answers for a path go wrong.
struct Fault {
    enum class Kind {
        Status,      // "status:N": that HTTP status
        Delay,       // "delay:SECONDS": the normal answer, late
        Timeout,     // no answer at all until the client gives up
        Empty,       // an empty body
        Space,       // a body of one space
        Garbage,     // bytes that are neither JSON nor a picture
        Html,        // an error page, as a captive portal or proxy sends it
        Truncate,    // the full length announced, half of the body sent, the connection closed
        Reset,       // the connection reset before any answer
        WrongTypes,  // numbers where text belongs, arrays where dictionaries belong
        Huge,        // a 12,000 x 12,000 picture
    };
    Kind kind = Kind::Status;
    int status = 0;
    double delay = 0;
    std::string mode;  // as given, for the access log

    // "clear" is not a fault; it removes one (FaultTable::set).
    static std::optional<Fault> parse(std::string_view mode);
};

// The faults in force, by request path. A path ending in "*" covers every path it begins; an exact
// path wins over such a prefix, a longer prefix over a shorter one. Safe from any thread.
class FaultTable {
  public:
    // Sets (or with mode "clear" removes) the fault of a path; false for an unknown mode.
    bool set(std::string path, std::string_view mode);
    // "PATH=MODE", as given on the command line.
    bool setFromArgument(std::string_view argument);
    void clearAll();
    std::optional<Fault> find(const std::string& path) const;

  private:
    mutable std::mutex mutex_;
    std::map<std::string, Fault> faults_;
};

}  // namespace talvex::demo
