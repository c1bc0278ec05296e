/*
 * Turns the text of a fault into a Fault and back. parseFault() cuts the text into items, reads
 * their numbers through parseNumber() and parseCount(), and fills a local Fault that is handed out
 * only when the whole text is good. describe() writes the set items in a fixed order, whatever
 * order they were given in, and any() tells whether there is something to write. No state is kept
 * between calls.
 */
#include "tools/content-server/fault.h"

#include <charconv>
#include <cmath>
#include <sstream>

namespace kelime::tools {

namespace {

// from_chars also reads "inf" and "nan", so isfinite() is what refuses them. Trailing text fails
// the pointer test: "0.5s" stops at the "s".
bool parseNumber(std::string_view text, double& out) {
    if (text.empty()) return false;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && ptr == text.data() + text.size() && std::isfinite(out) && out >= 0;
}

// An unsigned target takes no minus sign, so "-1" fails instead of wrapping to a huge count. A
// number too large for size_t fails through `ec`.
bool parseCount(std::string_view text, std::size_t& out) {
    if (text.empty()) return false;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && ptr == text.data() + text.size();
}

}  // namespace

// The optionals are tested for presence, not value: "close=0" and a bare "stall" (held as 0) count
// as faults, while "delay=0" equals the default and does not.
bool Fault::any() const {
    return status || delaySec > 0 || dripBytesPerSec > 0 || shortBody || longBody || noLength ||
           closeAfter || closeHalf || stallAfter || html;
}

std::string Fault::describe() const {
    std::ostringstream out;
    const char* sep = "";
    auto item = [&](const std::string& s) {
        out << sep << s;
        sep = ",";
    };
    if (status) item("status=" + std::to_string(*status));
    if (delaySec > 0) {
        std::ostringstream d;
        d << "delay=" << delaySec;
        item(d.str());
    }
    if (dripBytesPerSec > 0) {
        std::ostringstream d;
        d << "drip=" << dripBytesPerSec;
        item(d.str());
    }
    if (shortBody) item("short");
    if (longBody) item("long");
    if (noLength) item("nolength");
    if (closeAfter) item("close=" + std::to_string(*closeAfter));
    if (closeHalf) item("close");
    // A stall after 0 bytes is written as the bare word, which parseFault() reads back as 0.
    if (stallAfter) item(*stallAfter ? "stall=" + std::to_string(*stallAfter) : "stall");
    if (html) item("html");
    return out.str();
}

std::optional<Fault> parseFault(std::string_view text, std::string* error) {
    Fault fault;
    auto fail = [&](std::string message) -> std::optional<Fault> {
        if (error) *error = std::move(message);
        return std::nullopt;
    };
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t end = text.find_first_of(",; \t", i);
        if (end == std::string_view::npos) end = text.size();
        std::string_view item = text.substr(i, end - i);
        // This may step one past the end after the last item, which ends the loop. Two separators
        // in a row, as in "short,,html", give an empty item that is skipped.
        i = end + 1;
        if (item.empty()) continue;
        std::string_view name = item;
        std::string_view value;
        bool hasValue = false;
        if (auto eq = item.find('='); eq != std::string_view::npos) {
            name = item.substr(0, eq);
            value = item.substr(eq + 1);
            hasValue = true;
        }
        if (name == "status") {
            std::size_t code = 0;
            if (!hasValue || !parseCount(value, code) || code < 100 || code > 599)
                return fail("status needs a code from 100 to 599: " + std::string(item));
            // The range check makes the narrowing lossless. A repeated item overwrites the earlier
            // one: "status=500,status=404" leaves 404.
            fault.status = int(code);
        } else if (name == "delay") {
            if (!hasValue || !parseNumber(value, fault.delaySec))
                return fail("delay needs seconds: " + std::string(item));
        } else if (name == "drip") {
            // Values under 1 are refused, 0 among them, because 0 in the field already means full
            // speed.
            if (!hasValue || !parseNumber(value, fault.dripBytesPerSec) ||
                fault.dripBytesPerSec < 1)
                return fail("drip needs bytes per second (at least 1): " + std::string(item));
        } else if (name == "close") {
            if (hasValue) {
                std::size_t n = 0;
                if (!parseCount(value, n))
                    return fail("close needs a byte count: " + std::string(item));
                fault.closeAfter = n;
            } else {
                fault.closeHalf = true;
            }
        } else if (name == "stall") {
            std::size_t n = 0;
            if (hasValue && !parseCount(value, n))
                return fail("stall needs a byte count: " + std::string(item));
            fault.stallAfter = n;
        } else if (!hasValue && name == "html") {
            fault.html = true;
        } else if (!hasValue && name == "short") {
            fault.shortBody = true;
        } else if (!hasValue && name == "long") {
            fault.longBody = true;
        } else if (!hasValue && name == "nolength") {
            fault.noLength = true;
        } else {
            // Flag words with a value land here too: "html=1" is refused, not read as "html".
            return fail("unknown fault item: " + std::string(item));
        }
    }
    return fault;
}

}  // namespace kelime::tools
