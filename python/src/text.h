// Texts between the cores (UTF-16, as the worksheet has them) and Python (UTF-8).
#pragma once

#include <string>
#include <string_view>

#include "platform/utf8.h"

namespace kalvora_python {

inline std::string utf8(std::u16string_view text)
{
    std::string out;
    for (std::size_t k = 0; k < text.size(); ++k) {
        char32_t code = text[k];
        if (code >= 0xD800 && code < 0xDC00 && k + 1 < text.size() && text[k + 1] >= 0xDC00 && text[k + 1] < 0xE000)
            code = 0x10000 + ((code - 0xD800) << 10) + (text[++k] - 0xDC00);
        platform::append_utf8(out, code);
    }
    return out;
}

}  // namespace kalvora_python
