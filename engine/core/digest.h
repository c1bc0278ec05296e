#pragma once
// SHA-256 of a byte string, for log lines that name a large text by its digest instead of
// carrying it (the same hex as `sha256sum` prints for the stored file).
#include <string>
#include <string_view>

namespace engine {

/// The SHA-256 of `bytes` as 64 lower-case hex digits.
std::string sha256Hex(std::string_view bytes);

}  // namespace engine
