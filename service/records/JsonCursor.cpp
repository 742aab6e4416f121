/*
 * Scans JSON text in place, moving m_at towards m_end and copying only the strings a caller asks
 * for. Structural calls skip white space and test one byte; scanString finds where a string ends,
 * and the bytes are then checked as UTF-8 or decoded if they hold escapes. Text it will not vouch
 * for ends in fail(), which sticks. Skipped values pass the same string checks as values that are
 * read, so acceptance does not depend on which fields a caller wants. RecentTexts is a small ring
 * of decoded strings that lets readString share repeated ones.
 */
#include "JsonCursor.h"

#include <cstring>

namespace zarimok {

namespace {

// Unknown values nest no deeper than this in what the service sends; deeper ones are left to
// the document reader and its own limit.
constexpr int maxDepth = 32;
// Up to this many digits a number is read exactly whatever form the document reader gives it.
constexpr int maxNumberDigits = 15;

bool isSpace(uchar c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isDigit(uchar c)
{
    return c >= '0' && c <= '9';
}

// One code point of strict UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF)
// starting at `p`, which is moved past it; false for anything else.
bool decodeUtf8(const uchar *&p, const uchar *end, char32_t &point)
{
    const uchar lead = *p;
    int extra = 0;
    // Range allowed for the next continuation byte. Some lead bytes narrow it for the first one:
    // e0 80 would be overlong, ed a0 a surrogate, and f4 90 past U+10FFFF.
    uchar low = 0x80;
    uchar high = 0xbf;
    if (lead >= 0xc2 && lead <= 0xdf) {
        extra = 1;
        point = lead & 0x1f;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        extra = 2;
        point = lead & 0x0f;
        if (lead == 0xe0)
            low = 0xa0;
        else if (lead == 0xed)
            high = 0x9f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        extra = 3;
        point = lead & 0x07;
        if (lead == 0xf0)
            low = 0x90;
        else if (lead == 0xf4)
            high = 0x8f;
    } else {
        // Bytes below 0x80 end here too, so callers must handle ASCII before calling.
        return false;
    }
    // The distance includes the lead byte. With e2 82 at the very end it is 2 and extra is 2, so
    // the sequence is cut short.
    if (end - p <= extra)
        return false;
    for (int i = 1; i <= extra; ++i) {
        const uchar next = p[i];
        if (next < low || next > high)
            return false;
        // The narrowed range applies to the first continuation byte only.
        low = 0x80;
        high = 0xbf;
        // Each continuation byte adds six bits: e2 82 ac goes 0x2, 0x82, 0x20ac.
        point = (point << 6) | (next & 0x3f);
    }
    p += extra + 1;
    return true;
}

bool isStrictUtf8(QByteArrayView raw)
{
    auto p = reinterpret_cast<const uchar *>(raw.data());
    const auto end = p + raw.size();
    while (p < end) {
        if (*p < 0x80) {
            ++p;
            continue;
        }
        char32_t point;
        if (!decodeUtf8(p, end, point))
            return false;
    }
    return true;
}

int hexValue(uchar c)
{
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The four hex digits of a \u escape at `p` (just after the "u").
bool readHex4(const uchar *p, const uchar *end, char16_t &unit)
{
    if (end - p < 4)
        return false;
    unsigned value = 0;
    for (int i = 0; i < 4; ++i) {
        const int digit = hexValue(p[i]);
        if (digit < 0)
            return false;
        // The digits "00e9" give 0, 0, 14 and then 14 * 16 + 9 = 233.
        value = value * 16 + unsigned(digit);
    }
    unit = char16_t(value);
    return true;
}

} // namespace

// The result points into the ring, so a later keep() can change the text behind it; copy it first.
const QString *RecentTexts::find(QByteArrayView utf8, bool ascii) const
{
    for (const QString &text : m_texts) {
        // An ASCII text has one UTF-16 unit per byte, so sizes must match. Other UTF-8 never has
        // more units than bytes, so a longer kept text is ruled out without comparing.
        if (ascii) {
            if (text.size() == utf8.size() && QLatin1StringView(utf8) == text)
                return &text;
        } else if (text.size() <= utf8.size() &&
                   QAnyStringView::compare(QUtf8StringView(utf8), text) == 0) {
            return &text;
        }
    }
    return nullptr;
}

// Does not look for an equal entry; readString calls it only after find() has found none. The
// ninth text overwrites the first.
void RecentTexts::keep(const QString &text)
{
    m_texts[m_next] = text;
    m_next = (m_next + 1) % capacity;
}

// Moving to the end is what makes the failure last: take() finds no byte, peek() gives 0 and
// scanString() fails again. atEnd() is then true as well, so it means something only after
// successful reads.
bool JsonCursor::fail()
{
    m_failed = true;
    m_at = m_end;
    return false;
}

void JsonCursor::skipSpace()
{
    while (m_at < m_end && isSpace(uchar(*m_at)))
        ++m_at;
}

bool JsonCursor::atEnd()
{
    skipSpace();
    return m_at == m_end;
}

// A mismatch is just an answer and does not fail the cursor; a caller that needs the byte must
// call fail() itself. White space is consumed either way.
bool JsonCursor::take(char c)
{
    skipSpace();
    if (m_at == m_end || *m_at != c)
        return false;
    ++m_at;
    return true;
}

char JsonCursor::peek()
{
    skipSpace();
    return m_at == m_end ? 0 : *m_at;
}

// On success `raw` points into the input without the quotes, with escapes still undecoded. UTF-8
// is not checked here; that is left to the callers.
bool JsonCursor::scanString(QByteArrayView &raw, bool &escaped, bool &ascii)
{
    if (!take('"'))
        return fail();
    const char *start = m_at;
    escaped = false;
    ascii = true;
    for (const char *p = m_at; p < m_end; ++p) {
        const uchar c = uchar(*p);
        if (c == '"') {
            raw = QByteArrayView(start, p - start);
            m_at = p + 1;
            return true;
        }
        // The byte after a backslash is stepped over so that an escaped quote does not end the
        // string. It is not counted in `ascii` either, so callers must test `escaped` first.
        if (c == '\\') {
            escaped = true;
            // The escaped byte is checked when the escape is decoded.
            if (++p == m_end)
                break;
            continue;
        }
        // JSON does not allow raw control characters inside a string.
        if (c < 0x20)
            return fail();
        if (c >= 0x80)
            ascii = false;
    }
    // Reached when the input ends before the closing quote.
    return fail();
}

bool JsonCursor::readPlainString(QByteArrayView &raw)
{
    bool escaped;
    bool ascii;
    if (!scanString(raw, escaped, ascii))
        return false;
    if (escaped || (!ascii && !isStrictUtf8(raw)))
        return fail();
    return true;
}

bool JsonCursor::readKey(QByteArrayView &key)
{
    // A key spelt with escapes could equal a field's name: the document reader decides.
    return readPlainString(key) && (take(':') || fail());
}

bool JsonCursor::readString(QString &out, RecentTexts *recent)
{
    QByteArrayView raw;
    bool escaped;
    bool ascii;
    if (!scanString(raw, escaped, ascii))
        return false;
    // Escaped texts bypass the ring, since find() compares raw bytes with decoded text.
    if (escaped)
        return decodeEscaped(raw, out);
    // Must come before the lookup, because find() expects valid UTF-8.
    if (!ascii && !isStrictUtf8(raw))
        return fail();
    // Empty texts are left out: they cost no allocation anyway.
    if (recent && !raw.isEmpty()) {
        if (const QString *kept = recent->find(raw, ascii)) {
            out = *kept;
            return true;
        }
    }
    out = ascii ? QString::fromLatin1(raw) : QString::fromUtf8(raw);
    if (recent && !raw.isEmpty())
        recent->keep(out);
    return true;
}

bool JsonCursor::decodeEscaped(QByteArrayView raw, QString &out)
{
    // Never more UTF-16 units than bytes: an escape or a multi-byte sequence shrinks.
    QString text(raw.size(), Qt::Uninitialized);
    char16_t *to = reinterpret_cast<char16_t *>(text.data());
    auto p = reinterpret_cast<const uchar *>(raw.data());
    const auto end = p + raw.size();
    while (p < end) {
        const uchar c = *p;
        if (c >= 0x80) {
            char32_t point;
            if (!decodeUtf8(p, end, point))
                return fail();
            // Points past U+FFFF take two units, but also four bytes, so the buffer still
            // suffices.
            if (point > 0xffff) {
                *to++ = QChar::highSurrogate(point);
                *to++ = QChar::lowSurrogate(point);
            } else {
                *to++ = char16_t(point);
            }
            continue;
        }
        if (c != '\\') {
            *to++ = c;
            ++p;
            continue;
        }
        if (end - p < 2)
            return fail();
        const uchar kind = p[1];
        p += 2;
        switch (kind) {
        case '"':
        case '\\':
        case '/':
            *to++ = kind;
            continue;
        case 'b':
            *to++ = u'\b';
            continue;
        case 'f':
            *to++ = u'\f';
            continue;
        case 'n':
            *to++ = u'\n';
            continue;
        case 'r':
            *to++ = u'\r';
            continue;
        case 't':
            *to++ = u'\t';
            continue;
        case 'u':
            break;
        default:
            return fail();
        }
        char16_t unit;
        if (!readHex4(p, end, unit))
            return fail();
        p += 4;
        // A low surrogate here has no high one before it; a proper pair is consumed whole below.
        if (QChar::isLowSurrogate(unit))
            return fail();
        if (QChar::isHighSurrogate(unit)) {
            // Only a whole pair is taken; what the document reader makes of half a pair is
            // its own business.
            char16_t second;
            if (end - p < 6 || p[0] != '\\' || p[1] != 'u' || !readHex4(p + 2, end, second) ||
                !QChar::isLowSurrogate(second))
                return fail();
            *to++ = unit;
            unit = second;
            p += 6;
        }
        *to++ = unit;
    }
    text.truncate(to - reinterpret_cast<const char16_t *>(text.constData()));
    out = std::move(text);
    return true;
}

bool JsonCursor::skipString()
{
    QByteArrayView raw;
    bool escaped;
    bool ascii;
    if (!scanString(raw, escaped, ascii))
        return false;
    // Decoded only to validate the escapes; the text is thrown away.
    if (escaped) {
        QString decoded;
        return decodeEscaped(raw, decoded);
    }
    return ascii || isStrictUtf8(raw) || fail();
}

// What follows the word is not examined: for nullx the x stays at the cursor and trips the
// caller's next take().
bool JsonCursor::takeNull()
{
    skipSpace();
    if (m_end - m_at < 4 || std::memcmp(m_at, "null", 4) != 0)
        return false;
    m_at += 4;
    return true;
}

bool JsonCursor::skipLiteral(QByteArrayView word)
{
    if (m_end - m_at < word.size() || std::memcmp(m_at, word.data(), word.size()) != 0)
        return fail();
    m_at += word.size();
    return true;
}

bool JsonCursor::skipNumber()
{
    // Strict JSON without an exponent and short enough to be exact in any reading; the rest
    // is left to the document reader.
    const char *p = m_at;
    if (p < m_end && *p == '-')
        ++p;
    // Counts integer and fraction digits together, so -0.25 has three.
    int digits = 0;
    // A leading zero stands alone. For 01 the cursor stops at the 1, and the digit test below
    // refuses it.
    if (p < m_end && *p == '0') {
        ++p;
        ++digits;
    } else {
        while (p < m_end && isDigit(uchar(*p))) {
            ++p;
            ++digits;
        }
    }
    // Also the end for anything that starts no JSON value, since skipValue sends all other bytes
    // here.
    if (digits == 0)
        return fail();
    if (p < m_end && *p == '.') {
        ++p;
        int fraction = 0;
        while (p < m_end && isDigit(uchar(*p))) {
            ++p;
            ++fraction;
        }
        if (fraction == 0)
            return fail();
        digits += fraction;
    }
    if (digits > maxNumberDigits || (p < m_end && (*p == 'e' || *p == 'E' || isDigit(*p))))
        return fail();
    m_at = p;
    return true;
}

bool JsonCursor::skipContainer(char close, int depth)
{
    // Steps over the opening bracket that skipValue has only peeked at.
    ++m_at;
    if (take(close))
        return true;
    // A comma must be followed by another item: in [1,] the closing bracket is tried as a value
    // and fails.
    do {
        if (close == '}') {
            if (!skipString() || !take(':'))
                return fail();
        }
        if (!skipValue(depth + 1))
            return false;
    } while (take(','));
    return take(close) || fail();
}

bool JsonCursor::skipValue(int depth)
{
    // The outermost value has depth 0 and each container adds one, so anything at depth 33 fails,
    // even a plain number. This also bounds the recursion.
    if (depth > maxDepth)
        return fail();
    switch (peek()) {
    case '"':
        return skipString();
    case '{':
        return skipContainer('}', depth);
    case '[':
        return skipContainer(']', depth);
    case 't':
        return skipLiteral("true");
    case 'f':
        return skipLiteral("false");
    case 'n':
        return skipLiteral("null");
    default:
        return skipNumber();
    }
}

} // namespace zarimok
