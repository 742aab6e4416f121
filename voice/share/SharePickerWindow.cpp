#include "SharePickerWindow.h"

#include "ShareCaptureLog.h"
#include "SharePicker.h"

#include <QQmlEngine>
#include <QQuickView>

namespace zarimok {

SharePickerWindow::SharePickerWindow(SharePicker *picker)
    : m_picker(picker)
    , m_view(std::make_unique<QQuickView>())
{
}

// The window may go while one of its own handlers runs (a click on "Paylaş"): it is
// hidden now and deleted once control is back in the event loop.
SharePickerWindow::~SharePickerWindow()
{
    QObject::disconnect(m_view.get(), nullptr, m_picker, nullptr);
    m_view->hide();
    m_view.release()->deleteLater();
}

bool SharePickerWindow::show()
{
    m_view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    m_view->setTitle(QStringLiteral("Ekranını paylaş"));
    m_view->setFlags(Qt::Dialog);
    m_view->setModality(Qt::ApplicationModal);
    m_view->setColor(QColor(0x2b2d31));
    m_view->setResizeMode(QQuickView::SizeRootObjectToView);
    m_view->setInitialProperties({{QStringLiteral("picker"), QVariant::fromValue(m_picker)}});
    m_view->setSource(QUrl(QStringLiteral("qrc:/qt/qml/Zarimok/Voice/share/SharePickerDialog.qml")));
    if (m_view->status() != QQuickView::Ready) {
        for (const QQmlError &error : m_view->errors())
            qCWarning(lcShareCapture).noquote() << error.toString();
        return false;
    }
    m_view->setMinimumSize(QSize(420, 360));
    // Closing the window from its title bar is a cancel.
    // By name: the signal's argument type is not public.
    QObject::connect(m_view.get(), SIGNAL(closing(QQuickCloseEvent *)), m_picker, SLOT(cancel()));
    m_view->show();
    m_view->requestActivate();
    return true;
}

} // namespace zarimok
