/*
 * Turns command-line arguments and the text of kelime.conf into one Options record. Both sources
 * end up as key and value pairs that pass through setOption, so a value is checked the same way
 * wherever it came from. parseOptions must run first: it records in `given` which names the
 * command line set, and applyConfigFile leaves those alone. Errors travel as text, with an empty
 * string meaning success; main stops on a command-line error but only logs those from the config
 * file.
 */
#include "options.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace {

// Accepts exactly two decimal numbers around one 'x', both from 64 to 16384. For "1280x720" the
// first strtol must stop on the 'x' at index 4 and the second on the end of the text, so "1280
// x720" and "1280x720p" fail. With "1280x" the second number reads as 0 and the lower limit
// rejects it. The outputs are written only on success, so a bad size leaves the earlier one in
// place.
bool parseSize(const std::string& v, int& w, int& h) {
    auto x = v.find('x');
    if (x == std::string::npos) return false;
    char* end = nullptr;
    long a = std::strtol(v.c_str(), &end, 10);
    if (end != v.c_str() + x) return false;
    long b = std::strtol(v.c_str() + x + 1, &end, 10);
    if (*end != '\0' || a < 64 || b < 64 || a > 16384 || b > 16384) return false;
    w = int(a);
    h = int(b);
    return true;
}

// The whole text must be a number: "10s" stops at the 's' and fails. Empty text needs its own
// test, since strtod then stops at once on the terminator. `out` is overwritten even on failure,
// so callers may use it only after a true result.
bool parseNumber(const std::string& v, double& out) {
    char* end = nullptr;
    out = std::strtod(v.c_str(), &end);
    return !v.empty() && *end == '\0';
}

// Sets one option by its long name; returns an error text.
std::string setOption(Options& o, const std::string& key, const std::string& v) {
    double num = 0;
    // Text options are stored as given. Those that need a check get it later, where they are used:
    // main tests the asset directory and the scene name.
    if (key == "data-dir")
        o.dataDir = v;
    else if (key == "config-dir")
        o.configDir = v;
    else if (key == "asset-dir")
        o.assetDir = v;
    else if (key == "server")
        o.server = v;
    else if (key == "project-id")
        o.projectId = v;
    else if (key == "probe-url")
        o.probeUrl = v;
    else if (key == "speech-url")
        o.speechUrl = v;
    else if (key == "scene")
        o.scene = v;
    else if (key == "script")
        o.script = v;
    else if (key == "dump")
        o.dump = v;
    else if (key == "screenshot")
        o.screenshot = v;
    else if (key == "log")
        o.logFile = v;
    else if (key == "mic-file")
        o.micFile = v;
    else if (key == "culture")
        o.culture = v;
    else if (key == "size") {
        if (!parseSize(v, o.width, o.height))
            return "--size wants WxH (for example 1280x720), got \"" + v + "\"";
    } else if (key == "seed") {
        if (!parseNumber(v, num) || num < 0)
            return "--seed wants a non-negative integer, got \"" + v + "\"";
        // Read again as an integer because a double holds whole numbers exactly only up to 2^53:
        // 9007199254740993 would come back as 9007199254740992 and seed a different run.
        o.seed = std::strtoull(v.c_str(), nullptr, 10);
    } else if (key == "frames") {
        if (!parseNumber(v, num) || num < 0)
            return "--frames wants a non-negative integer, got \"" + v + "\"";
        o.frames = (long long)num;
    } else if (key == "seconds") {
        if (!parseNumber(v, num) || num <= 0)
            return "--seconds wants a positive number, got \"" + v + "\"";
        o.seconds = num;
    } else if (key == "connect-timeout" || key == "request-timeout") {
        if (!parseNumber(v, num) || num <= 0)
            return "--" + key + " wants a positive number of seconds, got \"" + v + "\"";
        (key == "connect-timeout" ? o.connectTimeoutSec : o.requestTimeoutSec) = num;
    } else if (key == "max-catalogue-mib" || key == "max-media-mib" || key == "max-entry-mib" ||
               key == "max-unpack-ratio" || key == "low-speed-limit") {
        // Written as !(num > 0) so that NaN is refused too: every ordered comparison with it is
        // false, so num <= 0 would let it through.
        if (!parseNumber(v, num) || !(num > 0) || num > 1e6)
            return "--" + key + " wants a positive number up to 1000000, got \"" + v + "\"";
        (key == "max-catalogue-mib"  ? o.maxCatalogueMiB
         : key == "max-media-mib"    ? o.maxMediaMiB
         : key == "max-entry-mib"    ? o.maxEntryMiB
         : key == "max-unpack-ratio" ? o.maxUnpackRatio
                                     : o.lowSpeedLimit) = num;
    } else if (key == "fullscreen") {
        // A bare --fullscreen arrives with an empty value and means on. Text outside the accepted
        // words, such as "no" or "0", turns it off without an error.
        o.fullscreen = v.empty() || v == "1" || v == "true" || v == "yes";
    } else if (key == "headless") {
        o.headless = v.empty() || v == "1" || v == "true" || v == "yes";
    } else {
        // A "help" line in kelime.conf ends here too, because parseOptions handles that name
        // itself and never passes it on.
        return "unknown option --" + key;
    }
    return "";
}

