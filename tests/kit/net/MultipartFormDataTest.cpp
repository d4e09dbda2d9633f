/*
 * Checks how form fields and files are encoded as a multipart body, first against exact bytes and
 * then through a real HTTP server. The encoding tests read the boundary from the content type and
 * use it to examine the body. The last test runs a local server on its own thread, uploads a form
 * through the curl transport and compares what the server parsed with what was put in.
 */
#include <httplib.h>

#include <thread>

#include "kit/base/Random.h"
#include "kit/net/CurlTransport.h"
#include "kit/net/HttpOperation.h"
#include "kit/net/MultipartFormData.h"
#include "kit/testing/Environment.h"

namespace kit {
namespace {

// Returns everything after "boundary=", so the boundary must be the last parameter and unquoted:
// "multipart/form-data; boundary=abc" gives "abc". Without the key the result is empty.
std::string boundaryOf(const std::string& contentType) {
    const std::string key = "boundary=";
    auto at = contentType.find(key);
    return at == std::string::npos ? "" : contentType.substr(at + key.size());
}

class MultipartFormDataTest : public testing::Environment {};

TEST_F(MultipartFormDataTest, PartsComeInOrderWithTheirHeadersBetweenBoundaries) {
    MultipartFormData form;
    form.addField("status", "壁纸 #分享#");
    // The length is given because the bytes contain a NUL, where a plain C string would end.
    form.addFile("pic", "file.jpg", "image/jpeg", std::string("\xff\xd8\x00\r\n\xff\xd9", 7));
    auto encoded = form.encode();

    ASSERT_TRUE(encoded.contentType.starts_with("multipart/form-data; boundary="));
    const std::string b = boundaryOf(encoded.contentType);
    ASSERT_FALSE(b.empty());
    // Each part opens with "--" and the boundary and ends with a line break; the closing boundary
    // has two more dashes. Only the file part carries a filename and a Content-Type.
    EXPECT_EQ(encoded.body, "--" + b +
                                "\r\nContent-Disposition: form-data; name=\"status\"\r\n\r\n壁纸 #分享#\r\n"
                                "--" +
                                b +
                                "\r\nContent-Disposition: form-data; name=\"pic\"; filename=\"file.jpg\"\r\n"
                                "Content-Type: image/jpeg\r\n\r\n" +
                                std::string("\xff\xd8\x00\r\n\xff\xd9", 7) + "\r\n--" + b + "--\r\n");
}

TEST_F(MultipartFormDataTest, NamesCannotBreakOutOfTheirHeaderAndTheBoundaryIsNeverInAPart) {
    MultipartFormData form;
    form.addField("a\"\r\nX-Evil: 1", "v");
    auto encoded = form.encode();
    // The quote, CR and LF become %22, %0D and %0A, so the name can neither close its quotes nor
    // start a new header line.
    EXPECT_NE(encoded.body.find("name=\"a%22%0D%0AX-Evil: 1\"\r\n"), std::string::npos);
    EXPECT_EQ(encoded.body.find("\r\nX-Evil"), std::string::npos);

    // The same seed draws the same first boundary: put it into a part and a new one must be drawn.
    Random::seed(42);
    // A form without parts has nothing to collide with, so it keeps the first boundary drawn.
    const std::string first = boundaryOf(MultipartFormData().encode().contentType);
    // Rewinds the generator so that the next form draws that same boundary first, now found inside
    // its file.
    Random::seed(42);
    MultipartFormData holding;
    holding.addFile("pic", "p.jpg", "image/jpeg", "xx--" + first + "--yy");
    auto redrawn = holding.encode();
    const std::string second = boundaryOf(redrawn.contentType);
    EXPECT_NE(second, first);
    EXPECT_EQ(std::string("xx--" + first + "--yy").find(second), std::string::npos);
}

// A real server reads the fields and the file, with its name and content type.
TEST_F(MultipartFormDataTest, AServerReadsTheFieldsAndTheFile) {
    // The transfer crosses a real socket and a second thread, which a manual clock cannot move
    // along.
    useRealTime();
    httplib::Server server;
    std::string status, fileName, fileType, fileContent;
    // Runs on a server thread and writes to the test's locals, which are therefore read only after
    // the join.
    server.Post("/upload", [&](const httplib::Request& request, httplib::Response& response) {
        status = request.get_file_value("status").content;
        const auto pic = request.get_file_value("pic");
        fileName = pic.filename;
        fileType = pic.content_type;
        fileContent = pic.content;
        response.set_content("{}", "application/json");
    });
    // Binding before the thread starts makes the port known here, while listen_after_bind() blocks
    // over there.
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { server.listen_after_bind(); });
    EXPECT_TRUE(runUntil([&] { return server.is_running(); }, 10));  // a stop() before this is ignored

    MultipartFormData form;
    form.addField("status", "第一行\r\n第二行");
    const std::string bytes("\xff\xd8\r\n--\x00\xff\xd9", 8);
    form.addFile("pic", "wallpaper.jpg", "image/jpeg", bytes);
    HttpRequest request("http://127.0.0.1:" + std::to_string(port) + "/upload");
    request.setMethod("POST");
    form.applyTo(request);
    bool done = false;
    auto transport = std::make_shared<CurlTransport>();
    auto operation = std::make_shared<HttpOperation>(request, transport);
    // Both handlers set done, so a failed upload ends the wait too and then shows up in the
    // comparisons below.
    operation->setCompletion([&](const HttpResponse&, const std::string&) { done = true; },
                             [&](const std::optional<HttpResponse>&, const Error&) { done = true; });
    operation->start();
    EXPECT_TRUE(runUntil([&] { return done; }, 10));
    operation.reset();
    transport.reset();
    server.stop();
    // Must come before the thread object is destroyed, since destroying a joinable std::thread
    // terminates the program.
    thread.join();

    EXPECT_EQ(status, "第一行\r\n第二行");
    EXPECT_EQ(fileName, "wallpaper.jpg");
    EXPECT_EQ(fileType, "image/jpeg");
    // The content holds a line break, dashes and a NUL, so it matches only if the parser split the
    // body at the real boundary and kept binary data whole.
    EXPECT_EQ(fileContent, bytes);
}

}  // namespace
}  // namespace kit
