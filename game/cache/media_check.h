#pragma once
// Whether a downloaded body is the picture or sound the catalogue says it is, told from its
// structure alone (signatures, chunk and frame headers, the picture's end) without decoding it:
// a login page, an empty reply or a file cut short is refused, and a group of files costs
// microseconds instead of a decode each. Any thread.
#include <string>
#include <string_view>

namespace game {

/// True for a whole PNG (its chunks through IEND) or JPEG (a frame header and the end marker)
/// within the sizes the game decodes. Otherwise false with `why` set.
bool isWholePicture(std::string_view body, std::string& why);

/// True for a WAV (format and data chunks), an OGG Vorbis stream or an MP3 (two MPEG audio
/// frames in a row, or one that fills the file, after any ID3 tag). Otherwise false with `why`.
bool isWholeSound(std::string_view body, std::string& why);

}  // namespace game
