/*
 * Lets the user rewrite or remove messages in the list on screen. A start call copies the
 * message's id and text into the single editing slot, the view then changes the draft, and
 * saveEdit sends it; a deletion first parks the id as a question that answerDelete resolves. Both
 * requests go through the shared busy runner, and a successful reply changes the lists through the
 * same applyUpdate and applyDelete that pushed changes use. Those two look through every list in
 * the services, so a reply still lands when the user has switched views.
 */
#include "MessageEditing.h"

#include "ApiClient.h"
#include "MessageListModel.h"
#include "WorkspaceLogging.h"

#include <utility>

namespace zarimok {

namespace {

// A service without these operations answers 404 to every one of them; so does ours for a
// message that is gone. Either way nothing here changes.
const QString editNotFound = QStringLiteral("Mesaj düzenlenemedi: sunucu bu mesajı ya da "
                                            "düzenlemeyi tanımıyor");
const QString deleteNotFound = QStringLiteral("Mesaj silinemedi: sunucu bu mesajı ya da "
                                              "silmeyi tanımıyor");

} // namespace

MessageEditing::MessageEditing(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
{
}

bool MessageEditing::canEdit(const QString &authorId) const
{
    // Without the empty check, a message with no author would match an empty userId.
    return !authorId.isEmpty() && authorId == m_services.userId;
}

bool MessageEditing::canDelete(const QString &authorId) const
{
    if (canEdit(authorId))
        return true;
    // Managing the community counts in its rooms only: in a conversation, someone else's message
    // cannot be deleted whatever the user's role.
    return !m_services.showingConversation() && m_services.managesCommunity();
}

const Message *MessageEditing::shownMessage(const QString &messageId) const
{
    // The pointer leads into the model's own row, so use it before that list changes.
    const MessageListModel *list = m_services.shownList();
    const qsizetype row = list->indexOf(messageId);
    return row < 0 ? nullptr : &list->at(row);
}

void MessageEditing::setEditing(const QString &messageId, const QString &draft)
{
    if (messageId == m_editingId && draft == m_editDraft)
        return;
    m_editingId = messageId;
    m_editDraft = draft;
    Q_EMIT editingChanged();
}

void MessageEditing::setEditDraft(const QString &text)
{
    // Text arriving after the edit has ended is dropped; otherwise a draft would exist with no
    // message to belong to.
    if (!m_editingId.isEmpty())
        setEditing(m_editingId, text);
}

void MessageEditing::startEdit(const QString &messageId)
{
    const Message *message = shownMessage(messageId);
    if (message && canEdit(message->authorId))
        setEditing(message->id, message->content);
}

bool MessageEditing::editLast()
{
    const QList<Message> &rows = m_services.shownList()->rows();
    // The walk starts at the end of the list and stops at the first message of the user's own, so
    // later rows win.
    for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
        if (canEdit(it->authorId)) {
            setEditing(it->id, it->content);
            return true;
        }
    }
    return false;
}

void MessageEditing::cancelEdit()
{
    setEditing({}, {});
}

BusyFinish MessageEditing::finishTelling(const BusyFinish &finish,
                                         const QString &notFoundLine) const
{
    // A 404 ends the busy run as if it had succeeded, so the runner writes no general failure
    // line, and the given line is shown instead. Other outcomes, success included, pass through
    // unchanged.
    return [finish, notFoundLine, this](const std::optional<ApiFailure> &failure) {
        if (failure && failure->status() == 404) {
            qCInfo(lcWorkspace).noquote() << u"Message change refused: " + failure->detail();
            finish(std::nullopt);
            m_services.showError(notFoundLine);
            return;
        }
        finish(failure);
    };
}

void MessageEditing::saveEdit()
{
    // Copies, because the user may type on or open another edit before the reply comes.
    const QString messageId = m_editingId;
    const QString content = m_editDraft;
    if (messageId.isEmpty() || content.trimmed().isEmpty())
        return;
    if (Composer::overLimit(content)) {
        m_services.showError(QStringLiteral("Mesaj en fazla 4000 karakter olabilir"));
        return;
    }
    m_services.runBusy([=, this](const BusyFinish &busyFinish) {
        const BusyFinish finish = finishTelling(busyFinish, editNotFound);
        m_services.api->editMessage(m_services.token, messageId, content, this,
                                    [=, this](const ApiResult<Message> &result) {
                                        if (!result) {
                                            if (result.failure().status() == 404)
                                                cancelEdit();
                                            finish(result.failure());
                                            return;
                                        }
                                        applyUpdate(result.value());
                                        // Another message may be in edit by now, and its draft
                                        // must survive this reply.
                                        if (m_editingId == messageId)
                                            cancelEdit();
                                        finish(std::nullopt);
                                    });
    });
}

void MessageEditing::requestDelete(const QString &messageId)
{
    const Message *message = shownMessage(messageId);
    if (!message || !canDelete(message->authorId))
        return;
    m_pendingDeleteId = messageId;
    Q_EMIT deleteQuestionChanged();
}

void MessageEditing::answerDelete(bool confirmed)
{
    // Taking the id out first makes the question vanish at once and leaves a second answer nothing
    // to act on.
    const QString messageId = std::exchange(m_pendingDeleteId, QString());
    Q_EMIT deleteQuestionChanged();
    if (!confirmed || messageId.isEmpty())
        return;
    m_services.runBusy([=, this](const BusyFinish &busyFinish) {
        m_services.api->deleteMessage(
            m_services.token, messageId, this,
            busyStep<Ack>(finishTelling(busyFinish, deleteNotFound), [=, this](const Ack &) {
                applyDelete(messageId);
                busyFinish(std::nullopt);
            }));
    });
}

void MessageEditing::applyUpdate(const Message &message)
{
    for (MessageListModel *list : m_services.lists) {
        const qsizetype row = list->indexOf(message.id);
        if (row < 0)
            continue;
        // Only what an edit changes: the rest stays as the list had it (a direct message's
        // update may name no author).
        Message edited = list->at(row);
        edited.content = message.content;
        edited.editedAt = message.editedAt;
        list->replaceAt(row, edited);
    }
}

void MessageEditing::applyDelete(const QString &messageId)
{
    for (MessageListModel *list : m_services.lists) {
        if (const qsizetype row = list->indexOf(messageId); row >= 0)
            list->removeAt(row);
    }
    // A draft for a message that no longer exists could not be saved.
    if (m_editingId == messageId)
        cancelEdit();
}

} // namespace zarimok
