/*
 * Turns JSON values into compact text. jsonValueText picks the form by type and calls itself for
 * array items and object members, passing numbers to jsonNumberText and strings and keys to
 * jsonStringText. Those two also work alone, for a caller that writes a record's members in its
 * own order.
 */
#include "JsonText.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>
#include <cmath>

namespace zarimok {

QString jsonNumberText(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("null");
    if (value == 0)
        return QStringLiteral("0"); // -0 too
    const bool negative = value < 0;
    // "d.ddde±XX": the shortest digits that round-trip and their exponent.
    const QString scientific =
        QString::number(std::fabs(value), 'e', QLocale::FloatingPointShortest);
    const qsizetype e = scientific.indexOf(u'e');
    QString digits = scientific.left(e);
    digits.remove(u'.');
    const int exponent = scientific.mid(e + 1).toInt();
    const int k = int(digits.size());
    // For 0.68 the scientific text is "6.8e-01", which gives digits "68", k 2, exponent -1 and n
    // 0.
    const int n = exponent + 1; // the decimal point sits after n digits

    QString text;
    // Whole numbers are filled up with zeros: 1500 has digits "15", k 2 and n 4, so two zeros
    // follow.
    if (k <= n && n <= 21) {
        text = digits + QString(n - k, u'0');
    } else if (0 < n && n <= 21) {
        // 12.5 has digits "125" and n 2, so the point goes after "12".
        text = digits.left(n) + u'.' + digits.mid(n);
    } else if (-6 < n && n <= 0) {
        // 0.00068 has digits "68" and n -3, so three zeros stand between the point and the digits.
        text = QStringLiteral("0.") + QString(-n, u'0') + digits;
    } else {
        // 1e-7 has n -6, just outside the fraction range, so shown is -7; its single digit takes
        // no point. 1e21 has n 22 and becomes "1e+21".
        const int shown = n - 1;
        text = digits.left(1);
        if (k > 1)
            text += u'.' + digits.mid(1);
        text += u'e' + QString(shown < 0 ? u'-' : u'+') + QString::number(std::abs(shown));
    }
    if (negative)
        text.prepend(u'-');
    return text;
}

QString jsonStringText(const QString &value)
{
    QString out;
    out.reserve(value.size() + 2);
    out += u'"';
    const auto hex4 = [](char16_t c) -> QString {
        return QStringLiteral("\\u%1").arg(uint(c), 4, 16, QLatin1Char('0'));
    };
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char16_t c = value.at(i).unicode();
        switch (c) {
        case u'"':
            out += QStringLiteral("\\\"");
            // Continues the for loop, so a character with a short escape skips the checks after
            // the switch.
            continue;
        case u'\\':
            out += QStringLiteral("\\\\");
            continue;
        case u'\b':
            out += QStringLiteral("\\b");
            continue;
        case u'\f':
            out += QStringLiteral("\\f");
            continue;
        case u'\n':
            out += QStringLiteral("\\n");
            continue;
        case u'\r':
            out += QStringLiteral("\\r");
            continue;
        case u'\t':
            out += QStringLiteral("\\t");
            continue;
        default:
            break;
        }
        if (c < 0x20) {
            out += hex4(c);
        } else if (QChar::isHighSurrogate(c) && i + 1 < value.size() &&
                   value.at(i + 1).isLowSurrogate()) {
            // A complete pair is copied as it is, and the index moves past the low half, which the
            // next round would otherwise escape as a lone one.
            out += value.at(i);
            out += value.at(++i);
        } else if (QChar::isSurrogate(c)) {
            out += hex4(c); // a lone half of a pair would not survive UTF-8
        } else {
            out += QChar(c);
        }
    }
    out += u'"';
    return out;
}

QString jsonValueText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double:
        return jsonNumberText(value.toDouble());
    case QJsonValue::String:
        return jsonStringText(value.toString());
    case QJsonValue::Array: {
        QString out = QStringLiteral("[");
        const QJsonArray array = value.toArray();
        for (qsizetype i = 0; i < array.size(); ++i) {
            if (i > 0)
                out += u',';
            out += jsonValueText(array.at(i));
        }
        return out + u']';
    }
    case QJsonValue::Object: {
        QString out = QStringLiteral("{");
        const QJsonObject object = value.toObject();
        bool first = true;
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (!first)
                out += u',';
            first = false;
            out += jsonStringText(it.key()) + u':' + jsonValueText(it.value());
        }
        return out + u'}';
    }
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    // Null and undefined both end here.
    return QStringLiteral("null");
}

} // namespace zarimok
