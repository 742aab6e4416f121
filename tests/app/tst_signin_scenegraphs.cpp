// The sign-in card, its logo and their shadows drawn by the OpenGL scene graph and by the
// software one: the two pictures must agree. The software picture comes from a second run of
// this program, since a process picks its scene graph once.
#include "ApiClient.h"
#include "AuthForm.h"
#include "QuickHarness.h"

#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QQuickItem>
#include <QSGRendererInterface>
#include <QStyleHints>
#include <QTemporaryDir>
#include <QTest>

using namespace zarimok;
using namespace zarimok::test;
using namespace Qt::StringLiterals;

namespace {

constexpr char grabArgument[] = "--grab-without-backdrop";

// The sign-in screen standing still: its backdrop's animations stopped and, when asked,
// the backdrop hidden (it is drawn by other parts, compared elsewhere).
class StillSignIn
{
public:
    explicit StillSignIn(bool withBackdrop)
    {
        m_harness.view().resize(1280, 800);
        m_ready = m_harness.show(u"AuthScreen.qml"_s, {{u"form"_s, QVariant::fromValue(&m_form)}});
        if (!m_ready)
            return;
        const QList<QQuickItem *> items = m_harness.root()->findChildren<QQuickItem *>();
        for (QQuickItem *item : items) {
            if (QByteArray(item->metaObject()->className()).startsWith("AuthCard"))
                m_card = item;
        }
        m_logo = m_harness.item(u"logoPicture"_s);
        // The card is centred: on a half pixel, one scene graph would antialias its edges
        // and the other snap them to the grid. A pixel more puts it on whole pixels.
        if (m_card && !onWholePixels()) {
            m_harness.view().resize(1280, 801);
            // The window system answers the resize in its own time: the card moves then.
            if (!QTest::qWaitFor([this] { return onWholePixels(); })) {
                m_ready = false;
                return;
            }
        }
        QQuickItem *scenery = m_card ? m_card->property("scenery").value<QQuickItem *>() : nullptr;
        if (!scenery || !m_logo) {
            m_ready = false;
            return;
        }
        for (QQuickItem *layer : scenery->childItems()) {
            if (layer->metaObject()->indexOfProperty("running") >= 0)
                layer->setProperty("running", false);
            layer->setVisible(withBackdrop);
        }
        // The logo's picture is cut off the UI thread.
        m_ready = QTest::qWaitFor([this] { return m_logo->property("status").toInt() == 1; });
    }

    bool ready() const { return m_ready; }
    QQuickItem *card() const { return m_card; }
    QRectF cardArea() const { return m_card->mapRectToScene(m_card->boundingRect()); }
    bool onWholePixels() const { return cardArea().top() == std::floor(cardArea().top()); }
    QRectF logoArea() const { return m_logo->mapRectToScene(m_logo->boundingRect()); }

    QImage grab()
    {
        // The grab lays out and draws the scene as it stands: only pictures still loading
        // would be missing from it.
        const auto stillLoading = [this] {
            for (QQuickItem *item : m_harness.root()->findChildren<QQuickItem *>()) {
                if (item->inherits("QQuickImageBase") && item->property("status").toInt() == 2)
                    return true;
            }
            return false;
        };
        if (!QTest::qWaitFor([&] { return !stillLoading(); }, 10000))
            qWarning() << "pictures of the sign-in screen are still loading";
        return m_harness.view().grabWindow();
    }

private:
    ApiClient m_unreachable{QUrl(u"http://127.0.0.1:1"_s)};
    AuthForm m_form{&m_unreachable};
    QuickHarness m_harness;
    QQuickItem *m_card = nullptr;
    QQuickItem *m_logo = nullptr;
    bool m_ready = false;
};

int channelDifference(QRgb p, QRgb q)
{
    return std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                     std::abs(qBlue(p) - qBlue(q))});
}

// The largest difference between the pictures over the area, where each pixel may match any
// of its neighbours in the other picture (both ways): the scene graphs place an edge that
// lies between pixels on either side of it.
int largestDifference(const QImage &a, const QImage &b, const QRect &area, int reach, QPoint *where)
{
    const auto nearest = [reach](const QImage &from, const QImage &to, QPoint point) {
        int best = 255;
        for (int dy = -reach; dy <= reach; ++dy) {
            for (int dx = -reach; dx <= reach; ++dx) {
                const QPoint other = point + QPoint(dx, dy);
                if (to.rect().contains(other))
                    best = std::min(best, channelDifference(from.pixel(point), to.pixel(other)));
            }
        }
        return best;
    };
    int largest = 0;
    const QRect inside = area & a.rect() & b.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QPoint point(x, y);
            const int difference = std::max(nearest(a, b, point), nearest(b, a, point));
            if (difference > largest) {
                largest = difference;
                *where = point;
            }
        }
    }
    return largest;
}

double meanDifference(const QImage &a, const QImage &b, const QRect &area)
{
    const QRect inside = area & a.rect() & b.rect();
    double sum = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            sum += channelDifference(a.pixel(x, y), b.pixel(x, y));
    }
    return inside.isEmpty() ? 0 : sum / (inside.width() * inside.height());
}

} // namespace

class SigninSceneGraphsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void cardLooksTheSameUnderBothSceneGraphs_data();
    void cardLooksTheSameUnderBothSceneGraphs();

    void cardWithoutFrostLooksFrosted();

private:
    QTemporaryDir m_folder;
    QImage m_openGl;
    QImage m_software;
    QRect m_card;
    QRect m_logo;
};

