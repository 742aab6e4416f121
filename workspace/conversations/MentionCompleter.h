#pragma once

#include <QAbstractListModel>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace zarimok {

// Completes "@" followed by the first letters of a member's name in the room composer: the
// candidates are the names that begin with the letters before the cursor, the highlighted
// one is taken with Tab or Enter.
class MentionCompleter : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the WorkspaceController")

    // Whether candidates are offered for the text before the cursor.
    Q_PROPERTY(bool active READ active NOTIFY changed)
    Q_PROPERTY(int highlighted READ highlighted NOTIFY changed)
    // Where the cursor goes in the text accept() gave.
    Q_PROPERTY(int acceptedCursor READ acceptedCursor NOTIFY changed)

public:
    enum Role {
        UsernameRole = Qt::UserRole + 1, // "username"
        HighlightedRole,                 // "highlighted": Tab or Enter takes this one
    };
    Q_ENUM(Role)

    // The names that can be mentioned now, the user's own left out.
    using NameSource = std::function<QStringList()>;
    // The most candidates shown at once.
    static constexpr int shownCandidates = 8;

    explicit MentionCompleter(NameSource names, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    bool active() const { return !m_candidates.isEmpty(); }
    int highlighted() const { return m_highlighted; }
    int acceptedCursor() const { return m_acceptedCursor; }

    // The composer's text and cursor changed.
    Q_INVOKABLE void update(const QString &text, int cursor);
    // Moves the highlight by `step` rows, round the ends.
    Q_INVOKABLE void moveHighlight(int step);
    // Escape: nothing is offered until the text or the cursor moves on.
    Q_INVOKABLE void dismiss();
    // The text with the highlighted name (or the one in `row`) put in place of the letters,
    // followed by a space; acceptedCursor says where the cursor goes. The text as it was when
    // nothing is offered.
    Q_INVOKABLE QString accept();
    Q_INVOKABLE QString acceptAt(int row);

Q_SIGNALS:
    void changed();

private:
    void setCandidates(const QStringList &candidates);

    const NameSource m_names;
    QStringList m_candidates;
    int m_highlighted = 0;
    QString m_text;
    int m_cursor = 0;
    // Where the "@" of the name being written stands.
    int m_start = -1;
    int m_acceptedCursor = 0;
};

} // namespace zarimok
