// libcurl opened by SONAME on first use: a missing or incompatible library is said plainly, and
// every request then fails with that reason, as without network, instead of crashing.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "engine/net/curl_library.h"
#include "engine/net/web_request.h"

using namespace engine;

namespace {

TEST(CurlLibrary, AMissingOrIncompatibleLibraryIsSaidAndNotUsed) {
    struct Case {
        const char* name;
        const char* reason;
    };
    const Case cases[] = {
        {"libcurl-kelime-missing.so.4", "cannot open libcurl (libcurl-kelime-missing.so.4: "},
        // A library without curl's functions stands for an incompatible one.
        {"libm.so.6", "cannot use libcurl (libm.so.6 lacks curl_global_init, curl_easy_init"},
    };
    for (const auto& c : cases) {
        log::startCapture();
        std::string why;
        EXPECT_FALSE(CurlLibrary::load({c.name}, &why)) << c.name;
        EXPECT_EQ(why.rfind(c.reason, 0), 0u) << why;
        EXPECT_TRUE(log::captured(std::string("net: ") + c.reason)) << c.name;
        log::stopCapture();
    }
    std::string why = "stale";
    EXPECT_TRUE(CurlLibrary::load({"libcurl-kelime-missing.so.4", "libcurl.so.4"}, &why));
    EXPECT_EQ(why, "");
}

// A fresh process (the system library is opened once per process) whose libcurl is missing; at
// first held, as the game holds it through its first frame.
TEST(CurlLibraryDeathTest, WithoutLibcurlEveryRequestFailsWithTheReason) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ::setenv("KELIME_LIBCURL", "libcurl-kelime-missing.so.4", 1);
            MainThread::markCurrent();
            WebRequest::holdLibraryUntilPrepared();
            auto sent = WebRequest::get("http://127.0.0.1:1/sent?key=secret");
            sent->send();
            for (int i = 0; i < 20; ++i) MainThread::waitAndDrain(0.01);
            const bool heldWaits = !sent->isDone();
            WebRequest::prepare();
            auto cancelled = WebRequest::post("http://127.0.0.1:1/cancelled", "{}");
            cancelled->send();
            cancelled->cancel();
            auto blocking = WebRequest::get("http://127.0.0.1:1/blocking");
            const bool blockingOk = blocking->perform();
            for (int i = 0; i < 500 && PendingWork::count() > 0; ++i)
                MainThread::waitAndDrain(0.01);
            std::fprintf(stderr, "[%s][%s][%s]\n", sent->error().c_str(),
                         cancelled->error().c_str(), blocking->error().c_str());
            const bool failed = heldWaits && sent->isDone() && !sent->transportOk() &&
                                cancelled->isDone() && !blockingOk && !blocking->transportOk();
            std::exit(failed ? 0 : 1);
        },
        ::testing::ExitedWithCode(0),
        "\\[GET http://127.0.0.1:1/sent\\?key=\\*\\*\\*: cannot open libcurl "
        "\\(libcurl-kelime-missing.so.4: [^]]*\\]"
        "\\[POST http://127.0.0.1:1/cancelled: cancelled\\]"
        "\\[GET http://127.0.0.1:1/blocking: cannot open libcurl");
}

}  // namespace
