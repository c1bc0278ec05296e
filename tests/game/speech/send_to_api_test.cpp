// One recognize request against a loopback server: what goes out, and what comes back for a
// success, an error status and no exchange at all.
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <thread>

#include "engine/core/log.h"
#include "game/speech/speech.h"

using namespace game;

namespace {

// Sends recognize requests over real HTTP to a server in the same process and checks both ends. A
// test sets status_ and reply_ first, then calls sendToApi(); the handler copies the request into
// seen_ on a server thread and answers with those values. The call returns after the reply has
// come in, so seen_ is read only then. SetUp waits until the server is running, and TearDown stops
// it before joining its thread, since the join would otherwise not return.
class SendToApi : public ::testing::Test {
  protected:
    void SetUp() override {
        server_.Post("/v1/speech:recognize",
                     [this](const httplib::Request& req, httplib::Response& res) {
                         seen_ = req;
                         res.status = status_;
                         res.set_content(reply_, "application/json; charset=UTF-8");
                     });
        // The system picks a free port, so base() is of use only after this call.
        port_ = server_.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port_, 0);
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::yield();
    }
    void TearDown() override {
        server_.stop();
        thread_.join();
    }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
    static Speech speech() {
        const float samples[] = {0.0f, 0.5f, -0.5f, 1.0f};
        return Speech::fromSamples(samples, 4, 16000);
    }

    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    int status_ = 200;
    std::string reply_;
    httplib::Request seen_;
};

TEST_F(SendToApi, SuccessReturnsTheWholeBodyOfAJsonPostWithALength) {
    reply_ = R"({"results":[{"alternatives":[{"transcript":"apple","confidence":0.9}]}]})";
    const Speech s = speech();
    std::string response;
    EXPECT_TRUE(s.sendToApi(base(), recognizeUrl("KEY-1"), response));
    EXPECT_EQ(response, reply_);
    EXPECT_EQ(readTranscript(response), "apple");

    EXPECT_EQ(seen_.get_param_value("key"), "KEY-1");
    EXPECT_EQ(seen_.body, s.body());
    EXPECT_EQ(seen_.get_header_value("Accept"), "application/json");
    EXPECT_EQ(seen_.get_header_value("Content-Type"), "application/json; charset=utf-8");
    // The length is declared up front, which is why no chunked Transfer-Encoding may appear.
    EXPECT_EQ(seen_.get_header_value("Content-Length"), std::to_string(s.body().size()));
    EXPECT_FALSE(seen_.has_header("Transfer-Encoding"));
}

TEST_F(SendToApi, BaseWithoutATrailingSlashStillReachesThePath) {
    reply_ = "{}";
    std::string response;
    std::string b = base();
    // recognizeUrl() starts with no slash of its own, so plain joining would run the port number
    // straight into "v1/speech:recognize".
    b.pop_back();
    EXPECT_TRUE(speech().sendToApi(b, recognizeUrl("k"), response));
    EXPECT_EQ(response, "{}");
    EXPECT_EQ(readTranscript(response), std::nullopt);
}

TEST_F(SendToApi, ErrorStatusIsAnExchangeWithTheStatusText) {
    status_ = 400;
    reply_ =
        R"({"error":{"code":400,"message":"API key not valid. Please pass a valid API key.","status":"INVALID_ARGUMENT"}})";
    std::string response;
    // True means that a reply came back, whatever its status. A refusal is told by the "ERROR  ::
    // " prefix, and such a text yields no transcript.
    EXPECT_TRUE(speech().sendToApi(base(), recognizeUrl("wrong"), response));
    EXPECT_EQ(response.rfind("ERROR  :: ", 0), 0u) << response;
    EXPECT_NE(response.find("400"), std::string::npos);
    EXPECT_NE(response.find("Bad Request"), std::string::npos);
    EXPECT_NE(response.find("Content-Type"), std::string::npos);
    EXPECT_EQ(readTranscript(response), std::nullopt);
}

TEST(SendToApiOffline, NoExchangeIsFalseWithTheFailureAndNoKey) {
    // A port nobody listens on: bound, never listened on, closed again.
    int port = 0;
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // sin_port is zero from the initialiser, so bind() picks a free port and getsockname()
        // reads it back.
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        socklen_t len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        ::close(fd);
    }
    const float one = 1.0f;
    const Speech s = Speech::fromSamples(&one, 1, 16000);
    std::string response;
    EXPECT_FALSE(s.sendToApi("http://127.0.0.1:" + std::to_string(port) + "/",
                             recognizeUrl("SECRET-KEY-42"), response));
    EXPECT_FALSE(response.empty());
    // The key travels in the URL's query, so a failure text that quoted the URL would carry the
    // key along.
    EXPECT_EQ(response.find("SECRET-KEY-42"), std::string::npos) << response;
    EXPECT_EQ(readTranscript(response), std::nullopt);
}

}  // namespace
