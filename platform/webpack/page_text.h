// Text on its way into and out of a page. Forms hold their texts in code page 1251 (the atlas's
// names arrive in it); pages are UTF-8, and posted UTF-8 values are brought back to 1251.
#pragma once

#include <string>
#include <string_view>

namespace natalfit::platform::webpack {

// Code page 1251 to UTF-8. The unassigned byte 0x98 and the C0 control bytes other than tab,
// line feed and carriage return become U+FFFD.
std::string Cp1251ToUtf8(std::string_view s);

// UTF-8 to code page 1251. A character that 1251 has no byte for, and every byte of a malformed
// sequence, becomes '?'.
std::string Utf8ToCp1251(std::string_view s);

// Escapes & < > " ' so that the text is safe both as element content and inside a double- or
// single-quoted attribute value.
std::string EscapeHtml(std::string_view utf8);

// A double-quoted JavaScript string literal of the text. Everything but letters, digits, blank,
// '.', ',', '-', '_' and non-ASCII is written as \uXXXX, so the literal is safe inside a script
// element and, after EscapeHtml, inside an event attribute.
std::string JsStringLiteral(std::string_view utf8);

// The 1251 text as UTF-8, HTML-escaped: what every form text goes through into the page.
std::string PageText(std::string_view cp1251);

// The same three, appended to `out` (a page is built by appending, without a string per text).
void AppendEscapedHtml(std::string& out, std::string_view utf8);
void AppendJsStringLiteral(std::string& out, std::string_view utf8);
void AppendPageText(std::string& out, std::string_view cp1251);

}  // namespace natalfit::platform::webpack
