#pragma once

#include "Composer.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace zarimok {

class ApiClient;
class MessageListModel;

// Editing and deleting messages of the shown room or conversation: who may (the author edits;
// the author deletes, and in a room the community's managers too), the one message being
// edited with its draft, the question asked before a deletion, and the changes pushed by the
// gateway. A service that lacks these operations answers 404: nothing changes here and the
// error line says so.
class MessageEditing : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the WorkspaceController")

    // The message being edited; empty while none is.
    Q_PROPERTY(QString editingId READ editingId NOTIFY editingChanged)
    Q_PROPERTY(QString editDraft READ editDraft WRITE setEditDraft NOTIFY editingChanged)
    // The question asked before a deletion; empty while none is asked.
    Q_PROPERTY(QString deleteQuestion READ deleteQuestion NOTIFY deleteQuestionChanged)

public:
    struct Services
    {
        ApiClient *api = nullptr;
        QString token;
        QString userId;
        Composer::BusyRunner runBusy;
        std::function<void(const QString &)> showError;
        // The list the user sees now (room or conversation), and whether it is a conversation.
        std::function<MessageListModel *()> shownList;
        std::function<bool()> showingConversation;
        // Whether the user manages the selected community.
        std::function<bool()> managesCommunity;
        // Every list a pushed change may concern.
        QList<MessageListModel *> lists;
    };

    explicit MessageEditing(Services services, QObject *parent = nullptr);

    QString editingId() const { return m_editingId; }
    QString editDraft() const { return m_editDraft; }
    QString deleteQuestion() const { return m_pendingDeleteId.isEmpty() ? QString() : question(); }
    void setEditDraft(const QString &text);

    Q_INVOKABLE bool canEdit(const QString &authorId) const;
    Q_INVOKABLE bool canDelete(const QString &authorId) const;

    Q_INVOKABLE void startEdit(const QString &messageId);
    // Edits the user's latest message in the shown list; false when there is none.
    Q_INVOKABLE bool editLast();
    // Sends the edit draft; a blank draft or one over the limit is kept and not sent.
    Q_INVOKABLE void saveEdit();
    Q_INVOKABLE void cancelEdit();

    Q_INVOKABLE void requestDelete(const QString &messageId);
    Q_INVOKABLE void answerDelete(bool confirmed);

    // Changes pushed by the gateway, applied to whichever list holds the message.
    void applyUpdate(const Message &message);
    void applyDelete(const QString &messageId);

    static QString question() { return QStringLiteral("Bu mesaj silinsin mi?"); }

Q_SIGNALS:
    void editingChanged();
    void deleteQuestionChanged();

private:
    const Message *shownMessage(const QString &messageId) const;
    void setEditing(const QString &messageId, const QString &draft);
    // The failure's line, with the 404 of a service without these operations told plainly.
    BusyFinish finishTelling(const BusyFinish &finish, const QString &notFoundLine) const;

    const Services m_services;
    QString m_editingId;
    QString m_editDraft;
    QString m_pendingDeleteId;
};

} // namespace zarimok
