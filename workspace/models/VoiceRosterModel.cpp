/*
 * Serves one room's voice states to QML, reading the user and the microphone and deafened flags
 * straight from the row.
 */
#include "VoiceRosterModel.h"

namespace zarimok {

QVariant VoiceRosterModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const VoiceState &state = at(index.row());
    switch (role) {
    case UserIdRole:
        return state.userId;
    case UsernameRole:
        return state.username;
    case MicOnRole:
        // Rows are keyed by user id, so a changed flag updates the row in place through
        // replaceAt().
        return state.micOn;
    case DeafenedRole:
        return state.deafened;
    default:
        return {};
    }
}

QHash<int, QByteArray> VoiceRosterModel::roleNames() const
{
    return {{UserIdRole, "userId"},
            {UsernameRole, "username"},
            {MicOnRole, "micOn"},
            {DeafenedRole, "deafened"}};
}

} // namespace zarimok
