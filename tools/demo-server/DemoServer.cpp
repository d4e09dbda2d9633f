#include "DemoServer.h"

#include "CatalogText.h"
#include "ConnectionReset.h"
#include "PictureArt.h"
#include "QueryText.h"
#include "SeedHash.h"
#include "kit/base/Gb18030.h"
#include "kit/base/Url.h"
#include "kit/storage/AppHome.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <ctime>

namespace talvex::demo {

namespace {

constexpr int kThreads = 64;          // keep-alive connections each hold a thread, and so do delayed answers
constexpr double kTimeoutHold = 120;  // longer than any client waits
// 32 << 20 is 33,554,432 bytes (32 MiB); httplib refuses a larger body before any handler sees it.
constexpr std::size_t kLargestRequest = 32 << 20;
constexpr const char* kContentType = "text/html";  // what the content servers label their JSON with
constexpr const char* kPageType = "text/html; charset=utf-8";

std::int64_t now() {
    return std::int64_t(std::time(nullptr));
}

void json(httplib::Response& response, const kit::Value& value, const char* type = kContentType) {
    response.status = 200;
    response.set_content(value.dump(-1, ' ', true, kit::Value::error_handler_t::replace), type);
}

// Title and body go into the HTML unescaped, so callers must pass fixed text or numbers, not text
// taken from a request.
void page(httplib::Response& response, int status, const std::string& title, const std::string& body) {
    response.status = status;
    response.set_content(
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><meta name=\"viewport\" "
        "content=\"width=device-width\"><title>" +
            title + "</title></head><body><h1>" + title + "</h1>" + body + "</body></html>",
        kPageType);
}

// The number in "/thumb/123.jpg" between prefix and suffix; digits only.
std::optional<int> numberIn(const std::string& path, std::string_view prefix, std::string_view suffix) {
    // The size test demands at least one character between the two and keeps them from
    // overlapping: "/thumb/.jpg" has 11 characters, exactly 7 + 4, and is refused.
    if (!path.starts_with(prefix) || !path.ends_with(suffix) ||
        path.size() <= prefix.size() + suffix.size()) {
        return std::nullopt;
    }
    const std::string_view digits(path.data() + prefix.size(), path.size() - prefix.size() - suffix.size());
    int value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // from_chars stops at the first character that is no digit, so "12a" fails the end test, and a
    // value too large for int sets an error. It does accept a minus sign, hence the test of the
    // first character, which exists because of the size check above.
    if (error != std::errc() || end != digits.data() + digits.size() || digits.front() == '-')
        return std::nullopt;
    return value;
}

// With an empty prefix and suffix the whole text must be digits; a missing key and an empty value
// both give nullopt.
std::optional<int> numberOf(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    return numberIn(*text, "", "");
}

std::string pathOf(const std::string& address, const std::string& fallback) {
    auto url = kit::Url::parse(address);
    return url ? url->path() : fallback;
}

// The day is counted in UTC, whatever the machine's time zone. gmtime_r fills a local struct, so
// worker threads do not share a buffer as they would with gmtime.
std::string dateText(std::int64_t seconds) {
    const std::time_t time = seconds;
    std::tm utc{};
    gmtime_r(&time, &utc);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &utc);
    return text;
}

// Judges by the path alone, so that a fault can label its body as the normal answer would be
// labelled. The two .php paths are listed because they serve pictures without a picture's ending.
std::string typeOf(const std::string& path) {
    if (path.ends_with(".jpg") || path == "/download.php") return "image/jpeg";
    if (path.ends_with(".png") || path == "/layer.php") return "image/png";
    if (path.ends_with(".gif")) return "image/gif";
    return kContentType;
}

// Tries a whole number first, so that "12" becomes 12 and not 12.0; "1.5" then succeeds as a
// double. Both need the text used up to its end, so a date such as "2024-05-01" gives nullopt and
// stays text.
std::optional<kit::Value> number(const std::string& text) {
    long long whole = 0;
    const char* end = text.data() + text.size();
    if (auto r = std::from_chars(text.data(), end, whole); r.ec == std::errc() && r.ptr == end) return whole;
    double real = 0;
    if (auto r = std::from_chars(text.data(), end, real); r.ec == std::errc() && r.ptr == end) return real;
    return std::nullopt;
}

// Numbers where text belongs, arrays where dictionaries belong; the top level stays a dictionary so
// that a client looks inside.
kit::Value wrongTypes(const kit::Value& value, bool top) {
    // At the top {"a":"12","b":{"c":"3"}} becomes {"a":12,"b":[3]}: the outer keys survive, while
    // the inner dictionary loses its keys and keeps its values as an array.
    if (value.is_object()) {
        kit::Value out = top ? kit::Value::object() : kit::Value::array();
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (top) {
                out[it.key()] = wrongTypes(it.value(), false);
            } else {
                out.push_back(wrongTypes(it.value(), false));
            }
        }
        return out;
    }
    if (value.is_array()) {
        kit::Value out = kit::Value::array();
        for (const auto& element : value) out.push_back(wrongTypes(element, false));
        return out;
    }
    if (value.is_string()) {
        if (auto n = number(value.get<std::string>())) return *n;
    }
    return value;
}

