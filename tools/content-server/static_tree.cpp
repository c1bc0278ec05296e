/*
 * Renders a project into a directory that nginx can serve without this program. writeStaticTree()
 * checks the id and address first, copies the media and archives, then writes the pre-rendered
 * replies and last the nginx.conf that refers to them. reply() builds the JSON from the same
 * Project calls that serve live requests, and writeFile() and copyDir() report the first failure
 * through `error`.
 */
#include "tools/content-server/static_tree.h"

#include <cctype>
#include <fstream>
#include <nlohmann/json.hpp>
#include <system_error>

#include "tools/content-server/nginx_conf_template.h"

namespace kelime::tools {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

// Writes beside the target and renames over it, so a server reading the tree sees either the old
// file or the complete new one. The temporary file stays in the same directory because a rename
// cannot cross file systems.
bool writeFile(const fs::path& path, const std::string& text, std::string* error) {
    fs::path tmp = path;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << text;
        // A failed open or write leaves the stream in a failed state, so this one test covers them
        // all. The enclosing block closes the file before the rename.
        if (!out.flush()) {
            if (error) *error = "cannot write " + path.string();
            return false;
        }
    }
    std::error_code ec;
    fs::rename(tmp, path, ec);
    if (ec && error) *error = "cannot write " + path.string() + ": " + ec.message();
    return !ec;
}

// Copies the files directly in `from` and skips subdirectories. It adds and overwrites but deletes
// nothing in `to`. If `from` cannot be opened the loop does not run, and `ec` carries the reason
// to the end.
bool copyDir(const fs::path& from, const fs::path& to, std::string* error) {
    std::error_code ec;
    fs::create_directories(to, ec);
    for (const auto& e : fs::directory_iterator(from, ec)) {
        if (!e.is_regular_file() || !isPlainFileName(e.path().filename().string())) continue;
        fs::copy_file(e.path(), to / e.path().filename(), fs::copy_options::overwrite_existing, ec);
        if (ec) break;
    }
    if (ec && error) *error = "cannot copy " + from.string() + ": " + ec.message();
    return !ec;
}

// The id goes into nginx.conf, into file names and (as the game sends it) into the query, so it
// is held to the characters a query carries unencoded.
bool safeProjectId(const std::string& id) {
    // "_unknown" is reserved: the refusal replies use it as their file name and would overwrite
    // the project's own. The plain-name test is still needed beside the character test, which
    // would let ".." through.
    if (id.empty() || id == "_unknown" || !isPlainFileName(id)) return false;
    for (unsigned char c : id)
        if (!std::isalnum(c) && c != '-' && c != '_' && c != '.' && c != '~') return false;
    return true;
}

// The search resumes behind the inserted text, so a `to` that contains `from` does not loop: "aba"
// with "a" to "aa" gives "aabaa". `from` must not be empty, as an empty text matches everywhere.
std::string replaceAll(std::string s, const std::string& from, const std::string& to) {
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
    return s;
}

std::string reply(const Project& project, const StaticTreeOptions& options, bool first) {
    // Made an array explicitly so that an update reply carries [] and not null.
    Json files = Json::array();
    std::uint64_t total = 0;
    if (first) {
        for (const auto& a : project.archives(std::nullopt)) {
            files.push_back({{"url", "~/archives/" + a.entry.file}, {"size", a.size}});
            // Counts only the archives named in the reply: files of 100 and 250 bytes give a
            // totalSize of 350, and one missing on disk adds nothing.
            total += a.size;
        }
    }
    // The catalogue goes in as a string, so dump() escapes it and the receiver has to decode it a
    // second time.
    Json ek = {{"projeJson", project.catalogueText(options.publicUrl)},
               {"downloadFiles", files},
               {"totalSize", total},
               {"SpeechApiSelect", options.speechSelect}};
    return Json{{"sonuc", true}, {"mesaj", options.speechKey}, {"ek", std::move(ek)}}.dump();
}

}  // namespace

std::string nginxConf(const std::string& projectId, const fs::path& root, const std::string& listen,
                      const fs::path& runtimeDir) {
    std::string conf(kNginxConfTemplate);
    conf = replaceAll(conf, "@PROJECT_ID@", projectId);
    conf = replaceAll(conf, "@ROOT@", root.string());
    conf = replaceAll(conf, "@LISTEN@", listen);
    return replaceAll(conf, "@RUNTIME@", runtimeDir.string());
}

bool writeStaticTree(const Project& project, const fs::path& out, const StaticTreeOptions& options,
                     std::string* error) {
    if (!safeProjectId(project.projectId())) {
        if (error) *error = "the project id \"" + project.projectId() + "\" cannot name a file";
        return false;
    }
    if (options.publicUrl.empty() || options.publicUrl.back() == '/') {
        if (error) *error = "the public address must be given, without a trailing slash";
        return false;
    }
    std::error_code ec;
    fs::create_directories(out / "replies", ec);
    fs::create_directories(out / ".nginx", ec);
    // The configuration needs a path that does not depend on the directory nginx is started from.
    fs::path root = fs::absolute(out, ec).lexically_normal();
    if (!copyDir(project.root() / "media", out / "media", error) ||
        !copyDir(project.root() / "archives", out / "archives", error))
        return false;
    const std::string& id = project.projectId();
    const std::string refusal = R"({"sonuc":false,"mesaj":"","ek":null})";
    // The chain stops at the first failure, so `error` describes that one and nginx.conf is
    // written only once every reply is in place.
    return writeFile(out / "generate_204", "", error) &&
           writeFile(out / "replies" / (id + ".first.json"), reply(project, options, true),
                     error) &&
           writeFile(out / "replies" / (id + ".update.json"), reply(project, options, false),
                     error) &&
           writeFile(out / "replies" / "_unknown.first.json", refusal, error) &&
           writeFile(out / "replies" / "_unknown.update.json", refusal, error) &&
           writeFile(out / "nginx.conf", nginxConf(id, root, options.listen, root / ".nginx"),
                     error);
}

}  // namespace kelime::tools
