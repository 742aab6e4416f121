/*
 * Turns a byte stream into one HTTP/1.x request at a time, keeping partial progress between calls
 * so a request may arrive cut at any point. feed() gathers the head until the blank line,
 * parseHead() checks it and picks the framing, and the body is then read either by length or chunk
 * by chunk. Bytes after the request stay in the caller's buffer. Once a request is complete or has
 * failed, feed() takes nothing more until reset() is called. Failures are kept as an HTTP status
 * for the caller to answer with.
 */
#include "HttpRequestParser.h"

#include <QList>

namespace zarimok::server {

namespace {

constexpr qsizetype chunkLineMax = 1024;

// Plain ASCII comparisons keep the result independent of the locale. Space, colon and control
// bytes are not in the set, which is what makes parseHead() refuse "Host : a".
bool isTokenChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
}

bool isToken(QByteArrayView text)
{
    if (text.isEmpty())
        return false;
    for (char c : text) {
        if (!isTokenChar(c))
            return false;
    }
    return true;
}

// Compares whole elements after trimming, so "keep-alive, Upgrade" contains "upgrade", while
// "closed" does not count as "close". A missing header arrives as an empty value and matches no
// named element.
bool hasListElement(const QByteArray &value, QByteArrayView element)
{
    for (const QByteArray &part : value.split(',')) {
        if (part.trimmed().compare(element, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Digits only: no sign, no blanks, no hex; false on overflow.
bool parseDecimal(const QByteArray &text, qint64 *value)
{
    // Eighteen digits reach at most 999999999999999999, which fits in qint64, so the
    // multiplication below cannot overflow. `*value` is written only on success.
    if (text.isEmpty() || text.size() > 18)
        return false;
    qint64 result = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        result = result * 10 + (c - '0');
    }
    *value = result;
    return true;
}

} // namespace

bool HttpRequestHead::closesConnection() const
{
    // "close" is tested first and wins even when "keep-alive" is also listed. Without either,
    // HTTP/1.1 stays open and HTTP/1.0 closes.
    const QByteArray connection = header("connection");
    if (hasListElement(connection, "close"))
        return true;
    return minorVersion == 0 && !hasListElement(connection, "keep-alive");
}

bool HttpRequestHead::isWebSocketUpgrade() const
{
    // Connection may list several options, but Upgrade has to be exactly "websocket"; a list of
    // protocols there does not match.
    return hasListElement(header("connection"), "upgrade") &&
           header("upgrade").compare("websocket", Qt::CaseInsensitive) == 0;
}

HttpRequestParser::HttpRequestParser(qsizetype headMax, qsizetype bodyMax)
    : m_headMax(headMax)
    , m_bodyMax(bodyMax)
{
}

// Clears all that belongs to one request and keeps the two limits. The caller's input is not
// touched, so a following request already waiting there can be fed next.
void HttpRequestParser::reset()
{
    m_state = State::Head;
    m_headBytes.clear();
    m_head = {};
    m_body.clear();
    m_bodyLeft = 0;
    m_chunked = false;
    m_chunkStep = ChunkStep::Size;
    m_chunkLine.clear();
    m_errorStatus = 0;
}

// Returns the new state so that a parsing step can record the status and leave in one statement.
HttpRequestParser::State HttpRequestParser::fail(int status)
{
    m_errorStatus = status;
    m_state = State::Failed;
    return m_state;
}

HttpRequestParser::State HttpRequestParser::feed(QByteArray &input)
{
    if (m_state == State::Head) {
        // Blank lines before a request are allowed and ignored.
        if (m_headBytes.isEmpty()) {
            qsizetype skip = 0;
            while (skip < input.size() && (input.at(skip) == '\r' || input.at(skip) == '\n'))
                ++skip;
            input.remove(0, skip);
        }
        // The blank line may be split between two calls. With 20 bytes held that end in "\r\n\r",
        // the search starts at 17 and finds the end once "\n" arrives, without scanning the older
        // bytes again.
        const qsizetype searchFrom = std::max<qsizetype>(0, m_headBytes.size() - 3);
        // Never take more than could still belong to an allowed head.
        const qsizetype room = m_headMax + 4 - m_headBytes.size();
        const qsizetype taken = std::min(room, input.size());
        m_headBytes.append(input.constData(), taken);
        const qsizetype end = m_headBytes.indexOf("\r\n\r\n", searchFrom);
        if (end < 0) {
            input.remove(0, taken);
            return m_headBytes.size() > m_headMax ? fail(431) : m_state;
        }
        if (end > m_headMax)
            return fail(431);
        // Give back what follows the head: body or the next request.
        const qsizetype used = taken - (m_headBytes.size() - (end + 4));
        // Example: 10 bytes were held and 50 are taken, making 60. If the blank line starts at 36,
        // the head ends at 40, the surplus is 20 and `used` is 30, so those 20 bytes stay in
        // `input`.
        input.remove(0, used);
        // The blank line is cut off as well, so the last header line ends with the text and
        // parseHead() sees no empty line after it.
        m_headBytes.truncate(end);
        if (parseHead(m_headBytes) == State::Failed)
            return m_state;
    }
    // Reached in the same call that finished the head, so body bytes already in `input` are read
    // now and need not wait for the next arrival.
    if (m_state == State::Body)
        return m_chunked ? readChunkedBody(input) : readFixedBody(input);
    return m_state;
}

HttpRequestParser::State HttpRequestParser::parseHead(const QByteArray &text)
{
    QList<QByteArray> lines;
    for (qsizetype from = 0;;) {
        const qsizetype end = text.indexOf("\r\n", from);
        // The last line has no line break after it; a length of -1 takes the rest of the text.
        lines.append(text.mid(from, end < 0 ? -1 : end - from));
        if (end < 0)
            break;
        from = end + 2;
    }
    // A bare CR or LF inside a line is how one header hides another.
    for (const QByteArray &line : lines) {
        if (line.contains('\r') || line.contains('\n'))
            return fail(400);
    }
    const QList<QByteArray> requestLine = lines.constFirst().split(' ');
    // Splitting at single spaces must give exactly three parts. A doubled space yields an empty
    // fourth part and is refused with 400.
    if (requestLine.size() != 3 || !isToken(requestLine.at(0)) || requestLine.at(1).isEmpty())
        return fail(400);
    const QByteArray &version = requestLine.at(2);
    // The match is exact: "HTTP/2.0" gets 505 as an unsupported version, while a third part
    // without the "HTTP/" prefix gets 400.
    if (version == "HTTP/1.1")
        m_head.minorVersion = 1;
    else if (version == "HTTP/1.0")
        m_head.minorVersion = 0;
    else
        return fail(version.startsWith("HTTP/") ? 505 : 400);
    m_head.method = requestLine.at(0);
    m_head.target = requestLine.at(1);

    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray &line = lines.at(i);
        const qsizetype colon = line.indexOf(':');
        // No blank before the colon and no folded lines: both are ways to smuggle headers.
        if (colon <= 0 || !isToken(QByteArrayView(line).first(colon)))
            return fail(400);
        // Names are lowered here because header() looks them up as given and expects lower case.
        const QByteArray name = line.left(colon).toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        auto it = m_head.headers.find(name);
        if (it == m_head.headers.end())
            m_head.headers.insert(name, value);
        else
            it.value() += ", " + value;
    }

    const bool hasLength = m_head.headers.contains("content-length");
    if (m_head.headers.contains("transfer-encoding")) {
        // Both framings at once is how requests get smuggled past proxies.
        if (hasLength || m_head.minorVersion == 0)
            return fail(400);
        // Only plain chunked framing can be decoded here, so a list such as "gzip, chunked" gets
        // 501. m_bodyLeft stays 0 until the first size line sets it.
        if (m_head.header("transfer-encoding").compare("chunked", Qt::CaseInsensitive) != 0)
            return fail(501);
        m_chunked = true;
        m_state = State::Body;
        return m_state;
    }
    qint64 length = 0;
    if (hasLength) {
        // Repeated equal values ("5, 5") are one length; anything else is refused.
        const QList<QByteArray> values = m_head.header("content-length").split(',');
        for (const QByteArray &value : values) {
            qint64 parsed = 0;
            if (!parseDecimal(value.trimmed(), &parsed) || (length != 0 && parsed != length))
                return fail(400);
            length = parsed;
        }
    }
    // Judged by the declared length, before a single body byte is stored.
    if (length > m_bodyMax)
        return fail(413);
    m_bodyLeft = length;
    // A request without a body is complete at once; waiting in Body would stall it until more
    // bytes came.
    m_state = length > 0 ? State::Body : State::Complete;
    return m_state;
}

// Serves both framings: m_bodyLeft counts what is missing from the whole body or from the current
// chunk. Bytes beyond that count stay in `input`.
bool HttpRequestParser::takeBodyBytes(QByteArray &input)
{
    const qsizetype taken = std::min(m_bodyLeft, input.size());
    m_body.append(input.constData(), taken);
    input.remove(0, taken);
    m_bodyLeft -= taken;
    return m_bodyLeft == 0;
}

HttpRequestParser::State HttpRequestParser::readFixedBody(QByteArray &input)
{
    if (takeBodyBytes(input))
        m_state = State::Complete;
    return m_state;
}

// Goes through the steps in m_chunkStep and resumes there on the next call.
// "5\r\nhello\r\n0\r\n\r\n" runs Size, Data, DataEnd, Size, Trailer, and the final empty line
// completes the request.
HttpRequestParser::State HttpRequestParser::readChunkedBody(QByteArray &input)
{
    while (!input.isEmpty()) {
        switch (m_chunkStep) {
        case ChunkStep::Size:
        case ChunkStep::DataEnd:
        case ChunkStep::Trailer: {
            const qsizetype newline = input.indexOf('\n');
            const qsizetype take = newline < 0 ? input.size() : newline + 1;
            // A line may arrive in pieces, so it is collected in m_chunkLine. The size is checked
            // before the missing newline is considered, otherwise an endless line would keep
            // growing.
            m_chunkLine.append(input.constData(), take);
            input.remove(0, take);
            const qsizetype lineMax = m_chunkStep == ChunkStep::Trailer ? m_headMax : chunkLineMax;
            if (m_chunkLine.size() > lineMax)
                return fail(m_chunkStep == ChunkStep::Trailer ? 431 : 400);
            if (newline < 0)
                return m_state;
            // Tested on the collected line, since the CR may have come with an earlier call than
            // the LF.
            if (!m_chunkLine.endsWith("\r\n"))
                return fail(400);
            const QByteArray line = m_chunkLine.chopped(2);
            m_chunkLine.clear();
            if (m_chunkStep == ChunkStep::DataEnd) {
                // Nothing but the line break may follow chunk data; extra bytes mean the announced
                // size was wrong.
                if (!line.isEmpty())
                    return fail(400);
                m_chunkStep = ChunkStep::Size;
            } else if (m_chunkStep == ChunkStep::Trailer) {
                // Trailer fields are read and dropped; the empty line ends the request.
                if (line.isEmpty()) {
                    m_state = State::Complete;
                    return m_state;
                }
            } else {
                // Chunk extensions are dropped: "5;name=x" is read as size 5.
                const qsizetype extension = line.indexOf(';');
                const QByteArray sizeText = (extension < 0 ? line : line.left(extension)).trimmed();
                bool ok = false;
                // Fifteen hex digits stay below 2^60, so adding the size to the stored body cannot
                // overflow in the limit check.
                const qint64 size = sizeText.size() <= 15 ? sizeText.toLongLong(&ok, 16) : -1;
                if (!ok || size < 0 || sizeText.startsWith('+') || sizeText.startsWith('-'))
                    return fail(400);
                // The announced size counts before its data is read. With 90 bytes stored and a
                // limit of 100, "a" (10) still fits and "b" (11) gets 413.
                if (m_body.size() + size > m_bodyMax)
                    return fail(413);
                m_bodyLeft = size;
                m_chunkStep = size == 0 ? ChunkStep::Trailer : ChunkStep::Data;
            }
            break;
        }
        case ChunkStep::Data:
            if (takeBodyBytes(input))
                m_chunkStep = ChunkStep::DataEnd;
            break;
        }
    }
    return m_state;
}

} // namespace zarimok::server
