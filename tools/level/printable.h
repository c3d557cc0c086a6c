// Outside text made safe to show.
//
// Names and words read from a level or an OBJ file reach a terminal, an SVG
// plan and a JSON document. A name can be any bytes but blanks: terminal
// escapes that recolour or retitle the user's terminal, control characters
// that XML does not allow even as references, bytes that are no UTF-8 and
// make a JSON document invalid, and hundreds of megabytes. So every such
// piece of text goes out through here: first bounded by the project's
// quoting (libutil/quote.h), then each control character and each byte that
// is not part of a UTF-8 character written as \xHH. Printable UTF-8 within
// the bound comes out as it is, so ordinary names keep their exact bytes.
#pragma once

#include <cstddef>
#include <string>

// The text bounded (QuoteText) and with control characters (C0, DEL, C1) and
// bytes outside UTF-8 written as \xHH; always valid UTF-8.
std::string PrintableText(const std::string& text);

// The same, not bounded: for a message of the system's own whose pieces of
// outside text were bounded when it was made (the level reader's).
std::string PrintableMessage(const std::string& message);

// The length of the well-formed UTF-8 character at text[at] (no overlong
// form, no surrogate, nothing above U+10FFFF, all its bytes there), or 0 when
// the byte there starts none.
size_t Utf8Length(const std::string& text, size_t at);
