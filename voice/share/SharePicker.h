#pragma once

#include "ShareSourceModel.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace zarimok {

// What the share picker dialog draws and answers: the screens and windows on offer, the
// one chosen, and whether the system's sound goes along. The dialog holds no state.
class SharePicker : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the X11 capture")
    Q_PROPERTY(zarimok::ShareSourceModel *screens READ screens CONSTANT)
    Q_PROPERTY(zarimok::ShareSourceModel *windows READ windows CONSTANT)
    // The pick index of the chosen source, -1 before a choice.
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY selectedIndexChanged)
    Q_PROPERTY(bool audioAvailable READ audioAvailable NOTIFY audioAvailableChanged)
    Q_PROPERTY(bool shareAudio READ shareAudio WRITE setShareAudio NOTIFY shareAudioChanged)

public:
    explicit SharePicker(QObject *parent = nullptr);

    ShareSourceModel *screens() { return &m_screens; }
    ShareSourceModel *windows() { return &m_windows; }
    int selectedIndex() const { return m_selectedIndex; }
    bool audioAvailable() const { return m_audioAvailable; }
    bool shareAudio() const { return m_shareAudio; }
    void setShareAudio(bool share);

    void setSources(const QList<ShareSource> &screens, const QList<ShareSource> &windows);
    void setAudioAvailable(bool available);
    std::optional<ShareSource> selected() const;

    Q_INVOKABLE void select(int pickIndex);
    // Answers with accepted() when a source is chosen; nothing otherwise.
    Q_INVOKABLE void accept();

public Q_SLOTS:
    void cancel();

Q_SIGNALS:
    void selectedIndexChanged();
    void audioAvailableChanged();
    void shareAudioChanged();
    void accepted();
    void cancelled();

private:
    ShareSourceModel m_screens;
    ShareSourceModel m_windows;
    int m_selectedIndex = -1;
    bool m_audioAvailable = false;
    bool m_shareAudio = true;
};

} // namespace zarimok