void SigninSceneGraphsTest::initTestCase()
{
    StillSignIn screen(false);
    QVERIFY(screen.ready());
    const auto api = screen.card()->window()->rendererInterface()->graphicsApi();
    if (api == QSGRendererInterface::Software)
        QSKIP("this run draws with the software scene graph: nothing to compare it with");
    m_openGl = screen.grab();
    m_card = screen.cardArea().toAlignedRect();
    m_logo = screen.logoArea().toAlignedRect();

    QVERIFY(m_folder.isValid());
    const QString path = m_folder.filePath(u"software.png"_s);
    QProcess software;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QT_QUICK_BACKEND"_s, u"software"_s);
    software.setProcessEnvironment(environment);
    software.setProcessChannelMode(QProcess::ForwardedChannels);
    software.start(QCoreApplication::applicationFilePath(),
                   {QString::fromLatin1(grabArgument), path});
    QVERIFY(software.waitForFinished(60000));
    QCOMPARE(software.exitCode(), 0);
    QVERIFY(m_software.load(path));
    QCOMPARE(m_software.size(), m_openGl.size());
    // Left in the build folder for eyes to judge.
    m_openGl.save(QDir::current().filePath(u"signin-card-opengl.png"_s));
    m_software.save(QDir::current().filePath(u"signin-card-software.png"_s));
}

void SigninSceneGraphsTest::cardLooksTheSameUnderBothSceneGraphs_data()
{
    QTest::addColumn<QRect>("area");
    QTest::addColumn<int>("largest");
    QTest::addColumn<double>("mean");

    // Text is left out: the two scene graphs rasterise glyphs differently.
    const QRect card = m_card;
    const QRect logo = m_logo;
    const QSize corner(12, 12);
    QTest::newRow("logo's cut top left corner") << QRect(logo.topLeft(), corner) << 8 << 1.0;
    QTest::newRow("logo's cut bottom right corner")
        << QRect(logo.bottomRight() - QPoint(11, 11), corner) << 8 << 1.0;
    QTest::newRow("logo's shadow below it")
        << QRect(logo.left() - 12, logo.bottom() + 2, logo.width() + 24, 14) << 2 << 1.0;
    QTest::newRow("card fill beside the logo")
        << QRect(card.left() + 8, logo.top(), logo.left() - card.left() - 16, logo.height()) << 2
        << 1.0;
    // The rim of a rounded rectangle is antialiased a little differently by each.
    QTest::newRow("card's top left corner") << QRect(card.topLeft(), QSize(24, 24)) << 32 << 1.0;
    QTest::newRow("card's shadow below it")
        << QRect(card.left() - 40, card.bottom() + 2, card.width() + 80, 60) << 2 << 1.0;
    QTest::newRow("card's shadow beside it")
        << QRect(card.left() - 60, card.top() + 40, 58, card.height() - 80) << 2 << 1.0;
    QTest::newRow("card's shadow above it")
        << QRect(card.left() - 40, card.top() - 40, card.width() + 80, 38) << 2 << 1.0;
}

void SigninSceneGraphsTest::cardLooksTheSameUnderBothSceneGraphs()
{
    QFETCH(QRect, area);
    QFETCH(int, largest);
    QFETCH(double, mean);
    QPoint where;
    const int difference = largestDifference(m_openGl, m_software, area, 1, &where);
    const double average = meanDifference(m_openGl, m_software, area);
    qInfo().noquote() << QTest::currentDataTag() << "differs by at most" << difference
                      << "steps, by" << average << "on average";
    QVERIFY2(
        difference <= largest,
        qPrintable(u"%1 steps apart at %2,%3"_s.arg(difference).arg(where.x()).arg(where.y())));
    QVERIFY2(average <= mean, qPrintable(QString::number(average)));
}

void SigninSceneGraphsTest::cardWithoutFrostLooksFrosted()
{
    // The software scene graph draws the card without its frost: over this backdrop, 92 %
    // covered, the blur must not show (its own shadow beneath it would, were it drawn there).
    StillSignIn screen(true);
    QVERIFY(screen.ready());
    auto *frost = screen.card()->findChild<QObject *>(u"frost"_s);
    QVERIFY(frost);
    QVERIFY(frost->property("active").toBool());
    const QImage frosted = screen.grab();
    frost->setProperty("active", false);
    const QImage plain = screen.grab();
    frosted.save(QDir::current().filePath(u"signin-frosted.png"_s));
    plain.save(QDir::current().filePath(u"signin-unfrosted.png"_s));
    // The rim is left out: there the frost's own corner cut adds to the card's antialiasing.
    const QRect inside = screen.cardArea().toAlignedRect().adjusted(12, 12, -12, -12);
    QPoint where;
    const int difference = largestDifference(frosted, plain, inside, 0, &where);
    qInfo() << "the frost changes the card by at most" << difference << "steps";
    QVERIFY2(difference <= 1,
             qPrintable(u"%1 steps at %2,%3"_s.arg(difference).arg(where.x()).arg(where.y())));
}

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    // A steady text cursor: a blink would differ from one picture to the next.
    QGuiApplication::styleHints()->setCursorFlashTime(0);
    if (argc == 3 && qstrcmp(argv[1], grabArgument) == 0) {
        StillSignIn screen(false);
        return screen.ready() && screen.grab().save(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
    }
    SigninSceneGraphsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_signin_scenegraphs.moc"