// Turns the body into a dictionary for the access log; a request with any other content type, or
// none, gives an empty one.
kit::Value formFields(const httplib::Request& request) {
    kit::Value form = kit::Value::object();
    const std::string type = request.get_header_value("Content-Type");
    if (type.starts_with("application/x-www-form-urlencoded")) {
        for (auto& [key, value] : splitQuery(request.body)) {
            const std::string name = percentDecoded(key, true);
            // The first of several equal names wins here; in the multipart branch below a later
            // part overwrites an earlier one.
            if (!form.contains(name)) form[name] = percentDecoded(value, true);
        }
    } else if (request.is_multipart_form_data()) {
        for (const auto& [name, part] : request.files) {
            if (part.filename.empty()) {
                form[name] = part.content;
            } else {
                // An uploaded file is described by name, type and size only, which keeps its bytes
                // out of the log line.
                form[name] = {{"filename", part.filename},
                              {"content_type", part.content_type},
                              {"size", part.content.size()}};
            }
        }
    }
    return form;
}

// Reads the body as a query string without looking at the content type; a missing key gives the
// same empty text as an empty value.
std::string formValue(const httplib::Request& request, const std::string& key) {
    return percentDecoded(queryValue(request.body, key).value_or(""), true);
}

// Two digits make a byte, so an odd length is refused, as is empty text. The cast matters because
// isxdigit is undefined for negative char values.
bool isHex(const std::string& text) {
    return !text.empty() && text.size() % 2 == 0 &&
           std::all_of(text.begin(), text.end(), [](char c) { return std::isxdigit((unsigned char)c); });
}

}  // namespace

// content_ and pictures_ read options_, which works because options_ is declared before them in
// the class; keep that order. The seed is part of the picture folder's name, so runs with
// different seeds do not share kept pictures.
DemoServer::DemoServer(Options options)
    : options_(std::move(options)),
      content_(options_.seed, now()),
      pictures_(options_.dataDir / ("pictures-" + std::to_string(options_.seed) + "-v2")) {}

// A std::thread destroyed while still joinable ends the program, so the listening thread must be
// joined first.
DemoServer::~DemoServer() {
    stop();
}

