/*
 * Keeps one selection over two source lists by numbering them as one run, screens first and
 * windows after. New sources clear the choice, and accepting or cancelling is announced by signal,
 * leaving the owner to read the choice back.
 */
#include "SharePicker.h"

namespace zarimok {

SharePicker::SharePicker(QObject *parent)
    : QObject(parent)
{
}

void SharePicker::setShareAudio(bool share)
{
    if (m_shareAudio == share)
        return;
    m_shareAudio = share;
    Q_EMIT shareAudioChanged();
}

void SharePicker::setSources(const QList<ShareSource> &screens, const QList<ShareSource> &windows)
{
    m_screens.setSources(screens, 0);
    // With 2 screens the windows start at pick index 2, so pick index 3 is window row 1.
    m_windows.setSources(windows, int(screens.size()));
    // An old index could point at a different source in the new lists.
    select(-1);
}

void SharePicker::setAudioAvailable(bool available)
{
    if (m_audioAvailable == available)
        return;
    m_audioAvailable = available;
    Q_EMIT audioAvailableChanged();
}

std::optional<ShareSource> SharePicker::selected() const
{
    const qsizetype screenCount = m_screens.sources().size();
    if (m_selectedIndex < 0)
        return {};
    if (m_selectedIndex < screenCount)
        return m_screens.sources().at(m_selectedIndex);
    if (m_selectedIndex - screenCount < m_windows.sources().size())
        return m_windows.sources().at(m_selectedIndex - screenCount);
    return {};
}

void SharePicker::select(int pickIndex)
{
    const int count = int(m_screens.sources().size() + m_windows.sources().size());
    // An index outside both lists clears the choice.
    const int index = pickIndex >= 0 && pickIndex < count ? pickIndex : -1;
    if (m_selectedIndex == index)
        return;
    m_selectedIndex = index;
    Q_EMIT selectedIndexChanged();
}

void SharePicker::accept()
{
    if (selected())
        Q_EMIT accepted();
}

void SharePicker::cancel()
{
    Q_EMIT cancelled();
}

} // namespace zarimok