// Names that do not take the following argument as their value. "--headless false" therefore fails
// on the stray "false", while "--headless=false" works. A new option without a value must be added
// here, or it would swallow the next argument.
bool isFlag(const std::string& key) {
    return key == "fullscreen" || key == "headless" || key == "help";
}

}  // namespace

// Kept by hand beside setOption: a new option needs a branch there and a line here. The limits in
// parentheses are plain text, not read from the code that applies them.
const char* usageText() {
    return "usage: kelime [options]\n"
           "  --data-dir DIR       app data directory (catalogue, records, media)\n"
           "  --config-dir DIR     settings store and log\n"
           "  --asset-dir DIR      the game's fonts, sounds, music and art (default: found beside\n"
           "                       the program, ../share/kelime or assets/)\n"
           "  --server URL         content server base address\n"
           "  --project-id ID      project to ask the content server for\n"
           "  --probe-url URL      connectivity probe address\n"
           "  --speech-url URL     cloud speech service address\n"
           "  --scene NAME         start in another scene (development)\n"
           "  --size WxH           window or headless surface size (default 1280x720)\n"
           "  --fullscreen         open the window full screen\n"
           "  --headless           no window: software renderer, simulated 1/60 s clock, no sound\n"
           "  --seed N             fix the random generator\n"
           "  --script FILE        run a QA script (JSON Lines)\n"
           "  --dump FILE          write the state dump at the end\n"
           "  --screenshot FILE    write a PNG of the last frame at the end\n"
           "  --log FILE           log file (default: kelime.log in the config directory)\n"
           "  --frames N           stop after N frames\n"
           "  --seconds S          most game seconds the run may take\n"
           "  --mic-file FILE      play a WAV file as the microphone\n"
           "  --culture NAME       number and date-time forms: tr-TR (default), en-US, invariant\n"
           "  --connect-timeout S  seconds to connect to the content server or the probe\n"
           "  --request-timeout S  seconds a whole request may take; media and archives instead\n"
           "                       fail when slower than --low-speed-limit for that long\n"
           "  --low-speed-limit B  bytes per second below which a media transfer stalls (100)\n"
           "  --max-catalogue-mib N  largest catalogue reply in MiB (64)\n"
           "  --max-media-mib N    largest downloaded picture or sound in MiB (32)\n"
           "  --max-entry-mib N    largest archive entry in MiB (64)\n"
           "  --max-unpack-ratio R an archive unpacks to at most R times its size (100)\n"
           "  --help               this text\n";
}

// Stops at the first error, leaving the options before it already stored in `out`. When an option
// is repeated, the last one wins.
std::string parseOptions(int argc, char** argv, Options& out) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a.rfind("--", 0) != 0) return "unexpected argument \"" + a + "\"";
        std::string key = a.substr(2), value;
        auto eq = key.find('=');
        if (eq != std::string::npos) {
            // The value is cut out before `key` is shortened, since both come from the same
            // string. Only the first '=' splits, so "--server=a?b=c" keeps "a?b=c" whole.
            value = key.substr(eq + 1);
            key = key.substr(0, eq);
        } else if (!isFlag(key)) {
            if (i + 1 >= argc) return "--" + key + " needs a value";
            value = argv[++i];
        }
        if (key == "help") {
            // Parsing goes on after --help, so a bad argument later on the line is still reported
            // as an error in place of the help text. The name is not added to `given`.
            out.help = true;
            continue;
        }
        if (auto err = setOption(out, key, value); !err.empty()) return err;
        out.given.push_back(key);
    }
    return "";
}

// main passes opts.given as `given`, so it is a vector inside the very `opts` being changed here.
// Nothing in this loop may add to it; that also lets a key repeated in the file take its last
// valid value.
void applyConfigFile(const std::string& text, Options& opts, const std::vector<std::string>& given,
                     std::vector<std::string>& warnings) {
    std::istringstream in(text);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        // Counted before blank lines and comments are skipped, so warnings carry the line number
        // an editor shows.
        ++n;
        // Strips '\r' as well, so a file with Windows line ends works. On a line of blanks alone
        // the first erase empties the string, and the second then starts at npos + 1, which is 0,
        // and has nothing to remove.
        auto trim = [](std::string s) {
            s.erase(0, s.find_first_not_of(" \t\r"));
            s.erase(s.find_last_not_of(" \t\r") + 1);
            return s;
        };
        line = trim(line);
        if (line.empty() || line[0] == '#') continue;
        auto eq = line.find('=');
        if (eq == std::string::npos) {
            warnings.push_back("kelime.conf line " + std::to_string(n) + ": no '='");
            continue;
        }
        std::string key = trim(line.substr(0, eq)), value = trim(line.substr(eq + 1));
        // Comes before the checks below, so a line overridden by the command line gives no warning
        // even when its value is bad.
        if (std::find(given.begin(), given.end(), key) != given.end()) continue;
        // The config directory cannot be set from here: main has already used it to find this
        // file.
        if (key == "script" || key == "dump" || key == "screenshot" || key == "config-dir") {
            warnings.push_back("kelime.conf line " + std::to_string(n) + ": " + key +
                               " is a command-line option only");
            continue;
        }
        // A bad value costs only its own line: setOption has left the option as it was, and the
        // following lines still apply.
        if (auto err = setOption(opts, key, value); !err.empty())
            warnings.push_back("kelime.conf line " + std::to_string(n) + ": " + err);
    }
}
