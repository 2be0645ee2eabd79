// Cyrillic code pages: the atlas is stored in code page 866, shown as code page 1251 and
// served as UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace natalfit::foundation {

// Code page 866 to code page 1251, byte for byte. The letters map to their letters, the
// box-drawing bytes 176..223 become blanks, and the signs 242..255 become near look-alikes.
std::string DosToWinCyrillic(std::string_view s);

// The code page 1251 byte that DosToWinCyrillic gives for a code page 866 byte.
unsigned char DosToWinCyrillicByte(unsigned char c);

// Code page 1251 to UTF-8. The one unassigned byte, 0x98, becomes U+FFFD.
std::string Cp1251ToUtf8(std::string_view s);

}  // namespace natalfit::foundation
