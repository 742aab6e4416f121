#include "Validation.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace zarimok::server {

namespace {

bool isAtext(QChar c)
{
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

} // namespace

qsizetype characterCount(const QString &text)
{
    return text.toUcs4().size();
}

bool isValidName(const QString &trimmedName)
{
    const qsizetype count = characterCount(trimmedName);
    if (count < limits::nameMin || count > limits::nameMax)
        return false;
    for (QChar c : trimmedName) {
        if (c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

bool isValidEmail(const QString &email)
{
    if (email.size() > limits::emailMax)
        return false;
    const qsizetype at = email.indexOf(u'@');
    if (at <= 0 || at != email.lastIndexOf(u'@'))
        return false;
    for (QChar c : QStringView(email).left(at)) {
        if (c != u'.' && !isAtext(c))
            return false;
    }
    const QStringView domain = QStringView(email).mid(at + 1);
    if (domain.isEmpty())
        return false;
    for (QStringView label : domain.split(u'.')) {
        if (!isValidLabel(label))
            return false;
    }
    return true;
}

QString emailKey(const QString &email)
{
    return email.toLower();
}

bool isValidPassword(const QString &password)
{
    const qsizetype count = characterCount(password);
    return count >= limits::passwordMin && count <= limits::passwordMax;
}

bool isBlank(const QString &text)
{
    return text.trimmed().isEmpty();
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
            if (!QStringView(it.key()).isValidUtf16() || !isValidUnicode(it.value()))
                return false;
        }
    }
    return true;
}

} // namespace zarimok::server
