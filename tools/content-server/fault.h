#pragma once
// How one reply of the stand-in content server misbehaves, for tests of the game's error paths.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kelime::tools {

/// A fault mode: parsed from
/// "status=500,delay=0.5,drip=4096,short,long,nolength,close=100,stall=100,html".
/// Items are separated by ',' ';' or blanks; an empty text means no fault.
struct Fault {
    /// Reply with this status and a short text body instead of the real content.
    std::optional<int> status;
    /// Seconds to wait before the reply's headers are sent.
    double delaySec = 0;
    /// Body pace in bytes per second; 0 sends at full speed.
    double dripBytesPerSec = 0;
    /// Announce the full Content-Length but close the connection after half of the body.
    bool shortBody = false;
    /// Announce the real Content-Length but send extra bytes after the body, then close.
    bool longBody = false;
    /// Send the body chunked, without a Content-Length.
    bool noLength = false;
    /// Drop the connection after this many body bytes (clamped to the body size).
    std::optional<std::size_t> closeAfter;
    /// True when `close` was given without a byte count: drop after half of the body.
    bool closeHalf = false;
    /// Send this many body bytes (0: none, only the headers), then nothing more while keeping
    /// the connection open, until the client gives up or the server stops.
    std::optional<std::size_t> stallAfter;
    /// Answer 200 with an HTML login page instead of the content, as a captive portal does.
    bool html = false;

    /// True when any item is set.
    bool any() const;
    /// The canonical text of this fault, as parse() accepts it (for log lines).
    std::string describe() const;
};

/// Parses a fault text. Returns nothing and sets `error` on an unknown item or a bad number.
std::optional<Fault> parseFault(std::string_view text, std::string* error = nullptr);

/// Number of extra bytes a `long` reply sends after its announced body.
inline constexpr std::size_t kLongExtraBytes = 64;

}  // namespace kelime::tools
