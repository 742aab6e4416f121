/*
 * Decides which user-sent text is accepted and derives the keys by which usernames and emails are
 * compared. The checks only give a verdict and leave their input as it was. Name and password
 * lengths are counted in code points, while the email limit counts UTF-16 units.
 */
#include "Validation.h"

#include "ErrorTexts.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace zarimok::server {

namespace {

bool isAtext(QChar c)
{
    // Turning away non-ASCII first makes the narrowing to char below lossless.
    if (c.unicode() > 0x7f)
        return false;
    const char ch = char(c.unicode());
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
           QByteArrayView("!#$%&'*+-/=?^_`{|}~").contains(ch);
}

bool isLabelChar(QChar c)
{
    const char16_t ch = c.unicode();
    return (ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z') || (ch >= u'0' && ch <= u'9') ||
           ch == u'-';
}

bool isValidLabel(QStringView label)
{
    if (label.isEmpty() || label.size() > 63 || label.startsWith(u'-') || label.endsWith(u'-'))
        return false;
    for (QChar c : label) {
        if (!isLabelChar(c))
            return false;
    }
    return true;
}

// Characters that draw nothing: format characters (zero-width spaces and joiners, direction
// marks, embeddings, overrides and isolates, the byte order mark, the soft hyphen) and the
// letters and marks that render empty.
bool isInvisible(char32_t c)
{
    if (QChar::category(c) == QChar::Other_Format)
        return true;
    // Apart from U+180E, the code points listed here are categorised as letters, marks or a
    // symbol, so the format test above misses them.
    const bool hangulFiller = c == 0x115F || c == 0x1160 || c == 0x3164 || c == 0xFFA0;
    const bool khmerInherentVowel = c == 0x17B4 || c == 0x17B5;
    const bool mongolianSelector = c >= 0x180B && c <= 0x180F;
    const bool combiningGraphemeJoiner = c == 0x034F;
    const bool brailleBlank = c == 0x2800;
    return hangulFiller || khmerInherentVowel || mongolianSelector || combiningGraphemeJoiner ||
           brailleBlank;
}

// They change how the character before them looks and are nothing on their own.
bool isVariationSelector(char32_t c)
{
    // Kept out of isInvisible() so that nameRefusal() still accepts an emoji followed by U+FE0F,
    // while isBlank() counts a selector as nothing.
    return (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF);
}

bool isControl(char32_t c)
{
    return QChar::category(c) == QChar::Other_Control;
}

} // namespace

qsizetype characterCount(const QString &text)
{
    // A surrogate pair becomes one code point: an emoji of two UTF-16 units counts as 1.
    return text.toUcs4().size();
}

std::optional<QString> nameRefusal(const QString &trimmedName, const QString &lengthText)
{
    const QList<uint> characters = trimmedName.toUcs4();
    // Both ends are allowed, so 2 and 32 characters pass. Length is judged first, so a
    // one-character name that is also invisible gets `lengthText`.
    if (characters.size() < limits::nameMin || characters.size() > limits::nameMax)
        return lengthText;
    for (const char32_t c : characters) {
        const QChar::Category category = QChar::category(c);
        if (isControl(c) || isInvisible(c) || category == QChar::Separator_Line ||
            category == QChar::Separator_Paragraph)
            return errors::hiddenCharactersInName();
    }
    return std::nullopt;
}

QString usernameKey(const QString &name)
{
    // Full-width "Ａｌｉ" normalises to "Ali" and folds to "ali". Folding leaves the dotless ı as it
    // is, hence the replacement: "ılgaz" and "ILGAZ" both give "ilgaz". The result is stored in
    // users.username_key, so changing these steps would leave saved keys that no longer match.
    QString key = name.normalized(QString::NormalizationForm_KC).toCaseFolded();
    key.replace(u'\u0130', u'i').replace(u'\u0131', u'i');
    return key;
}

bool isValidEmail(const QString &email)
{
    if (email.size() > limits::emailMax)
        return false;
    const qsizetype at = email.indexOf(u'@');
    // Covers a missing @ (-1), an empty local part (0) and a second @.
    if (at <= 0 || at != email.lastIndexOf(u'@'))
        return false;
    for (QChar c : QStringView(email).left(at)) {
        if (c != u'.' && !isAtext(c))
            return false;
    }
    const QStringView domain = QStringView(email).mid(at + 1);
    if (domain.isEmpty())
        return false;
    // split() keeps empty parts, so "a..b" or a trailing dot yields an empty label and fails. A
    // domain without dots is a single label, so "a@localhost" passes.
    for (QStringView label : domain.split(u'.')) {
        if (!isValidLabel(label))
            return false;
    }
    return true;
}

QString emailKey(const QString &email)
{
    // Stored in users.email_key; lookups only find rows written with the same folding.
    return email.toLower();
}

bool isValidPassword(const QString &password)
{
    const qsizetype count = characterCount(password);
    return count >= limits::passwordMin && count <= limits::passwordMax;
}

bool isBlank(const QString &text)
{
    const QList<uint> characters = text.toUcs4();
    // all_of() is true for an empty list, so empty text is blank too.
    return std::all_of(characters.cbegin(), characters.cend(), [](uint c) {
        return QChar::isSpace(c) || isInvisible(c) || isVariationSelector(c);
    });
}

bool hasControlCharacter(const QString &text)
{
    // Single UTF-16 units are enough here, because no control character lies outside the basic
    // plane.
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        return isControl(c.unicode()) && c != u'\n' && c != u'\r' && c != u'\t';
    });
}

bool isMemeClip(const QString &clipId)
{
    static const QStringList clips{u"karakopek"_s, u"zirvedek"_s, u"saat2"_s};
    return clips.contains(clipId);
}

bool isValidUnicode(const QJsonValue &value)
{
    if (value.isString())
        return QStringView(value.toString()).isValidUtf16();
    if (value.isArray()) {
        const QJsonArray array = value.toArray();
        return std::all_of(array.begin(), array.end(),
                           [](const QJsonValue &item) { return isValidUnicode(item); });
    }
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            // Keys are checked as well as values, at every depth. Numbers, booleans and null hold
            // no text and fall through to true.
            if (!QStringView(it.key()).isValidUtf16() || !isValidUnicode(it.value()))
                return false;
        }
    }
    return true;
}

} // namespace zarimok::server
