#pragma once

#include <QByteArrayView>
#include <QString>

namespace zarimok {

// The last few texts read for one field of a stream of records (a room's id, its authors):
// an equal text read again shares the kept QString instead of allocating its own.
class RecentTexts
{
public:
    // The kept text equal to these bytes, valid UTF-8 (`ascii` when all are below 0x80).
    const QString *find(QByteArrayView utf8, bool ascii) const;
    void keep(const QString &text);

private:
    static constexpr int capacity = 8;
    QString m_texts[capacity];
    int m_next = 0;
};

// A strict reader of JSON text in UTF-8, over bytes it does not own. It takes only what it can
// read exactly as QJsonDocument would: an escape it does not know, a lone surrogate, bytes that
// are not UTF-8, a number it would have to round or deep nesting make it fail, and the caller
// then reads the text through QJsonDocument, which also words any error. Once failed, every
// call fails.
class JsonCursor
{
public:
    explicit JsonCursor(QByteArrayView json)
        : m_at(json.data())
        , m_end(json.data() + json.size())
    {
    }

    bool failed() const { return m_failed; }
    // True when nothing but white space is left.
    bool atEnd();
    // Takes `c` when it is the next byte after white space.
    bool take(char c);
    // The next byte after white space; 0 at the end.
    char peek();
    // An object key written without escapes, with the colon after it; its bytes.
    bool readKey(QByteArrayView &key);
    // A string written without escapes; its bytes, valid UTF-8.
    bool readPlainString(QByteArrayView &raw);
    // A JSON string. With `recent`, a text read before may be shared.
    bool readString(QString &out, RecentTexts *recent = nullptr);
    // The literal `null`.
    bool takeNull();
    // Any one value, checked but not kept.
    bool skipValue() { return skipValue(0); }
    // Marks the reader failed; returns false.
    bool fail();

private:
    // The bytes between the quotes of the string at the cursor, which is moved past it.
    bool scanString(QByteArrayView &raw, bool &escaped, bool &ascii);
    bool skipString();
    bool skipValue(int depth);
    bool skipContainer(char close, int depth);
    bool skipNumber();
    bool skipLiteral(QByteArrayView word);
    bool decodeEscaped(QByteArrayView raw, QString &out);
    void skipSpace();

    const char *m_at;
    const char *m_end;
    bool m_failed = false;
};

} // namespace zarimok