// Whatever can be refused without a port (folder, logs, faults) is checked before the socket is
// bound. server_ marks a running server: the early refusals leave it null, so start() can be
// called again after them.
bool DemoServer::start(int port, std::string* error) {
    auto refuse = [&](std::string reason) {
        if (error) *error = std::move(reason);
        return false;
    };
    if (server_) return refuse("the server is already running");
    if (!kit::AppHome::makeDirectories(options_.dataDir)) {
        return refuse("cannot create the data folder " + options_.dataDir.string());
    }
    pingLog_ = std::make_unique<LineLog>(options_.logFile);
    if (!pingLog_->isOpen()) return refuse("cannot open the log " + options_.logFile.string());
    if (options_.accessLogFile) {
        accessLog_ = std::make_unique<LineLog>(*options_.accessLogFile);
        if (!accessLog_->isOpen())
            return refuse("cannot open the access log " + options_.accessLogFile->string());
    }
    for (const auto& fault : options_.faults) {
        if (!faults_.setFromArgument(fault)) return refuse("not a fault (PATH=MODE): " + fault);
    }

    const kit::Settings& s = options_.settings;
    sitePrefix_ = pathOf(s.webSite(), "/");
    // answerPage() appends "/proxy/..." to this prefix, so "/" has to become "" and "/site/" has
    // to become "/site"; otherwise the joined path would hold a double slash and never match.
    if (sitePrefix_.ends_with('/')) sitePrefix_.pop_back();
    weiboPrefix_ = pathOf(s.weiboApi(), "/weibo/");
    weiboCallback_ = pathOf(s.weiboRedirectUrl(), "/weibo/callback");
    appStorePath_ = pathOf(s.appStoreUrl(), "/store/talvex");
    sisterStorePath_ = pathOf(s.sisterAppStoreUrl(), "/store/pravik");

    server_ = std::make_unique<httplib::Server>();
    // httplib takes ownership of the pool returned here and deletes it when listening ends.
    server_->new_task_queue = [] { return new httplib::ThreadPool(kThreads); };
    server_->set_keep_alive_max_count(1000);
    // An idle connection gives its thread back after 2 seconds.
    server_->set_keep_alive_timeout(2);
    server_->set_payload_max_length(kLargestRequest);
    // httplib's default shares the port (SO_REUSEPORT) with any other server bound there, which would
    // split the requests between two demo servers; only a restart's lingering connections may reuse it.
    server_->set_socket_options([](socket_t sock) {
        const int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    auto handler = [this](const httplib::Request& request, httplib::Response& response) {
        handle(request, response);
    };
    // One pattern takes every path, so routing, faults and the access log stay in handle() rather
    // than in httplib's table.
    server_->Get(".*", handler);
    server_->Post(".*", handler);
    // Both ways of binding end in one number: the port in use, or -1 when binding failed.
    port_ = port == 0 ? server_->bind_to_any_port("127.0.0.1")
                      : (server_->bind_to_port("127.0.0.1", port) ? port : -1);
    if (port_ <= 0) {
        // Dropping the server here lets a later start(), perhaps with another port, get past the
        // check for a running one.
        server_.reset();
        port_ = 0;
        return refuse("cannot listen on 127.0.0.1:" + std::to_string(port));
    }
    root_ = "http://127.0.0.1:" + std::to_string(port_) + "/";
    // The registered redirect address is the settings' one on this server, whatever port it runs on.
    const auto redirect = kit::Url::parse(s.weiboRedirectUrl());
    const std::string redirectQuery = redirect && !redirect->query().empty() ? "?" + redirect->query() : "";
    weibo_ = std::make_unique<WeiboStandIn>(
        weiboPrefix_, WeiboApp{s.weiboAppKey(), s.weiboAppSecret(),
                               root_.substr(0, root_.size() - 1) + weiboCallback_ + redirectQuery});
    {
        std::lock_guard lock(stopMutex_);
        // An earlier stop() leaves the flag set; without this reset every waitFor() after a
        // restart would return at once.
        stopping_ = false;
    }
    // The thread holds a plain pointer, which stays valid because stop() joins the thread before
    // it resets server_.
    thread_ = std::thread([server = server_.get()] { server->listen_after_bind(); });
    // httplib ignores a stop() that comes before its loop runs; wait for the loop (bounded).
    for (int i = 0; i < 5000 && !server_->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

// Does nothing when the server is not running, so an explicit stop() followed by the destructor's
// is fine.
void DemoServer::stop() {
    if (!server_) return;
    {
        std::lock_guard lock(stopMutex_);
        // Set under the mutex that waitFor() holds while testing it, so a request about to sleep
        // cannot miss the wake-up. It must come before the join: httplib's loop ends only when its
        // workers finish, and a held request could otherwise keep one for up to kTimeoutHold
        // seconds.
        stopping_ = true;
    }
    stopped_.notify_all();
    server_->stop();
    if (thread_.joinable()) thread_.join();
    server_.reset();
}

bool DemoServer::waitFor(double seconds) {
    std::unique_lock lock(stopMutex_);
    // wait_for returns the predicate's value, here "stopping", and the negation turns it round:
    // true after the full time, false as soon as stop() sets the flag. The predicate also absorbs
    // spurious wake-ups.
    return !stopped_.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return stopping_; });
}

std::optional<Publication> DemoServer::publish(const std::string& cateId, int n) {
    return content_.publish(cateId, n, now());
}

bool DemoServer::setFault(const std::string& path, const std::string& mode) {
    return faults_.set(path, mode);
}

void DemoServer::clearFaults() {
    faults_.clearAll();
}

void DemoServer::setVersion(std::string version) {
    content_.setVersion(std::move(version));
}

void DemoServer::expireWeiboTokens() {
    if (weibo_) weibo_->expireTokens();
}

// Runs on many worker threads at once. The time is taken first, so the log shows when a request
// arrived even if its answer was delayed.
void DemoServer::handle(const httplib::Request& request, httplib::Response& response) {
    const std::string time = timestampText(std::chrono::system_clock::now());
    const std::string query = rawQuery(request.target);
    std::optional<Fault> fault;
    // Admin requests are exempt from faults; otherwise a fault on "*" would also catch the request
    // meant to clear it.
    if (!request.path.starts_with("/_admin/")) fault = faults_.find(request.path);
    if (fault && (fault->kind == Fault::Kind::Timeout || fault->kind == Fault::Kind::Reset)) {
        // No answer will come: the request is logged as it arrives.
        response.status = 0;
        logAccess(request, response, query, time, fault);
        // Whether the hold runs out or stop() cuts it short, the connection is reset afterwards,
        // so the result of waitFor() is not needed.
        if (fault->kind == Fault::Kind::Timeout) waitFor(kTimeoutHold);
        abandon(request, response);
        return;
    }
    // Faults work in two stages: applyFault() may give the whole answer before the normal one is
    // made, and spoil() alters a normal answer already made. For a delay that ran its course,
    // spoil() changes nothing.
    if (!fault || !applyFault(*fault, request, response)) {
        answer(request, response, query);
        if (fault) spoil(*fault, response);
    }
    // Logged after the answer, so the line carries the final status.
    logAccess(request, response, query, time, fault);
}

void DemoServer::abandon(const httplib::Request& request, httplib::Response& response) {
    // If the connection cannot be reset, the client gets a 500 page rather than an answer that
    // looks like success.
    if (!resetConnection(request)) page(response, 500, "500", "<p>连接重置失败</p>");
}

bool DemoServer::applyFault(const Fault& fault, const httplib::Request& request,
                            httplib::Response& response) {
    using K = Fault::Kind;
    const std::string type = typeOf(request.path);
    switch (fault.kind) {
        case K::Delay:
            // A completed wait returns false, which asks handle() for the normal answer, merely
            // late.
            if (waitFor(fault.delay)) return false;
            // Stopping: give up as a dead server would.
            response.status = 0;
            abandon(request, response);
            return true;
        case K::Timeout:
        case K::Reset:
            return false;  // handled before any answer
        case K::Status:
            page(response, fault.status, std::to_string(fault.status), "<p>服务器错误</p>");
            return true;
        case K::Empty:
            response.status = 200;
            // Keeps the content type the path normally has, so only the missing body tells the
            // client that something is wrong.
            response.set_content("", type);
            return true;
        case K::Space:
            response.status = 200;
            response.set_content(" ", type);
            return true;
        case K::Garbage: {
            std::string bytes = "\x89<{\"wallpaper\":[\xff\xfe";
            // The bytes are derived from the seed and the position rather than from a random
            // generator, so a failure seen with one seed can be repeated.
            for (int i = 0; i < 200; ++i) bytes.push_back(char(seedHash(options_.seed, 0x6A5B, i) & 0xFF));
            response.status = 200;
            response.set_content(bytes, type);
            return true;
        }
        case K::Html:
            // Sent with status 200, so a client that checks only the status takes this page for
            // its data.
            page(response, 200, "网络连接提示", "<p>您访问的页面暂时无法打开，请稍后再试。</p>");
            return true;
        case K::Huge:
            // Goes through the picture cache under one name for all paths. That name also sets the
            // label: image/png, even where JSON was asked for.
            servePicture(response, "huge.png", [] { return drawHugePicture(); });
            return true;
        case K::Truncate:
        case K::WrongTypes:
            // These two need a finished body to work on, so the normal answer is made first and
            // spoil() changes it.
            return false;
    }
    return false;
}

void DemoServer::spoil(const Fault& fault, httplib::Response& response) {
    if (fault.kind == Fault::Kind::WrongTypes) {
        // Pictures, pages and other bodies that are not a JSON dictionary pass unchanged.
        // Replacing the body directly is enough, because httplib works out its length when it
        // sends it.
        if (auto value = kit::parseJson(response.body); value && value->is_object()) {
            response.body =
                wrongTypes(*value, true).dump(-1, ' ', true, kit::Value::error_handler_t::replace);
        }
    } else if (fault.kind == Fault::Kind::Truncate) {
        // The whole length is announced and half of it sent, then the connection closes.
        auto body = std::make_shared<std::string>(std::move(response.body));
        const std::string type = response.get_header_value("Content-Type");
        response.body.clear();
        // set_content_provider adds a Content-Type of its own; without the erase the header would
        // appear twice.
        response.headers.erase("Content-Type");
        response.set_content_provider(
            body->size(), type, [body](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                const std::size_t half = body->size() / 2;
                // For a body of 1001 bytes, half is 500: bytes 0 to 499 go out, and the call at
                // offset 500 returns false, which makes httplib give up the connection with 501
                // bytes still owed.
                if (offset >= half) return false;
                sink.write(body->data() + offset, std::min(length, half - offset));
                return true;
            });
    }
}

void DemoServer::answer(const httplib::Request& request, httplib::Response& response,
                        const std::string& query) {
    const std::string& path = request.path;
    if (request.method == "POST" && path.starts_with("/_admin/")) return answerAdmin(path, request, response);
    if (weibo_->handle(request, response)) return;
    if (request.method == "POST" && path == "/collect.php") {
        // The status is text, not a number: "1" when the field t is hex digits in pairs, "0"
        // otherwise, including when t is missing.
        return json(response, {{"status", isHex(formValue(request, "t")) ? "1" : "0"}});
    }
    if (request.method == "GET") {
        // Any path ending in .gif counts as a usage report, whatever its name, so no picture route
        // below may use that ending. The line is logged before the pixel is sent.
        if (path.ends_with(".gif")) {
            pingLog_->append({{"time", timestampText(std::chrono::system_clock::now())},
                              {"path", path},
                              {"query", decodedQuery(query)}});
            response.status = 200;
            response.set_content(pixelGif(), "image/gif");
            return;
        }
        // Each of these returns false without touching the response when the path is not its own,
        // so they can be tried in a row and the 404 below starts clean.
        if (answerContent(path, query, response) || answerPicture(path, query, response) ||
            answerPage(path, response)) {
            return;
        }
    }
    page(response, 404, "404", "<p>页面不存在</p>");
}

bool DemoServer::answerContent(const std::string& path, const std::string& query,
                               httplib::Response& response) {
    // A missing key becomes empty text, and values are passed on without percent-decoding.
    const auto value = [&](const char* key) { return queryValue(query, key).value_or(""); };
    if (path == "/cate_date_s.php") {
        json(response, content_.catalogChangeTime());
    } else if (path == "/cates_s.php") {
        json(response, content_.categoryList());
    } else if (path == "/date.php") {
        json(response, content_.categoryChangeTime(value("cate_id")));
    } else if (path == "/wallpapers.php") {
        // A page number that is missing or not made of digits is passed on as 0. root_ goes along
        // so that addresses in the answer can lead back to this server.
        json(response, content_.page(value("cate_id"), numberOf(value("p")).value_or(0), root_));
    } else if (path == "/hotsearch_date.php") {
        json(response, content_.hotWordsChangeTime());
    } else if (path == "/hotsearch.php") {
        json(response, content_.hotWords(root_));
    } else if (path == "/get_detail_iphone.php") {
        json(response, content_.detail(value("id")));
    } else if (path == "/welcome.php") {
        json(response, content_.welcome(root_, numberOf(queryValue(query, "height")).value_or(kFullHeight)));
    } else if (path == "/ini/version.php") {
        json(response, content_.version(options_.settings.appStoreUrl()));
    } else if (path == "/iosquery") {
        // A word that is not GB 18030 finds nothing.
        const std::string word = kit::Gb18030::unescape(searchWord(query)).value_or("");
        json(response, content_.search(word, root_));
    } else {
        return false;
    }
    return true;
}

bool DemoServer::answerPicture(const std::string& path, const std::string& query,
                               httplib::Response& response) {
    // Shared by the routes that draw a wallpaper at some size. The name is the key in the picture
    // cache, so each size needs a folder of its own; otherwise a thumbnail could be served as the
    // full picture.
    auto wallpaper = [&](std::optional<int> id, const std::string& name, int width, int height) {
        const auto picture = id ? content_.picture(*id) : std::nullopt;
        if (!picture) return page(response, 404, "404", "<p>图片不存在</p>");
        servePicture(response, name, [picture, width, height] {
            return drawWallpaper(picture->look, picture->id, picture->title, width, height);
        });
    };
    const std::uint64_t seed = options_.seed;
    if (path == "/download.php") {
        const auto id = numberOf(queryValue(query, "id"));
        // Without a usable id the name says 0, but it is never used, because the lambda answers
        // 404 first.
        wallpaper(id, "full/" + std::to_string(id.value_or(0)) + ".jpg", kFullWidth, kFullHeight);
    } else if (auto id = numberIn(path, "/thumb/", ".jpg")) {
        wallpaper(id, "thumb/" + std::to_string(*id) + ".jpg", kThumbWidth, kThumbHeight);
    } else if (auto id = numberIn(path, "/day/", ".jpg"); id || (id = numberIn(path, "/banner/", ".jpg"))) {
        wallpaper(id, "wide/" + std::to_string(*id) + ".jpg", kHeaderWidth, kHeaderHeight);
    } else if (path == "/layer.php") {
        const auto id = numberOf(queryValue(query, "id"));
        const auto day = id ? content_.dayOfHeader(*id) : std::nullopt;
        if (!day) {
            page(response, 404, "404", "<p>图片不存在</p>");
        } else {
            // The overlay shows the day's date, which moves with the calendar while the header ids
            // stay: one kept overlay per date, so a later run never shows an earlier day's.
            const std::string date = dateText(day->time);
            servePicture(response, "layer/" + std::to_string(*id) + "-" + date + ".png", [day, date] {
                return drawTextOverlay(day->subject, date, kDayTextWidth, kDayTextHeight);
            });
        }
    } else if (auto id = numberIn(path, "/caption/", ".png")) {
        const auto picture = content_.picture(*id);
        const auto category = picture ? content_.categoryName(picture->cateId) : std::nullopt;
        if (!category) {
            page(response, 404, "404", "<p>图片不存在</p>");
        } else {
            servePicture(response, "caption/" + std::to_string(*id) + ".png", [picture, category] {
                return drawTextOverlay(picture->title, *category, kCaptionWidth, kCaptionHeight);
            });
        }
    } else if (path == "/ad/pravik.jpg") {
        servePicture(response, "ad/pravik.jpg", [seed] {
            return drawPoster(seedHash(seed, 0xAD), "Pravik", "下载PravikAPP，开启无限精品美图之旅", kAdWidth,
                              kAdHeight);
        });
    } else if (auto n = numberIn(path, "/recommend/", ".jpg");
               n && *n >= 1 && *n <= int(recommendedWords().size())) {
        const std::string word = recommendedWords()[*n - 1];
        servePicture(response, "recommend/" + std::to_string(*n) + ".jpg", [seed, n, word] {
            return drawPoster(seedHash(seed, 0x5EC, *n), word, "编辑推荐", kRecommendWidth, kRecommendHeight);
        });
    } else if (numberIn(path, "/welcome/", ".jpg") == content_.welcomeId() ||
               numberIn(path, "/welcome/960/", ".jpg") == content_.welcomeId()) {
        // The cover fills the screen: a 3.5-inch screen gets its own height rather than a squeezed one.
        const int height = path.starts_with("/welcome/960/") ? kShortScreenHeight : kFullHeight;
        // The path without its leading slash is the cache name, so the two heights are kept apart.
        servePicture(response, path.substr(1), [seed, height] {
            return drawPoster(seedHash(seed, 0x3E1C), "Talvex壁纸", "每天都有新壁纸", kFullWidth, height);
        });
    } else {
        return false;
    }
    return true;
}

void DemoServer::servePicture(httplib::Response& response, const std::string& name,
                              const PictureCache::Maker& make) {
    auto bytes = pictures_.get(name, make);
    if (!bytes) return page(response, 500, "500", "<p>图片生成失败</p>");
    response.status = 200;
    // The name's ending decides the content type, so every name passed in must end in .jpg or .png
    // as its maker draws it.
    response.set_content(std::move(*bytes), typeOf("/" + name));
}

// The compared paths come from the settings, so the pages follow wherever the settings place the
// site and the stores.
bool DemoServer::answerPage(const std::string& path, httplib::Response& response) {
    if (path == sitePrefix_ + "/proxy/proxy.php") {
        page(response, 200, "关于Talvex壁纸",
             "<p>Talvex壁纸每天为你精选高清手机壁纸：风景、动漫、萌宠、城市、星空……总有一张适合你。</p>"
             "<p>联系我们：feedback@talvex.example</p>");
    } else if (path == sitePrefix_ + "/proxy/ipro.php") {
        page(response, 200, "Talvex壁纸", "<p>我在Talvex壁纸发现了一张好看的壁纸，快来下载吧！</p>");
    } else if (path == appStorePath_) {
        page(response, 200, "Talvex壁纸 - 应用商店", "<p>免费下载 · 4.8 分 · 每日更新精美壁纸</p>");
    } else if (path == sisterStorePath_) {
        page(response, 200, "Pravik - 应用商店", "<p>Pravik：为你收集美丽，开启无限精品美图之旅。</p>");
    } else if (path == weiboCallback_) {
        page(response, 200, "授权成功", "<p>请返回应用继续操作。</p>");
    } else {
        return false;
    }
    return true;
}

void DemoServer::answerAdmin(const std::string& path, const httplib::Request& request,
                             httplib::Response& response) {
    const std::string query = rawQuery(request.target);
    const auto value = [&](const char* key) -> std::optional<std::string> {
        // The query string wins over the form body, so an admin request can carry its values
        // either way.
        auto v = queryValue(query, key);
        if (!v) v = queryValue(request.body, key);
        if (v) return percentDecoded(*v, false);
        return std::nullopt;
    };
    auto refuse = [&](const std::string& reason) {
        json(response, {{"error", reason}}, "application/json");
        // Must follow json(), which sets the status to 200.
        response.status = 400;
    };
    if (path == "/_admin/publish") {
        // A missing category or number is passed on as "" or 0, which leaves the refusal to
        // publish().
        auto published = publish(value("cate_id").value_or(""), numberOf(value("n")).value_or(0));
        if (!published) return refuse("unknown category or n outside 1...500");
        return json(response,
                    {{"cate_id", published->cateId},
                     {"n", std::to_string(published->added)},
                     {"date", published->date},
                     {"count", published->count}},
                    "application/json");
    }
    if (path == "/_admin/fault") {
        const auto mode = value("mode");
        const auto target = value("path");
        // "clear" without a path removes every fault; with a path it goes through setFault(),
        // which removes just that one.
        if (mode == "clear" && !target) {
            clearFaults();
        } else if (!mode || !target || !setFault(*target, *mode)) {
            return refuse("unknown fault: give path and mode");
        }
        // mode is present here, since both ways past the test above require it; "*" in the reply
        // stands for all paths.
        return json(response, {{"path", target.value_or("*")}, {"mode", *mode}}, "application/json");
    }
    if (path == "/_admin/version") {
        const auto version = value("version");
        if (!version || version->empty()) return refuse("give version");
        setVersion(*version);
        return json(response, {{"version", *version}}, "application/json");
    }
    if (path == "/_admin/weibo/expire") {
        expireWeiboTokens();
        return json(response, {{"expired", "1"}}, "application/json");
    }
    refuse("unknown admin request");
}

void DemoServer::logAccess(const httplib::Request& request, const httplib::Response& response,
                           const std::string& query, const std::string& time,
                           const std::optional<Fault>& fault) {
    if (!accessLog_) return;
    kit::Value entry = {{"time", time},
                        {"method", request.method},
                        {"path", request.path},
                        {"query", decodedQuery(query)},
                        {"form", formFields(request)},
                        {"status", response.status}};
    // The key appears only when a fault was in force, so untouched requests can be told apart by
    // its absence.
    if (fault) entry["fault"] = fault->mode;
    accessLog_->append(entry);
}

}  // namespace talvex::demo
