// The demo project written as a static tree and served by a stock nginx with the shipped
// configuration: a first start with the bulk download, then an activity download, through it.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "run_kelime.h"

using namespace e2e;
namespace fs = std::filesystem;

namespace {

// Builds the demo project into a static tree, starts nginx on it at a free loopback port, and
// checks it first with curl and then with the real game. StaticNginx ties the steps together: the
// port is picked first because the address goes into the build, then the builder runs, nginx is
// forked, and the constructor polls until the port answers. Tests must check up() before using it,
// as construction reports no failure itself. The sandbox has to outlive the server, which keeps
// its tree, logs and output files there.
int freePort() {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zero-initialised, so sin_port is 0 and bind lets the kernel choose a port; getsockname then
    // writes the chosen one back into the same struct.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(s);
    return ntohs(a.sin_port);
}

// Only a TCP connection is tried, with no HTTP request, so true means that something is listening
// on the port and nothing more.
bool answers(int port) {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    return ok;
}

// Takes the first path that exists; an empty result means nginx was not found, which the tests
// assert against before building anything.
std::string nginxProgram() {
    for (const char* p : {"/usr/sbin/nginx", "/usr/local/sbin/nginx", "/usr/bin/nginx"})
        if (fs::exists(p)) return p;
    return "";
}

// Returns standard output only and drops the exit status, so callers judge by the text. A command
// whose errors matter has to add 2>&1, as the builder call does. If popen fails the result is
// empty.
std::string shell(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

/// The demo project as a static tree under `box`, served by nginx until destroyed.
class StaticNginx {
  public:
    explicit StaticNginx(const Sandbox& box) : tree_(box.root / "tree") {
        port_ = freePort();
        url_ = "http://127.0.0.1:" + std::to_string(port_);
        const std::string builder =
            std::string(KELIME_BINARY_DIR) + "/tools/kelime-content-builder";
        // The same port goes in twice: in the public URL, which the replies use for media links,
        // and in the listen address. That is why it must be known before the tree is written.
        build_ =
            shell(quote(builder) + " static " + quote(std::string(KELIME_BINARY_DIR) + "/content") +
                  " " + quote(tree_.string()) + " --public-url " + url_ +
                  " --listen 127.0.0.1:" + std::to_string(port_) + " 2>&1");
        const std::string nginx = nginxProgram();
        // Leaving here keeps pid_ at -1, so up() is false and the destructor has nothing to stop;
        // buildOutput() then holds what the builder said.
        if (nginx.empty() || !fs::exists(tree_ / "nginx.conf")) return;
        pid_ = ::fork();
        // The child must not return into the test program. It either becomes nginx or ends through
        // _exit(127), which skips the parent's exit handlers. "daemon off;" keeps nginx in this
        // very process, so pid_ stays the one to signal and wait for.
        if (pid_ == 0) {
            std::freopen((box.root / "nginx.out").c_str(), "w", stdout);
            std::freopen((box.root / "nginx.err").c_str(), "w", stderr);
            // The prefix is where nginx resolves relative paths; the access log read by the second
            // test lies under it.
            const std::string prefix = (tree_ / ".nginx").string() + "/";
            const std::string conf = (tree_ / "nginx.conf").string();
            ::execl(nginx.c_str(), nginx.c_str(), "-p", prefix.c_str(), "-c", conf.c_str(), "-g",
                    "daemon off;", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // Sleeps at most 200 times 25 ms, about 5 seconds. Running out is not reported here; up()
        // tries the port again and gives the verdict.
        for (int i = 0; i < 200 && !answers(port_); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    // SIGQUIT asks nginx for a graceful stop, and waitpid both reaps the child and holds the
    // destructor until it is gone, before the sandbox declared ahead of it is destroyed.
    ~StaticNginx() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGQUIT);
        int st = 0;
        ::waitpid(pid_, &st, 0);
    }
    bool up() const { return pid_ > 0 && answers(port_); }
    const std::string& url() const { return url_; }
    const std::string& buildOutput() const { return build_; }
    std::vector<std::string> gameArgs() const {
        return {"--server",    url_,          "--project-id",
                "kelime-demo", "--probe-url", url_ + "/generate_204"};
    }

  private:
    fs::path tree_;
    int port_ = 0;
    std::string url_;
    std::string build_;
    // Stays -1 when nginx was not started or fork failed; above 0 it is a child this object must
    // stop.
    pid_t pid_ = -1;
};

}  // namespace

TEST(NginxStaticE2E, ServesTheCatalogueMediaAndArchivesWithTheirCacheHeaders) {
    Sandbox box("nginx-headers");
    ASSERT_FALSE(nginxProgram().empty()) << "nginx is missing: run scripts/install-deps";
    StaticNginx nginx(box);
    ASSERT_TRUE(nginx.up()) << nginx.buildOutput() << box.read("nginx.err");
    // Ends at "firstDownload=" so that each request below appends 1 or 0. The URL is put in single
    // quotes for the shell, which would otherwise split the command at each &.
    const std::string getData = nginx.url() +
                                "/api/values/getData?projectId=kelime-demo&"
                                "lastUpdateDate=01.01.2025%2000:00:00&firstDownload=";
    auto first = shell("curl -s -i -X POST -d '' '" + getData + "1'");
    EXPECT_NE(first.find("200 OK"), std::string::npos) << first;
    EXPECT_NE(first.find("Cache-Control: no-store"), std::string::npos) << first;
    // With -i curl prints the headers first; the JSON starts 4 characters on from the start of the
    // blank line's "\r\n\r\n".
    auto body = nlohmann::json::parse(first.substr(first.find("\r\n\r\n") + 4));
    EXPECT_TRUE(body["sonuc"].get<bool>());
    EXPECT_GT(body["ek"]["downloadFiles"].size(), 1u);
    EXPECT_NE(body["ek"]["projeJson"].get<std::string>().find(nginx.url() + "/media/"),
              std::string::npos);
    // The same request with 0 offers no bulk files. There is no -i here, so the whole output
    // parses as JSON.
    auto later = nlohmann::json::parse(shell("curl -s -X POST -d '' '" + getData + "0'"));
    EXPECT_TRUE(later["ek"]["downloadFiles"].empty());
    // An unknown project is refused, and the query never reaches a path.
    for (const char* id : {"other", "..%2F..%2Fnginx.conf", "../nginx"}) {
        // The second id decodes to ../../nginx.conf. A refusal is still a JSON reply, with sonuc
        // false, so it parses like the others.
        auto refused = nlohmann::json::parse(shell("curl -s -X POST -d '' '" + nginx.url() +
                                                   "/api/values/getData?projectId=" + id +
                                                   "&firstDownload=1'"));
        EXPECT_FALSE(refused["sonuc"].get<bool>()) << id;
    }
    auto media = shell("curl -s -I " + nginx.url() + "/media/cat-face.png");
    EXPECT_NE(media.find("Cache-Control: public"), std::string::npos) << media;
    EXPECT_NE(media.find("image/png"), std::string::npos) << media;
    auto archive = shell("curl -s -I " + nginx.url() + "/archives/unit-01.zip");
    EXPECT_NE(archive.find("Cache-Control: public"), std::string::npos) << archive;
    EXPECT_NE(shell("curl -s -i " + nginx.url() + "/generate_204").find("204"), std::string::npos);
    // The configuration and the .nginx directory lie inside the very tree being served, so the 404
    // has to come from the rules in the configuration.
    for (const char* hidden : {"/nginx.conf", "/replies/kelime-demo.first.json", "/.nginx/"})
        EXPECT_NE(shell("curl -s -i " + nginx.url() + hidden).find("404"), std::string::npos)
            << hidden;
}

TEST(NginxStaticE2E, FirstStartBulkDownloadThenAnActivityDownload) {
    Sandbox box("nginx-play");
    ASSERT_FALSE(nginxProgram().empty()) << "nginx is missing: run scripts/install-deps";
    StaticNginx nginx(box);
    ASSERT_TRUE(nginx.up()) << nginx.buildOutput() << box.read("nginx.err");

    // A first start: the offer, the bulk download of every archive, the menu.
    box.write("first.jsonl", R"({"waitUntil": {"object": "onay"}, "timeout": 20})"
                             "\n"
                             R"({"tap": "onay"})"
                             "\n"
                             R"({"waitUntil": {"scene": "menu"}, "timeout": 60})"
                             "\n");
    auto args = nginx.gameArgs();
    args.insert(args.end(), {"--seed", "1", "--seconds", "120", "--script", box.file("first.jsonl"),
                             "--dump", box.file("dump.json")});
    auto r = runKelime(box, args);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(box.readJson("dump.json")["scene"], "menu");
    for (auto& e : fs::directory_iterator(std::string(KELIME_BINARY_DIR) + "/content/media")) {
        auto onDevice = box.data() / e.path().filename();
        // Asserted before the sizes are compared, because file_size throws on a missing file.
        ASSERT_TRUE(fs::exists(onDevice)) << onDevice;
        EXPECT_EQ(fs::file_size(onDevice), fs::file_size(e.path())) << onDevice;
    }
    auto records = nlohmann::json::parse(box.read("data/kq4LastUpdate.json"));
    EXPECT_EQ(records["uniteList"].size(), 5u);

    // A later start on another device whose media are missing: the activity fetches its own.
    Sandbox later("nginx-activity");
    seedLaterStart(later);
    later.write("open.jsonl",
                scriptFile("menu_to_animals.jsonl") + scriptFile("card_memory_open.jsonl"));
    // gameArgs() returns a new list, so the first run's script and dump options do not carry over.
    auto a = nginx.gameArgs();
    a.insert(a.end(), {"--script", later.file("open.jsonl"), "--seconds", "120"});
    auto r2 = runKelime(later, a);
    ASSERT_EQ(r2.exitCode, 0) << r2.output;
    auto cat = nlohmann::json::parse(
        std::ifstream(std::string(KELIME_BINARY_DIR) + "/content/catalogue.json"));
    // Counts the questions checked, as an empty list would let the loop pass without testing
    // anything.
    int fetched = 0;
    for (auto& q : cat["units"][0]["csms"][0]["questions"]) {
        EXPECT_TRUE(fs::exists(later.data() / q["imageName"].get<std::string>()));
        EXPECT_TRUE(fs::exists(later.data() / q["soundName"].get<std::string>()));
        ++fetched;
    }
    EXPECT_GT(fetched, 0);
    // One nginx served both runs, so its log covers the bulk download and the activity. It shows
    // the files came over HTTP from this server.
    const std::string access =
        shell("cat " + quote((box.root / "tree/.nginx/access.log").string()));
    EXPECT_NE(access.find("GET /archives/"), std::string::npos);
    EXPECT_NE(access.find("GET /media/"), std::string::npos);
}
