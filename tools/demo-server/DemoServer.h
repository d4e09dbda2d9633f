#pragma once

#include "DemoContent.h"
#include "FaultTable.h"
#include "LineLog.h"
#include "PictureCache.h"
#include "WeiboStandIn.h"
#include "kit/base/Settings.h"

#include <httplib.h>

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace talvex::demo {

// The demo content server on 127.0.0.1: content, search and ping server, full-size pictures, the
// web site's pages, the store pages and the microblog open API stand-in, all at one address, with
// faults that can be switched on per path and content that can be published while it runs.
//
// In tests: DemoServer server(options); server.start(0); writeDemoSettings(file, server.port());
class DemoServer {
  public:
    struct Options {
        std::filesystem::path dataDir;                       // pictures are kept below it
        std::filesystem::path logFile;                       // one JSON line per usage report
        std::optional<std::filesystem::path> accessLogFile;  // one JSON line per request
        // Paths of the microblog API, the web site and the store pages, and the registered
        // application; the addresses' hosts do not matter, the server answers on its own port.
        kit::Settings settings;
        std::uint64_t seed = 1;
        std::vector<std::string> faults;  // "PATH=MODE", as --fault gives them
    };

    explicit DemoServer(Options options);
    ~DemoServer();
    DemoServer(const DemoServer&) = delete;
    DemoServer& operator=(const DemoServer&) = delete;

    // Listens on 127.0.0.1:port (0: any free port) and answers from a thread pool until stop();
    // false with a reason in error when it cannot.
    bool start(int port, std::string* error = nullptr);
    void stop();
    int port() const { return port_; }
    // "http://127.0.0.1:PORT/"
    const std::string& address() const { return root_; }

    // What the /_admin/ requests do.
    std::optional<Publication> publish(const std::string& cateId, int n);
    bool setFault(const std::string& path, const std::string& mode);
    void clearFaults();
    void setVersion(std::string version);
    void expireWeiboTokens();

  private:
    void handle(const httplib::Request& request, httplib::Response& response);
    // Answers in place of the normal answer; false when the normal answer is still to be given.
    bool applyFault(const Fault& fault, const httplib::Request& request, httplib::Response& response);
    void spoil(const Fault& fault, httplib::Response& response);
    // Resets the connection, so the client gets no answer at all.
    void abandon(const httplib::Request& request, httplib::Response& response);
    void answer(const httplib::Request& request, httplib::Response& response, const std::string& query);
    bool answerContent(const std::string& path, const std::string& query, httplib::Response& response);
    bool answerPicture(const std::string& path, const std::string& query, httplib::Response& response);
    bool answerPage(const std::string& path, httplib::Response& response);
    void answerAdmin(const std::string& path, const httplib::Request& request, httplib::Response& response);
    void servePicture(httplib::Response& response, const std::string& name, const PictureCache::Maker& make);
    void logAccess(const httplib::Request& request, const httplib::Response& response,
                   const std::string& query, const std::string& time, const std::optional<Fault>& fault);
    // Waits, unless the server stops first; false when it stops.
    bool waitFor(double seconds);

    Options options_;
    DemoContent content_;
    PictureCache pictures_;
    FaultTable faults_;
    std::unique_ptr<LineLog> pingLog_;
    std::unique_ptr<LineLog> accessLog_;
    std::unique_ptr<WeiboStandIn> weibo_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    std::string root_;
    std::string sitePrefix_, weiboPrefix_, weiboCallback_, appStorePath_, sisterStorePath_;

    std::mutex stopMutex_;
    std::condition_variable stopped_;
    bool stopping_ = false;
};

}  // namespace talvex::demo
