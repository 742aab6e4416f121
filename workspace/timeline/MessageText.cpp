#include "MessageText.h"

#include <QRegularExpression>
#include <QUrl>

namespace zarimok::messagetext {

using namespace Qt::StringLiterals;

namespace {

// A scheme, "://", and everything up to white space or a character that ends a link in text
// (quotes and angle brackets, which an address never carries unescaped).
const QRegularExpression &linkPattern()
{
    static const QRegularExpression pattern(QStringLiteral(R"(https?://[^\s<>"'`]+)"),
                                            QRegularExpression::CaseInsensitiveOption |
                                                QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

// Punctuation after a link belongs to the sentence ("bak: https://a.com/x.").
qsizetype withoutTrailingPunctuation(QStringView link)
{
    qsizetype end = link.size();
    while (end > 0 && QStringView(u".,;:!?)]}").contains(link.at(end - 1)))
        --end;
    return end;
}

// The address a link opens, or empty when it is no usable web address.
QString addressOf(QStringView link)
{
    const QUrl url(link.toString(), QUrl::TolerantMode);
    const QString scheme = url.scheme();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https"))
        return {};
    return QString::fromLatin1(url.toEncoded());
}

QString escaped(QStringView text)
{
    return text.toString().toHtmlEscaped();
}

struct Link
{
    qsizetype start = 0;
    qsizetype length = 0;
    QString address;
};

// The usable web links of the text, in order.
QList<Link> linksIn(const QString &text)
{
    QList<Link> links;
    if (!text.contains(u"://"))
        return links;
    QRegularExpressionMatchIterator matches = linkPattern().globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        const QStringView candidate =
            QStringView(text).mid(match.capturedStart(), match.capturedLength());
        const QStringView trimmed = candidate.left(withoutTrailingPunctuation(candidate));
        QString address = addressOf(trimmed);
        if (!address.isEmpty())
            links.append({match.capturedStart(), trimmed.size(), std::move(address)});
    }
    return links;
}

} // namespace

QString shown(const QString &content)
{
    if (content.size() <= shownCharacters)
        return content;
    qsizetype at = 0;
    for (int characters = 0; characters < shownCharacters && at < content.size(); ++characters)
        at += (content.at(at).isHighSurrogate() && at + 1 < content.size() &&
               content.at(at + 1).isLowSurrogate())
                  ? 2
                  : 1;
    if (at >= content.size())
        return content;
    return content.left(at) + u'…';
}

bool hasLinks(const QString &shownText)
{
    return !linksIn(shownText).isEmpty();
}

QString linked(const QString &shownText, const QColor &linkColor)
{
    const QString anchorStyle = u"\" style=\"color: "_s + linkColor.name() + u"\">"_s;
    const QStringView text(shownText);
    QString html = u"<span style=\"white-space: pre-wrap\">"_s;
    qsizetype done = 0;
    for (const Link &link : linksIn(shownText)) {
        html += escaped(text.mid(done, link.start - done));
        html += u"<a href=\""_s + link.address.toHtmlEscaped() + anchorStyle +
                escaped(text.mid(link.start, link.length)) + u"</a>"_s;
        done = link.start + link.length;
    }
    html += escaped(text.mid(done));
    html += u"</span>"_s;
    return html;
}

} // namespace zarimok::messagetext
